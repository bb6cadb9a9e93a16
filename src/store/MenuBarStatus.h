#pragma once

#include "model/Deployment.h"
#include "storage/MessageCenter.h"

#include <QList>

namespace quorvane {

// The tray icon's state: that of the newest deployment a list shows, posted on the message board.
class MenuBarStatus
{
public:
    explicit MenuBarStatus(MessageCenter& messages) : m_messages(messages) {}

    // The icon state a list shows: the newest deployment's; plain for an empty list.
    static MenuBarIconState stateFor(const QList<Deployment>& deployments);

    // Posts on every call, also when the state has not changed.
    void post(const QList<Deployment>& deployments)
    {
        m_messages.postDeploymentStatusChanged(stateFor(deployments));
    }
    void post(MenuBarIconState state) { m_messages.postDeploymentStatusChanged(state); }

private:
    MessageCenter& m_messages;
};

} // namespace quorvane
