#pragma once

#include <QLatin1StringView>
#include <QObject>
#include <QSettings>
#include <memory>

namespace quorvane {

class MessageCenter;

// The plain tray icon's colour: picked from the desktop, or a light icon (for dark panels) or a
// dark icon (for light panels) whatever the desktop says.
enum class TrayIconColor
{
    Auto,
    Light,
    Dark
};

// "auto", "light" or "dark"; any other text (or none) reads as Auto.
[[nodiscard]] TrayIconColor trayIconColorFromText(QStringView text);
[[nodiscard]] QString trayIconColorText(TrayIconColor color);

// The user's preferences, kept in a settings file so they survive restarts.
//
// Every assignment writes through at once and signals, also when the value is the one already held:
// the settings page relies on hearing back from each switch it flips.
class SettingsManager : public QObject
{
    Q_OBJECT
    // Desktop notifications are posted at all.
    Q_PROPERTY(bool notificationsEnabled READ notificationsEnabled WRITE setNotificationsEnabled NOTIFY
                   notificationsEnabledChanged)
    // A deployment that becomes ready is announced.
    Q_PROPERTY(
        bool notifyOnSuccess READ notifyOnSuccess WRITE setNotifyOnSuccess NOTIFY notifyOnSuccessChanged)
    // A deployment that fails is announced.
    Q_PROPERTY(
        bool notifyOnFailure READ notifyOnFailure WRITE setNotifyOnFailure NOTIFY notifyOnFailureChanged)
    // The tray icon takes the colour of the newest deployment's state.
    Q_PROPERTY(bool dynamicMenuBarIcon READ dynamicMenuBarIcon WRITE setDynamicMenuBarIcon NOTIFY
                   dynamicMenuBarIconChanged)
    // The plain tray icon's colour as text: "auto", "light" (a white icon) or "dark" (a black one).
    Q_PROPERTY(QString trayIconColor READ trayIconColorName WRITE setTrayIconColorName NOTIFY trayIconColorChanged)
    // Seconds between refreshes as stored; read at start only, the refresh runs on its own period.
    Q_PROPERTY(double refreshInterval READ refreshInterval CONSTANT)

public:
    static constexpr QLatin1StringView notificationsEnabledKey{"notificationsEnabled"};
    static constexpr QLatin1StringView notifyOnSuccessKey{"notifyOnSuccess"};
    static constexpr QLatin1StringView notifyOnFailureKey{"notifyOnFailure"};
    static constexpr QLatin1StringView dynamicMenuBarIconKey{"dynamicMenuBarIcon"};
    static constexpr QLatin1StringView refreshIntervalKey{"refreshInterval"};
    static constexpr QLatin1StringView trayIconColorKey{"trayIconColor"};

    // The process-wide instance over the user's settings file in the XDG config folder
    // ($XDG_CONFIG_HOME/Quorvane/Quorvane.conf); created on first use, never destroyed.
    static SettingsManager& shared();
    // Where shared() keeps its values unless told otherwise.
    static std::unique_ptr<QSettings> userSettings();
    // Points shared() at another file (the demo mode's own); only before its first use.
    static void setSharedSettingsFile(const QString& path);

    SettingsManager(std::unique_ptr<QSettings> settings, MessageCenter& messages, QObject* parent = nullptr);
    ~SettingsManager() override;

    [[nodiscard]] bool notificationsEnabled() const { return m_notificationsEnabled; }
    [[nodiscard]] bool notifyOnSuccess() const { return m_notifyOnSuccess; }
    [[nodiscard]] bool notifyOnFailure() const { return m_notifyOnFailure; }
    [[nodiscard]] bool dynamicMenuBarIcon() const { return m_dynamicMenuBarIcon; }
    [[nodiscard]] double refreshInterval() const { return m_refreshInterval; }
    [[nodiscard]] TrayIconColor trayIconColor() const { return m_trayIconColor; }
    [[nodiscard]] QString trayIconColorName() const { return trayIconColorText(m_trayIconColor); }

    void setNotificationsEnabled(bool enabled);
    void setNotifyOnSuccess(bool enabled);
    void setNotifyOnFailure(bool enabled);
    // Also posts menuBarIconSettingChanged, so the icon is redrawn.
    void setDynamicMenuBarIcon(bool enabled);
    // Also posts menuBarIconSettingChanged.
    void setTrayIconColor(TrayIconColor color);
    // A text that names no colour is written as "auto".
    void setTrayIconColorName(const QString& name) { setTrayIconColor(trayIconColorFromText(name)); }

    // Where the values are written.
    [[nodiscard]] QString fileName() const;

Q_SIGNALS:
    void notificationsEnabledChanged();
    void notifyOnSuccessChanged();
    void notifyOnFailureChanged();
    void dynamicMenuBarIconChanged();
    void trayIconColorChanged();

private:
    void assign(bool& field, QLatin1StringView key, bool value, void (SettingsManager::*changed)());

    std::unique_ptr<QSettings> m_settings;
    MessageCenter& m_messages;
    bool m_notificationsEnabled = true;
    bool m_notifyOnSuccess = false;
    bool m_notifyOnFailure = true;
    bool m_dynamicMenuBarIcon = true;
    double m_refreshInterval = 10.0;
    TrayIconColor m_trayIconColor = TrayIconColor::Auto;
};

} // namespace quorvane
