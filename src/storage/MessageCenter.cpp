#include "storage/MessageCenter.h"

namespace quorvane {

MessageCenter& MessageCenter::shared()
{
    static auto* const instance = new MessageCenter;
    return *instance;
}

MessageCenter::MessageCenter(QObject* parent) : QObject(parent) {}

void MessageCenter::postDeploymentStatusChanged(MenuBarIconState state)
{
    QMetaObject::invokeMethod(
        this, [this, state] { Q_EMIT deploymentStatusChanged(state); }, Qt::QueuedConnection);
}

void MessageCenter::postMenuBarIconSettingChanged()
{
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT menuBarIconSettingChanged(); }, Qt::QueuedConnection);
}

} // namespace quorvane
