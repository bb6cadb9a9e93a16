#include "storage/SettingsManager.h"

#include "storage/MessageCenter.h"

#include <QVariant>

namespace quorvane {
namespace {

QString& sharedFileOverride()
{
    static QString path;
    return path;
}

} // namespace

TrayIconColor trayIconColorFromText(QStringView text)
{
    if (text == u"light") {
        return TrayIconColor::Light;
    }
    if (text == u"dark") {
        return TrayIconColor::Dark;
    }
    return TrayIconColor::Auto;
}

QString trayIconColorText(TrayIconColor color)
{
    switch (color) {
    case TrayIconColor::Light:
        return QStringLiteral("light");
    case TrayIconColor::Dark:
        return QStringLiteral("dark");
    case TrayIconColor::Auto:
        break;
    }
    return QStringLiteral("auto");
}

SettingsManager& SettingsManager::shared()
{
    static auto* const instance = [] {
        const QString& path = sharedFileOverride();
        auto settings =
            path.isEmpty() ? userSettings() : std::make_unique<QSettings>(path, QSettings::IniFormat);
        return new SettingsManager(std::move(settings), MessageCenter::shared());
    }();
    return *instance;
}

std::unique_ptr<QSettings> SettingsManager::userSettings()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Quorvane"), QStringLiteral("Quorvane"));
}

void SettingsManager::setSharedSettingsFile(const QString& path)
{
    sharedFileOverride() = path;
}

SettingsManager::SettingsManager(std::unique_ptr<QSettings> settings, MessageCenter& messages,
                                 QObject* parent)
    : QObject(parent), m_settings(std::move(settings)), m_messages(messages)
{
    // First start: every key gets its value once; a key that holds anything, of any type, is kept.
    const std::pair<QLatin1StringView, QVariant> firstStart[] = {
        {notificationsEnabledKey, true}, {notifyOnSuccessKey, false}, {notifyOnFailureKey, true},
        {dynamicMenuBarIconKey, true},   {refreshIntervalKey, 10.0},
        {trayIconColorKey, QStringLiteral("auto")},
    };
    bool wrote = false;
    for (const auto& [key, value] : firstStart) {
        if (!m_settings->contains(key)) {
            m_settings->setValue(key, value);
            wrote = true;
        }
    }
    if (wrote) {
        m_settings->sync();
    }

    m_notificationsEnabled = m_settings->value(notificationsEnabledKey).toBool();
    m_notifyOnSuccess = m_settings->value(notifyOnSuccessKey).toBool();
    m_notifyOnFailure = m_settings->value(notifyOnFailureKey).toBool();
    m_dynamicMenuBarIcon = m_settings->value(dynamicMenuBarIconKey).toBool();
    m_refreshInterval = m_settings->value(refreshIntervalKey).toDouble();
    m_trayIconColor = trayIconColorFromText(m_settings->value(trayIconColorKey).toString());
}

SettingsManager::~SettingsManager() = default;

QString SettingsManager::fileName() const
{
    return m_settings->fileName();
}

void SettingsManager::setNotificationsEnabled(bool enabled)
{
    assign(m_notificationsEnabled, notificationsEnabledKey, enabled,
           &SettingsManager::notificationsEnabledChanged);
}

void SettingsManager::setNotifyOnSuccess(bool enabled)
{
    assign(m_notifyOnSuccess, notifyOnSuccessKey, enabled, &SettingsManager::notifyOnSuccessChanged);
}

void SettingsManager::setNotifyOnFailure(bool enabled)
{
    assign(m_notifyOnFailure, notifyOnFailureKey, enabled, &SettingsManager::notifyOnFailureChanged);
}

void SettingsManager::setDynamicMenuBarIcon(bool enabled)
{
    assign(m_dynamicMenuBarIcon, dynamicMenuBarIconKey, enabled, &SettingsManager::dynamicMenuBarIconChanged);
    m_messages.postMenuBarIconSettingChanged();
}

void SettingsManager::setTrayIconColor(TrayIconColor color)
{
    m_trayIconColor = color;
    m_settings->setValue(trayIconColorKey, trayIconColorText(color));
    m_settings->sync();
    Q_EMIT trayIconColorChanged();
    m_messages.postMenuBarIconSettingChanged();
}

void SettingsManager::assign(bool& field, QLatin1StringView key, bool value,
                             void (SettingsManager::*changed)())
{
    field = value;
    // Written through at once: the process may be ended from the settings page at any moment.
    m_settings->setValue(key, value);
    m_settings->sync();
    Q_EMIT(this->*changed)();
}

} // namespace quorvane
