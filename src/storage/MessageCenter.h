#pragma once

#include "model/DeploymentState.h"

#include <QObject>

namespace quorvane {

// The process-wide message board between the store, the preferences and the tray icon.
//
// A post is delivered one event-loop turn later on this object's thread, never inside the call
// that posts it: the poster may be in the middle of changing its own state.
class MessageCenter : public QObject
{
    Q_OBJECT

public:
    // Created on first use on the thread that asks (the main thread), never destroyed.
    static MessageCenter& shared();

    explicit MessageCenter(QObject* parent = nullptr);

    void postDeploymentStatusChanged(MenuBarIconState state);
    void postMenuBarIconSettingChanged();

Q_SIGNALS:
    void deploymentStatusChanged(quorvane::MenuBarIconState state);
    void menuBarIconSettingChanged();
};

} // namespace quorvane
