#include "components/PressKeys.h"

#include <QKeyEvent>

namespace quorvane {

PressKeys::PressKeys(QObject* attachee) : QObject(attachee), m_item(qobject_cast<QQuickItem*>(attachee))
{
    // Qt Quick hands a key to the focused item with sendEvent, so a filter sees it before the
    // item's own handlers.
    if (m_item != nullptr) {
        m_item->installEventFilter(this);
    }
}

void PressKeys::setKeys(Keys keys)
{
    if (keys == m_keys) {
        return;
    }
    m_keys = keys;
    Q_EMIT keysChanged();
}

void PressKeys::setRepeats(bool repeats)
{
    if (repeats == m_repeats) {
        return;
    }
    m_repeats = repeats;
    Q_EMIT repeatsChanged();
}

bool PressKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_item || event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const bool presses = (key->key() == Qt::Key_Space && m_keys.testFlag(Space))
                         || (key->key() == Qt::Key_Return && m_keys.testFlag(Return))
                         || (key->key() == Qt::Key_Enter && m_keys.testFlag(Enter));
    if (!presses) {
        return false;
    }
    key->accept();
    if (!key->isAutoRepeat() || m_repeats) {
        Q_EMIT activated();
    }
    return true;
}

} // namespace quorvane
