#include "views/screens/ScreenServices.h"

#include <QPointer>
#include <QQmlEngine>

namespace quorvane {

namespace {

QPointer<SettingsManager>& chosenSettings()
{
    static QPointer<SettingsManager> settings;
    return settings;
}

QPointer<NotificationManager>& chosenNotifications()
{
    static QPointer<NotificationManager> notifications;
    return notifications;
}

SettingsManager& settingsInUse()
{
    return !chosenSettings().isNull() ? *chosenSettings() : SettingsManager::shared();
}

NotificationManager& notificationsInUse()
{
    return !chosenNotifications().isNull() ? *chosenNotifications() : NotificationManager::shared();
}

} // namespace

void useServices(SettingsManager& settings, NotificationManager& notifications)
{
    chosenSettings() = &settings;
    chosenNotifications() = &notifications;
}

SettingsManager* SettingsManagerForeign::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(qmlEngine)
    Q_UNUSED(jsEngine)
    SettingsManager* settings = &settingsInUse();
    // Owned by C++ and shared by every engine; the engine must not delete it.
    QQmlEngine::setObjectOwnership(settings, QQmlEngine::CppOwnership);
    return settings;
}

NotificationManager* NotificationManagerForeign::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(qmlEngine)
    Q_UNUSED(jsEngine)
    NotificationManager* notifications = &notificationsInUse();
    QQmlEngine::setObjectOwnership(notifications, QQmlEngine::CppOwnership);
    return notifications;
}

NotificationPermission* NotificationPermission::create(QQmlEngine* qmlEngine, QJSEngine* jsEngine)
{
    Q_UNUSED(qmlEngine)
    Q_UNUSED(jsEngine)
    static auto* instance = new NotificationPermission;
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

void NotificationPermission::request()
{
    // The manager lives as long as the process. Dropping the unfinished task lets it run on and
    // free itself when it ends.
    [[maybe_unused]] QCoro::Task<> running = notificationsInUse().requestAuthorization();
}

} // namespace quorvane
