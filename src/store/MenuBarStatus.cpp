/*
 * Picks the tray icon from the first entry alone, so callers must pass lists newest first.
 */
#include "store/MenuBarStatus.h"

namespace quorvane {

MenuBarIconState MenuBarStatus::stateFor(const QList<Deployment>& deployments)
{
    // constFirst() below must not be called on an empty list.
    if (deployments.isEmpty()) {
        return MenuBarIconState::Normal;
    }
    return stateInfo(deployments.constFirst().state).icon;
}

} // namespace quorvane
