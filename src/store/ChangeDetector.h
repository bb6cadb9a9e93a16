#pragma once

#include "model/Deployment.h"

#include <QHash>
#include <QList>
#include <QString>

namespace quorvane {

class NotificationManager;
class SettingsManager;

// Tells the user when a deployment on a first page has just become ready or failed: compares each
// state with the one seen last time.
class ChangeDetector
{
public:
    ChangeDetector(SettingsManager& settings, NotificationManager& notifications);

    // A first page about to be shown, in the order received. A deployment seen for the first time
    // raises nothing, whatever its state.
    void detect(const QList<Deployment>& page);
    // Deployments the service reports deleted are not followed any more.
    void forget(const QList<Deployment>& deleted);
    // The team a notification names, before its text; empty names none.
    void setLabel(QString label) { m_label = std::move(label); }
    // At sign-out only: a team or project change keeps what was seen.
    void clear() { m_previousStates.clear(); }

    // The last state seen of each deployment on a first page.
    [[nodiscard]] const QHash<QString, DeploymentState>& previousStates() const { return m_previousStates; }

private:
    SettingsManager& m_settings;
    NotificationManager& m_notifications;
    QHash<QString, DeploymentState> m_previousStates;
    QString m_label;
};

} // namespace quorvane
