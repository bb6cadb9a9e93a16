#pragma once

#include "model/Deployment.h"

#include <QCoroTask>
#include <QDBusConnection>
#include <QLatin1StringView>
#include <QObject>
#include <QString>
#include <optional>

namespace quorvane {

class SettingsManager;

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
    static constexpr QLatin1StringView readyTitle{"Deployment Ready"};
    static constexpr QLatin1StringView failedTitle{"Deployment Failed"};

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
    void notify(const QString& name, DeploymentState state, const std::optional<QString>& commitMessage,
                const std::optional<QString>& url);

    // The first non-empty line of the commit message, else the deployment name.
    static QString bodyText(const QString& name, const std::optional<QString>& commitMessage);

Q_SIGNALS:
    void isAuthorizedChanged();

private:
    void setAuthorized(bool authorized);

    SettingsManager& m_settings;
    std::optional<QDBusConnection> m_bus;
    bool m_authorized = false;
    // The server renders markup in bodies, so outside text must be escaped for it.
    bool m_bodyMarkup = false;
    // Numbers the checks, so that only the newest one's answer counts when several overlap.
    quint64 m_checks = 0;
};

} // namespace quorvane
