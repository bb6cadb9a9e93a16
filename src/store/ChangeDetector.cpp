/*
 * Compares each deployment on a page with the state kept under its uid and passes a changed state
 * to the notification manager if the settings want it announced. The kept state is then
 * overwritten, so the next page is compared with this one. After forget, a uid counts as unseen
 * again.
 */
#include "store/ChangeDetector.h"

#include "storage/SettingsManager.h"
#include "store/NotificationManager.h"

using namespace Qt::StringLiterals;

namespace quorvane {

ChangeDetector::ChangeDetector(SettingsManager& settings, NotificationManager& notifications)
    : m_settings(settings), m_notifications(notifications)
{}

void ChangeDetector::detect(const QList<Deployment>& page)
{
    for (const Deployment& deployment : page) {
        const auto previous = m_previousStates.constFind(deployment.uid);
        if (previous != m_previousStates.constEnd() && *previous != deployment.state) {
            if (wantsNotice(m_settings, deployment.state)) {
                std::optional<QString> message;
                if (deployment.meta) {
                    message = deployment.meta->githubCommitMessage;
                }
                if (!m_label.isEmpty()) {
                    // With a label the whole text is built here, as label, colon, then bodyText's
                    // result; without one the bare commit message, or none, goes on.
                    message = m_label + u": "_s + NotificationManager::bodyText(deployment.name, message);
                }
                std::optional<QString> url;
                if (!deployment.url.isEmpty()) {
                    url = deployment.url;
                }
                m_notifications.notify(deployment.name, deployment.state, message, url,
                                       NotificationManager::Target{deployment.uid, deployment.inspectorUrl});
            }
        }
        // Stored even when no notice was wanted, so a later page does not announce the same
        // change.
        m_previousStates.insert(deployment.uid, deployment.state);
    }
}

void ChangeDetector::forget(const QList<Deployment>& deleted)
{
    for (const Deployment& deployment : deleted) {
        m_previousStates.remove(deployment.uid);
    }
}

} // namespace quorvane
