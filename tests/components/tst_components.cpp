#include "components/Appearance.h"

#include <QObject>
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
