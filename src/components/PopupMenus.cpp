#include "components/PopupMenus.h"

namespace quorvane {

PopupMenus& PopupMenus::shared()
{
    static auto* instance = new PopupMenus;
    return *instance;
}

void PopupMenus::menuOpened()
{
    if (++m_open == 1) {
        Q_EMIT opened();
    }
}

void PopupMenus::menuClosed()
{
    if (m_open > 0 && --m_open == 0) {
        Q_EMIT closed();
    }
}

} // namespace quorvane
