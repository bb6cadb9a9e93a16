#include "store/MenuBarStatus.h"

namespace quorvane {

MenuBarIconState MenuBarStatus::stateFor(const QList<Deployment>& deployments)
{
    if (deployments.isEmpty()) {
        return MenuBarIconState::Normal;
    }
    const DeploymentState newest = deployments.constFirst().state;
    if (isUnfinished(newest)) {
        return MenuBarIconState::Building;
    }
    if (newest == DeploymentState::Error || newest == DeploymentState::Blocked) {
        return MenuBarIconState::Error;
    }
    return MenuBarIconState::Normal;
}

} // namespace quorvane
