#pragma once

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <optional>

namespace quorvane {

// Whether the desktop prefers a dark or a light interface, followed live.
//
// The XDG desktop portal's "color-scheme" setting decides; where there is no portal, or it states
// no preference, the lightness of the application palette's window colour does. A forced scheme
// (QUORVANE_COLOR_SCHEME=light|dark for the shared instance) overrides both.
class Appearance : public QObject
{
    Q_OBJECT
    // True for a dark appearance; false for a light or unknown one.
    Q_PROPERTY(bool isDark READ isDark NOTIFY isDarkChanged)

public:
    enum class Scheme
    {
        NoPreference,
        Dark,
        Light
    };

    // On the session bus when there is one, forced by QUORVANE_COLOR_SCHEME when that is set.
    // Created on first use on the main thread, never destroyed.
    static Appearance& shared();

    // bus none: no portal, the palette alone decides.
    explicit Appearance(std::optional<QDBusConnection> bus, QObject* parent = nullptr);

    [[nodiscard]] bool isDark() const { return m_dark; }

    // Overrides the portal and the palette; NoPreference lifts the override.
    void setForcedScheme(Scheme scheme);
    // "light", "dark", or anything else for none.
    static Scheme schemeFromText(const QString& text);

Q_SIGNALS:
    void isDarkChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Q_SLOT void onPortalSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);
    void readPortal();
    void setPortalValue(const QVariant& value);
    void update();

    std::optional<QDBusConnection> m_bus;
    Scheme m_forced = Scheme::NoPreference;
    Scheme m_portal = Scheme::NoPreference;
    bool m_dark = false;
};

} // namespace quorvane
