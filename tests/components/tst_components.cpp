#include "components/Appearance.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QQuickItem>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(com_quorvane_componentsPlugin)

using namespace Qt::StringLiterals;

// Makes the components importable and lets the QML cases switch the appearance as the desktop
// would, through the shared instance the Theme singleton follows.
class Setup : public QObject
{
    Q_OBJECT

public:
    Setup()
    {
        // The pixels the cases read come from the software renderer, the same on every machine.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

    // "light" or "dark"; anything else lifts the override.
    Q_INVOKABLE void force(const QString& scheme)
    {
        auto& appearance = quorvane::Appearance::shared();
        appearance.setForcedScheme(quorvane::Appearance::schemeFromText(scheme));
    }

    // A key held down on the item's window: its press, the repeats the keyboard sends while it is
    // held, its release.
    Q_INVOKABLE void holdKey(QQuickItem* item, int key, int repeats)
    {
        if (item == nullptr || item->window() == nullptr) {
            qWarning("holdKey: the item is not in a window");
            return;
        }
        for (int i = 0; i <= repeats; ++i) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), i > 0);
            QCoreApplication::sendEvent(item->window(), &press);
        }
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(item->window(), &release);
    }

    // The item as assistive technology reads it: name, description, disabled, busy and actions.
    Q_INVOKABLE QVariantMap accessible(QQuickItem* item)
    {
        QAccessibleInterface* iface = item != nullptr ? QAccessible::queryAccessibleInterface(item) : nullptr;
        if (iface == nullptr) {
            return {};
        }
        const QAccessible::State state = iface->state();
        QVariantMap read{{u"name"_s, iface->text(QAccessible::Name)},
                         {u"description"_s, iface->text(QAccessible::Description)},
                         {u"disabled"_s, bool(state.disabled)},
                         {u"busy"_s, bool(state.busy)}};
        if (QAccessibleActionInterface* actions = iface->actionInterface()) {
            read.insert(u"actions"_s, actions->actionNames());
        }
        return read;
    }

    // Runs the action as assistive technology asks for it.
    Q_INVOKABLE void doAction(QQuickItem* item, const QString& name)
    {
        QAccessibleInterface* iface = item != nullptr ? QAccessible::queryAccessibleInterface(item) : nullptr;
        if (iface != nullptr && iface->actionInterface() != nullptr) {
            iface->actionInterface()->doAction(name);
        }
    }

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(u"qrc:/qt/qml"_s);
        engine->rootContext()->setContextProperty(u"appearance"_s, this);
        force(u"light"_s);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tst_components, Setup)

#include "tst_components.moc"
