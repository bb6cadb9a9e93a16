#include "components/Appearance.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
const QString appearanceNamespace = u"org.freedesktop.appearance"_s;
const QString colorSchemeKey = u"color-scheme"_s;

// Read wraps the value in one more variant than ReadOne; older portals only have Read.
QVariant unwrap(QVariant value)
{
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

bool paletteIsDark()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return false;
    }
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

} // namespace

Appearance& Appearance::shared()
{
    static Appearance* instance = [] {
        auto bus = QDBusConnection::sessionBus();
        auto* appearance = new Appearance(bus.isConnected() ? std::optional(bus) : std::nullopt);
        appearance->setForcedScheme(schemeFromText(qEnvironmentVariable("QUORVANE_COLOR_SCHEME")));
        return appearance;
    }();
    return *instance;
}

Appearance::Appearance(std::optional<QDBusConnection> bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    if (auto* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
    }
    if (m_bus && m_bus->isConnected()) {
        m_bus->connect(portalService, portalPath, settingsInterface, u"SettingChanged"_s, this,
                       SLOT(onPortalSettingChanged(QString, QString, QDBusVariant)));
        readPortal();
    }
    m_dark = paletteIsDark();
}

Appearance::Scheme Appearance::schemeFromText(const QString& text)
{
    if (text == "dark"_L1) {
        return Scheme::Dark;
    }
    if (text == "light"_L1) {
        return Scheme::Light;
    }
    return Scheme::NoPreference;
}

void Appearance::setForcedScheme(Scheme scheme)
{
    m_forced = scheme;
    update();
}

bool Appearance::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) {
        update();
    }
    return QObject::eventFilter(watched, event);
}

void Appearance::readPortal()
{
    auto call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, u"Read"_s);
    call << appearanceNamespace << colorSchemeKey;
    // Asynchronous: a portal that is slow to start must not hold up the first frame.
    auto* watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QVariant> reply = *w;
        if (!reply.isError()) {
            setPortalValue(reply.value());
        }
    });
}

void Appearance::onPortalSettingChanged(const QString& ns, const QString& key, const QDBusVariant& value)
{
    if (ns == appearanceNamespace && key == colorSchemeKey) {
        setPortalValue(value.variant());
    }
}

void Appearance::setPortalValue(const QVariant& value)
{
    const QVariant v = unwrap(value);
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    // 1 prefers dark, 2 prefers light; 0 and anything unknown state no preference.
    m_portal = !ok ? Scheme::NoPreference : scheme == 1 ? Scheme::Dark : scheme == 2 ? Scheme::Light
                                                                                        : Scheme::NoPreference;
    update();
}

void Appearance::update()
{
    const Scheme decided = m_forced != Scheme::NoPreference ? m_forced : m_portal;
    const bool dark = decided == Scheme::NoPreference ? paletteIsDark() : decided == Scheme::Dark;
    if (dark != m_dark) {
        m_dark = dark;
        Q_EMIT isDarkChanged();
    }
}

} // namespace quorvane
