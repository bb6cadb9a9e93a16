#include "components/Appearance.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using quorvane::Appearance;

namespace {

const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
const QString appearanceNamespace = u"org.freedesktop.appearance"_s;
const QString colorSchemeKey = u"color-scheme"_s;

// The settings part of the desktop portal, answering as the real one does.
class FakePortal : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    void set(const QString& ns, const QString& key, const QVariant& value) { m_values.insert({ns, key}, value); }

    // Stores the value and tells every listener, as a desktop does when the user switches.
    void change(const QString& ns, const QString& key, const QVariant& value)
    {
        set(ns, key, value);
        Q_EMIT SettingChanged(ns, key, QDBusVariant(value));
    }

public Q_SLOTS:
    QDBusVariant Read(const QString& ns, const QString& key)
    {
        const auto it = m_values.constFind({ns, key});
        if (it == m_values.cend()) {
            sendErrorReply(u"org.freedesktop.portal.Error.NotFound"_s, u"Requested setting not found"_s);
            return {};
        }
        // Read wraps the setting in one more variant than the setting's own.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*it)));
    }

Q_SIGNALS:
    void SettingChanged(const QString& ns, const QString& key, const QDBusVariant& value);

private:
    QHash<std::pair<QString, QString>, QVariant> m_values;
};

void setPaletteDark(bool dark)
{
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, dark ? QColor(0x20, 0x20, 0x20) : QColor(0xF0, 0xF0, 0xF0));
    QGuiApplication::setPalette(palette);
}

} // namespace

class tst_appearance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void readsTheScheme_data();
    void readsTheScheme();
    void followsLiveChanges();
    void ignoresOtherSettings_data();
    void ignoresOtherSettings();
    void withoutPortalFollowsThePalette_data();
    void withoutPortalFollowsThePalette();
    void forcedSchemeOverridesThePortal_data();
    void forcedSchemeOverridesThePortal();

private:
    void startPortal();
    void settle();

    // The portal lives on a connection of its own, so the appearance reaches it over the bus.
    QDBusConnection m_portalBus{QString()};
    std::unique_ptr<FakePortal> m_portal;
};

void tst_appearance::init()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run inside a private session bus");
    m_portal = std::make_unique<FakePortal>();
    setPaletteDark(false);
}

void tst_appearance::cleanup()
{
    if (m_portalBus.isConnected()) {
        m_portalBus.unregisterService(portalService);
        m_portalBus.unregisterObject(portalPath);
        QDBusConnection::disconnectFromBus(m_portalBus.name());
        m_portalBus = QDBusConnection(QString());
    }
    m_portal.reset();
    setPaletteDark(false);
}

void tst_appearance::startPortal()
{
    m_portalBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"portal"_s);
    QVERIFY(m_portalBus.isConnected());
    QVERIFY(m_portalBus.registerObject(portalPath, m_portal.get(),
                                       QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    QVERIFY(m_portalBus.registerService(portalService));
}

// Lets whatever the portal (or the bus, when there is none) sent before now reach the appearance:
// one connection's messages arrive in order, so once a later round trip is answered, the earlier
// replies and signals are queued here.
void tst_appearance::settle()
{
    auto call = m_portalBus.isConnected()
        ? QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, u"Read"_s)
        : QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                         u"org.freedesktop.DBus"_s, u"GetId"_s);
    if (m_portalBus.isConnected()) {
        call << appearanceNamespace << colorSchemeKey;
    }
    // Not a blocking call: the portal answers from this very thread.
    const QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call);
    QTRY_VERIFY(pending.isFinished());
    QTest::qWait(20);
}

void tst_appearance::readsTheScheme_data()
{
    QTest::addColumn<QVariant>("portalValue");
    QTest::addColumn<bool>("paletteDark");
    QTest::addColumn<bool>("expectedDark");

    // The palette always says the opposite where the portal has a preference.
    QTest::newRow("1 prefers dark") << QVariant(1u) << false << true;
    QTest::newRow("2 prefers light") << QVariant(2u) << true << false;
    QTest::newRow("0 leaves it to a dark palette") << QVariant(0u) << true << true;
    QTest::newRow("0 leaves it to a light palette") << QVariant(0u) << false << false;
    QTest::newRow("unknown value leaves it to the palette") << QVariant(7u) << true << true;
    QTest::newRow("no such setting leaves it to the palette") << QVariant() << true << true;
}

void tst_appearance::readsTheScheme()
{
    QFETCH(QVariant, portalValue);
    QFETCH(bool, paletteDark);
    QFETCH(bool, expectedDark);

    if (portalValue.isValid()) {
        m_portal->set(appearanceNamespace, colorSchemeKey, portalValue);
    }
    startPortal();
    setPaletteDark(paletteDark);

    Appearance appearance(QDBusConnection::sessionBus());
    QTRY_COMPARE(appearance.isDark(), expectedDark);
    settle();
    QCOMPARE(appearance.isDark(), expectedDark);
}

void tst_appearance::followsLiveChanges()
{
    m_portal->set(appearanceNamespace, colorSchemeKey, 1u);
    startPortal();
    Appearance appearance(QDBusConnection::sessionBus());
    QTRY_VERIFY(appearance.isDark());
    QSignalSpy changed(&appearance, &Appearance::isDarkChanged);

    m_portal->change(appearanceNamespace, colorSchemeKey, 2u);
    QTRY_VERIFY(!appearance.isDark());
    QCOMPARE(changed.count(), 1);

    m_portal->change(appearanceNamespace, colorSchemeKey, 1u);
    QTRY_VERIFY(appearance.isDark());
    QCOMPARE(changed.count(), 2);

    // Back to no preference: the light palette decides.
    m_portal->change(appearanceNamespace, colorSchemeKey, 0u);
    QTRY_VERIFY(!appearance.isDark());
    QCOMPARE(changed.count(), 3);
}

void tst_appearance::ignoresOtherSettings_data()
{
    QTest::addColumn<QString>("ns");
    QTest::addColumn<QString>("key");

    QTest::newRow("another key") << appearanceNamespace << u"accent-color"_s;
    QTest::newRow("another namespace") << u"org.gnome.desktop.interface"_s << colorSchemeKey;
}

void tst_appearance::ignoresOtherSettings()
{
    QFETCH(QString, ns);
    QFETCH(QString, key);

    m_portal->set(appearanceNamespace, colorSchemeKey, 1u);
    startPortal();
    Appearance appearance(QDBusConnection::sessionBus());
    QTRY_VERIFY(appearance.isDark());
    QSignalSpy changed(&appearance, &Appearance::isDarkChanged);

    m_portal->change(ns, key, 2u);
    settle();
    QVERIFY(appearance.isDark());
    QCOMPARE(changed.count(), 0);

    // The same appearance still hears the setting it follows.
    m_portal->change(appearanceNamespace, colorSchemeKey, 2u);
    QTRY_VERIFY(!appearance.isDark());
}

void tst_appearance::withoutPortalFollowsThePalette_data()
{
    QTest::addColumn<bool>("paletteDark");

    QTest::newRow("dark palette") << true;
    QTest::newRow("light palette") << false;
}

void tst_appearance::withoutPortalFollowsThePalette()
{
    QFETCH(bool, paletteDark);

    setPaletteDark(paletteDark);
    Appearance appearance(QDBusConnection::sessionBus());
    settle();
    QCOMPARE(appearance.isDark(), paletteDark);

    // A palette change while running is followed too.
    QSignalSpy changed(&appearance, &Appearance::isDarkChanged);
    setPaletteDark(!paletteDark);
    QCOMPARE(appearance.isDark(), !paletteDark);
    QCOMPARE(changed.count(), 1);
}

void tst_appearance::forcedSchemeOverridesThePortal_data()
{
    QTest::addColumn<uint>("portalValue");

    // The other scheme is forced each time.
    QTest::newRow("light over a dark portal") << 1u;
    QTest::newRow("dark over a light portal") << 2u;
}

void tst_appearance::forcedSchemeOverridesThePortal()
{
    QFETCH(uint, portalValue);
    const bool portalDark = portalValue == 1;
    const auto forced = portalDark ? Appearance::Scheme::Light : Appearance::Scheme::Dark;

    // The palette agrees with the forced scheme, so only the portal can explain the way back.
    setPaletteDark(!portalDark);
    m_portal->set(appearanceNamespace, colorSchemeKey, portalValue);
    startPortal();
    Appearance appearance(QDBusConnection::sessionBus());
    QTRY_COMPARE(appearance.isDark(), portalDark);
    QSignalSpy changed(&appearance, &Appearance::isDarkChanged);

    appearance.setForcedScheme(forced);
    QCOMPARE(appearance.isDark(), !portalDark);
    QCOMPARE(changed.count(), 1);

    // The portal restating its preference does not lift the override.
    m_portal->change(appearanceNamespace, colorSchemeKey, portalValue);
    settle();
    QCOMPARE(appearance.isDark(), !portalDark);

    appearance.setForcedScheme(Appearance::Scheme::NoPreference);
    QCOMPARE(appearance.isDark(), portalDark);
    QCOMPARE(changed.count(), 2);
}

QTEST_MAIN(tst_appearance)
#include "tst_appearance.moc"
