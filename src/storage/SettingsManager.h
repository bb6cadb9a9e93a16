#pragma once

#include <QLatin1StringView>
#include <QObject>
#include <QSettings>
#include <QVariant>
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

// Every preference, one row each: type, name (also its key in the file), the name as it follows
// "set", its first-start value, and its kind:
//   Notify        a property with a setter and a change signal
//   Redraw        the same, and a change also posts menuBarIconSettingChanged
//   RedrawAsText  Redraw, with QML reading and writing the value as its text (nameName)
//   AtStart       read once at start, no setter
// The class below, its keys, the first start and the file's reading all come from this table.
#define QUORVANE_SETTINGS(X)                                                                           \
    /* Desktop notifications are posted at all. */                                                     \
    X(bool, notificationsEnabled, NotificationsEnabled, true, Notify)                                  \
    /* A deployment that becomes ready is announced. */                                                \
    X(bool, notifyOnSuccess, NotifyOnSuccess, false, Notify)                                           \
    /* A deployment that fails is announced. */                                                        \
    X(bool, notifyOnFailure, NotifyOnFailure, true, Notify)                                            \
    /* The tray icon takes the colour of the newest deployment's state. */                             \
    X(bool, dynamicMenuBarIcon, DynamicMenuBarIcon, true, Redraw)                                      \
    /* The icon and the notifications cover every team, whichever the list shows. */                  \
    X(bool, watchEveryTeam, WatchEveryTeam, false, Notify)                                             \
    /* "All Teams" is the team chosen: the next start shows it again. */                               \
    X(bool, showAllTeams, ShowAllTeams, false, Notify)                                                 \
    /* Seconds between refreshes as stored; the refresh runs on its own period. */                     \
    X(double, refreshInterval, RefreshInterval, 10.0, AtStart)                                         \
    /* The plain tray icon's colour: "auto", "light" (a white icon) or "dark" (a black one). */        \
    X(TrayIconColor, trayIconColor, TrayIconColor, TrayIconColor::Auto, RedrawAsText)

// How a value of each type is held in the file.
template <class T> struct SettingCodec;
template <> struct SettingCodec<bool>
{
    static QVariant store(bool value) { return value; }
    static bool load(const QVariant& stored) { return stored.toBool(); }
};
template <> struct SettingCodec<double>
{
    static QVariant store(double value) { return value; }
    static double load(const QVariant& stored) { return stored.toDouble(); }
};
template <> struct SettingCodec<TrayIconColor>
{
    static QVariant store(TrayIconColor value) { return trayIconColorText(value); }
    static TrayIconColor load(const QVariant& stored) { return trayIconColorFromText(stored.toString()); }
};

#define QUORVANE_SETTING_PROPERTY_Notify(T, name, Cap) Q_PROPERTY(T name READ name WRITE set##Cap NOTIFY name##Changed)
#define QUORVANE_SETTING_PROPERTY_Redraw(T, name, Cap) QUORVANE_SETTING_PROPERTY_Notify(T, name, Cap)
#define QUORVANE_SETTING_PROPERTY_RedrawAsText(T, name, Cap)                                          \
    Q_PROPERTY(QString name READ name##Name WRITE set##Cap##Name NOTIFY name##Changed)
#define QUORVANE_SETTING_PROPERTY_AtStart(T, name, Cap) Q_PROPERTY(T name READ name CONSTANT)
#define QUORVANE_SETTING_PROPERTY(T, name, Cap, init, kind) QUORVANE_SETTING_PROPERTY_##kind(T, name, Cap)

#define QUORVANE_SETTING_KEY(T, name, Cap, init, kind) static constexpr QLatin1StringView name##Key{#name};
#define QUORVANE_SETTING_GETTER(T, name, Cap, init, kind)                                             \
    [[nodiscard]] T name() const { return m_##name; }

#define QUORVANE_SETTING_SETTER_Notify(T, name, Cap) void set##Cap(T value);
#define QUORVANE_SETTING_SETTER_Redraw(T, name, Cap) void set##Cap(T value);
// A text that names no value is written as the one it reads as.
#define QUORVANE_SETTING_SETTER_RedrawAsText(T, name, Cap)                                            \
    void set##Cap(T value);                                                                           \
    [[nodiscard]] QString name##Name() const { return SettingCodec<T>::store(m_##name).toString(); }   \
    void set##Cap##Name(const QString& text) { set##Cap(SettingCodec<T>::load(text)); }
#define QUORVANE_SETTING_SETTER_AtStart(T, name, Cap)
#define QUORVANE_SETTING_SETTER(T, name, Cap, init, kind) QUORVANE_SETTING_SETTER_##kind(T, name, Cap)

#define QUORVANE_SETTING_SIGNAL_Notify(name) void name##Changed();
#define QUORVANE_SETTING_SIGNAL_Redraw(name) void name##Changed();
#define QUORVANE_SETTING_SIGNAL_RedrawAsText(name) void name##Changed();
#define QUORVANE_SETTING_SIGNAL_AtStart(name)
#define QUORVANE_SETTING_SIGNAL(T, name, Cap, init, kind) QUORVANE_SETTING_SIGNAL_##kind(name)

#define QUORVANE_SETTING_MEMBER(T, name, Cap, init, kind) T m_##name = init;

// The user's preferences, kept in a settings file so they survive restarts.
//
// Every assignment writes through at once and signals, also when the value is the one already held:
// the settings page relies on hearing back from each switch it flips.
class SettingsManager : public QObject
{
    Q_OBJECT
    QUORVANE_SETTINGS(QUORVANE_SETTING_PROPERTY)

public:
    QUORVANE_SETTINGS(QUORVANE_SETTING_KEY)

    // The process-wide instance over the user's settings file in the XDG config folder
    // ($XDG_CONFIG_HOME/Quorvane/Quorvane.conf); created on first use, never destroyed.
    static SettingsManager& shared();
    // Where shared() keeps its values unless told otherwise.
    static std::unique_ptr<QSettings> userSettings();
    // Points shared() at another file (the demo mode's own); only before its first use.
    static void setSharedSettingsFile(const QString& path);

    SettingsManager(std::unique_ptr<QSettings> settings, MessageCenter& messages, QObject* parent = nullptr);
    ~SettingsManager() override;

    QUORVANE_SETTINGS(QUORVANE_SETTING_GETTER)
    QUORVANE_SETTINGS(QUORVANE_SETTING_SETTER)

    // Where the values are written.
    [[nodiscard]] QString fileName() const;

Q_SIGNALS:
    QUORVANE_SETTINGS(QUORVANE_SETTING_SIGNAL)

private:
    template <class T>
    void assign(T& field, QLatin1StringView key, T value, void (SettingsManager::*changed)(), bool redraw);

    std::unique_ptr<QSettings> m_settings;
    MessageCenter& m_messages;
    QUORVANE_SETTINGS(QUORVANE_SETTING_MEMBER)
};

} // namespace quorvane
