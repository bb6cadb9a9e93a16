#include "components/FocusVisibility.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QQmlEngine>

namespace quorvane {

FocusVisibility::FocusVisibility()
{
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
}

FocusVisibility& FocusVisibility::shared()
{
    static FocusVisibility* instance = new FocusVisibility;
    return *instance;
}

FocusVisibility* FocusVisibility::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(qmlEngine)
    Q_UNUSED(jsEngine)
    FocusVisibility* instance = &shared();
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

void FocusVisibility::setKeyboard(bool keyboard)
{
    if (keyboard == m_keyboard) {
        return;
    }
    m_keyboard = keyboard;
    Q_EMIT keyboardChanged();
}

bool FocusVisibility::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // A press may reach the window by a path that passes no application filter (some test drivers
    // deliver it so); the override asked before it and the release pass.
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::KeyRelease: {
        // A modifier alone is often the start of a shortcut used with the pointer.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta) {
            setKeyboard(true);
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        setKeyboard(false);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvane
