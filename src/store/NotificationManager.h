#pragma once

#include "model/Deployment.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QLatin1StringView>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class QDBusServiceWatcher;

namespace quorvane {

class SettingsManager;

// A change into this state is announced under the user's preferences: notifications at all, and
// the switch of its kind.
[[nodiscard]] bool wantsNotice(const SettingsManager& settings, DeploymentState state);

// Desktop notifications through the freedesktop notification service on the session bus.
//
// "Authorized" means a notification server answers on the bus; there is no permission prompt on
// Linux. Without a session bus at all every operation does nothing and isAuthorized stays false.
class NotificationManager : public QObject
{
    Q_OBJECT
    // A notification server answered the last check.
    Q_PROPERTY(bool isAuthorized READ isAuthorized NOTIFY isAuthorizedChanged)

public:
    static constexpr QLatin1StringView applicationId{"com.quorvane.app"};
    static constexpr QLatin1StringView applicationName{"Quorvane"};
    // English sources; what is posted is their translation.
    static constexpr QLatin1StringView readyTitle{QT_TR_NOOP("Deployment Ready")};
    static constexpr QLatin1StringView failedTitle{QT_TR_NOOP("Deployment Failed")};
    static constexpr QLatin1StringView openInBrowserLabel{QT_TR_NOOP("Open in Browser")};
    static constexpr QLatin1StringView visitLabel{QT_TR_NOOP("Visit")};
    // Action keys: the notification's own click, and the second button.
    static constexpr QLatin1StringView defaultAction{"default"};
    static constexpr QLatin1StringView inspectAction{"inspect"};
    static constexpr QLatin1StringView visitAction{"visit"};

    // Which deployment a notification is about, for where its actions lead.
    struct Target
    {
        QString uid;
        std::optional<QString> inspectorUrl;
    };

    // The process-wide instance on the session bus and the shared preferences; created on first
    // use, never destroyed. Creation starts a check of the notification server.
    static NotificationManager& shared();

    // bus none: no session bus.
    NotificationManager(SettingsManager& settings, std::optional<QDBusConnection> bus,
                        QObject* parent = nullptr);
    ~NotificationManager() override;

    [[nodiscard]] bool isAuthorized() const { return m_authorized; }

    // Asks the bus whether a notification server answers.
    QCoro::Task<> checkAuthorization();
    // There is nothing to grant on this platform; asks the server again.
    QCoro::Task<> requestAuthorization();

    // Posts "Deployment Ready" or "Deployment Failed" when the preferences allow it; any other
    // state posts nothing. Returns at once; delivery is not observed.
    // With a target, on a server that shows actions, the notification leads to the deployment: its
    // click opens the deployment's page, and a button opens its inspector (failed) or its address
    // (ready) in the browser, https only.
    void notify(const QString& name, DeploymentState state, const std::optional<QString>& commitMessage,
                const std::optional<QString>& url, const std::optional<Target>& target = std::nullopt);

    // The server that answered the last check shows actions.
    [[nodiscard]] bool hasActions() const { return m_actions; }
    // Notifications whose actions are still awaited.
    [[nodiscard]] int trackedCount() const { return int(m_tracked.size()); }
    // Kept at most: a server that never says a notification closed cannot make the table grow.
    static constexpr int maxTracked = 64;
    // A longer activation token is not one: dropped.
    static constexpr int maxActivationTokenLength = 1024;

    // The https address of a deployment's host name, or empty when it forms none.
    static QString httpsAddress(const QString& address);

    // The first non-empty line of the commit message, else the deployment name; one line of at
    // most maxBodyChars characters, without bidirectional controls.
    static QString bodyText(const QString& name, const std::optional<QString>& commitMessage);
    // A notification says what happened in a line or two; the rest is on the deployment's page.
    static constexpr qsizetype maxBodyChars = 200;

Q_SIGNALS:
    void isAuthorizedChanged();
    // The user clicked a notification of that deployment; revealLog for a failure, whose page
    // should open at the build log's error.
    void deploymentActivated(const QString& uid, bool revealLog);
    // Just before deploymentActivated: the activation token the server gave with the click, for
    // the window that opens.
    void activationTokenReceived(const QString& token);
    // The user asked for an address in the browser; always https.
    void openAddressRequested(const QUrl& address);

private Q_SLOTS:
    void onActionInvoked(const QDBusMessage& message);
    void onNotificationClosed(const QDBusMessage& message);
    void onActivationToken(const QDBusMessage& message);

private:
    struct Tracked
    {
        QString owner; // unique bus name of the server that gave out the id
        QString uid;
        bool failed = false;
        QString address; // what the second button opens; empty when there is none
        QString activationToken; // sent by the server just before an action
        quint64 order = 0;
    };

    static QString firstLine(const QString& name, const std::optional<QString>& commitMessage);
    void setAuthorized(bool authorized);
    QCoro::Task<> post(QDBusMessage call, Tracked tracked);

    SettingsManager& m_settings;
    std::optional<QDBusConnection> m_bus;
    bool m_authorized = false;
    // The server renders markup in bodies, so outside text must be escaped for it.
    bool m_bodyMarkup = false;
    bool m_actions = false;
    // A server that comes later (after a start that found none, or after an activation that gave
    // up) is asked at once.
    QDBusServiceWatcher* m_serverWatcher = nullptr;
    // By the id the server answered with.
    QHash<quint32, Tracked> m_tracked;
    quint64 m_posted = 0;
    // Numbers the checks, so that only the newest one's answer counts when several overlap.
    quint64 m_checks = 0;
};

} // namespace quorvane
