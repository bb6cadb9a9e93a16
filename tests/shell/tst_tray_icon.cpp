#include "ShellFixture.h"
#include "components/Palette.h"
#include "shell/MenuBarIcon.h"

#include <QScopeGuard>
#include <QSystemTrayIcon>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::testing::ShellFixture;

namespace {

const QColor black(0, 0, 0);
const QColor white(255, 255, 255);
const QColor orange = colorFromHex(u"FF9500");
const QColor red = colorFromHex(u"FF3B30");

QImage iconImage(const QSystemTrayIcon& item, int side)
{
    return item.icon().pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A point well inside the triangle, and one that lies outside it on the same canvas.
QPoint inside(int side)
{
    return {side / 2, side * 3 / 4};
}

// On the 64 px canvas, a pixel inside the triangle's base but within a rim of a point (4 px).
constexpr QPoint rim64{32, 58};

QPoint outsideTopCorner()
{
    return {0, 0};
}

bool sameRgb(QRgb pixel, const QColor& color)
{
    return qRed(pixel) == color.red() && qGreen(pixel) == color.green() && qBlue(pixel) == color.blue();
}

} // namespace

Q_DECLARE_METATYPE(quorvane::MenuBarIconState)

class TrayIconTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void plainAtLaunch();
    void followsBroadcast_data();
    void followsBroadcast();
    void rememberedStateRedrawnWhenPreferenceReturns();
    void plainIconFollowsPanelAppearance();
    void plainIconColourPreference_data();
    void plainIconColourPreference();
    void knownDarkPanels_data();
    void knownDarkPanels();
    void drawnPerSize_data();
    void drawnPerSize();
    void malformedStateKeepsIcon();
    void sameLookIsNotSentAgain();
};

void TrayIconTest::plainAtLaunch()
{
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    QVERIFY(delegate.statusItem());
    QCOMPARE(delegate.currentIconState(), MenuBarIconState::Normal);
    const QImage image = iconImage(*delegate.statusItem(), 22);
    const QRgb center = image.pixel(inside(22));
    QVERIFY(sameRgb(center, black));
    QCOMPARE(qAlpha(center), 255);
    QCOMPARE(qAlpha(image.pixel(outsideTopCorner())), 0);
}

void TrayIconTest::followsBroadcast_data()
{
    QTest::addColumn<MenuBarIconState>("state");
    QTest::addColumn<bool>("dynamicIcon");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("building, dynamic") << MenuBarIconState::Building << true << orange;
    QTest::newRow("error, dynamic") << MenuBarIconState::Error << true << red;
    QTest::newRow("normal, dynamic") << MenuBarIconState::Normal << true << black;
    QTest::newRow("building, plain") << MenuBarIconState::Building << false << black;
    QTest::newRow("error, plain") << MenuBarIconState::Error << false << black;
}

void TrayIconTest::followsBroadcast()
{
    QFETCH(MenuBarIconState, state);
    QFETCH(bool, dynamicIcon);
    QFETCH(QColor, expected);

    ShellFixture f;
    f.settings.setDynamicMenuBarIcon(dynamicIcon);
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    // Start from another state so the change is visible whichever state is tested.
    f.messages.postDeploymentStatusChanged(state == MenuBarIconState::Error ? MenuBarIconState::Building
                                                                            : MenuBarIconState::Error);
    QTRY_VERIFY(delegate.currentIconState() != state);
    f.messages.postDeploymentStatusChanged(state);
    // Delivery is one event-loop turn after the post, never inside it.
    QVERIFY(delegate.currentIconState() != state);
    QTRY_COMPARE(delegate.currentIconState(), state);

    for (const int side : {16, 22, 32}) {
        const QImage image = iconImage(*delegate.statusItem(), side);
        const QRgb center = image.pixel(inside(side));
        QVERIFY2(sameRgb(center, expected), qPrintable(u"%1 px: %2"_s.arg(side).arg(QColor(center).name())));
        QCOMPARE(qAlpha(center), 255);
        // Only the triangle takes the colour; the rest of the canvas stays clear.
        QCOMPARE(qAlpha(image.pixel(outsideTopCorner())), 0);
        QCOMPARE(qAlpha(image.pixel(side - 1, 0)), 0);
    }
}

void TrayIconTest::rememberedStateRedrawnWhenPreferenceReturns()
{
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    f.messages.postDeploymentStatusChanged(MenuBarIconState::Error);
    QTRY_VERIFY(sameRgb(iconImage(*delegate.statusItem(), 22).pixel(inside(22)), red));

    f.settings.setDynamicMenuBarIcon(false);
    QTRY_VERIFY(sameRgb(iconImage(*delegate.statusItem(), 22).pixel(inside(22)), black));
    QCOMPARE(delegate.currentIconState(), MenuBarIconState::Error);

    f.settings.setDynamicMenuBarIcon(true);
    QTRY_VERIFY(sameRgb(iconImage(*delegate.statusItem(), 22).pixel(inside(22)), red));
}

void TrayIconTest::plainIconFollowsPanelAppearance()
{
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    QVERIFY(sameRgb(iconImage(*delegate.statusItem(), 22).pixel(inside(22)), black));
    // The appearance is only a guess at the panel's colour (trayer's stays light grey in the dark
    // appearance): a rim of the other colour along the inside of the edge reads where it is wrong.
    QVERIFY(sameRgb(iconImage(*delegate.statusItem(), 64).pixel(rim64), white));

    f.appearance.setForcedScheme(Appearance::Scheme::Dark);
    QVERIFY(sameRgb(iconImage(*delegate.statusItem(), 22).pixel(inside(22)), white));
    QVERIFY(sameRgb(iconImage(*delegate.statusItem(), 64).pixel(rim64), black));

    // A coloured state keeps its colour on either panel, to its edge.
    f.messages.postDeploymentStatusChanged(MenuBarIconState::Building);
    QTRY_VERIFY(sameRgb(iconImage(*delegate.statusItem(), 22).pixel(inside(22)), orange));
    QVERIFY(sameRgb(iconImage(*delegate.statusItem(), 64).pixel(rim64), orange));

    // A colour the user chose is drawn as chosen, with no rim.
    f.messages.postDeploymentStatusChanged(MenuBarIconState::Normal);
    f.settings.setTrayIconColor(TrayIconColor::Light);
    QTRY_VERIFY(sameRgb(iconImage(*delegate.statusItem(), 64).pixel(rim64), white));
    QVERIFY(sameRgb(iconImage(*delegate.statusItem(), 64).pixel(inside(64)), white));
}

void TrayIconTest::plainIconColourPreference_data()
{
    QTest::addColumn<QString>("preference");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("darkAppearance");
    QTest::addColumn<QColor>("expected");

    // auto: GNOME Shell's top bar is dark in both appearances; elsewhere the appearance decides.
    QTest::newRow("auto, GNOME, light") << u"auto"_s << u"GNOME"_s << false << white;
    QTest::newRow("auto, ubuntu:GNOME, light") << u"auto"_s << u"ubuntu:GNOME"_s << false << white;
    QTest::newRow("auto, KDE, light") << u"auto"_s << u"KDE"_s << false << black;
    QTest::newRow("auto, KDE, dark") << u"auto"_s << u"KDE"_s << true << white;
    QTest::newRow("auto, unset, light") << u"auto"_s << QString() << false << black;
    // A text that names no colour is auto.
    QTest::newRow("unknown, GNOME, light") << u"purple"_s << u"GNOME"_s << false << white;
    QTest::newRow("unknown, XFCE, light") << u"purple"_s << u"XFCE"_s << false << black;
    // light and dark hold whatever the desktop and the appearance.
    QTest::newRow("light, XFCE, light") << u"light"_s << u"XFCE"_s << false << white;
    QTest::newRow("light, GNOME, dark") << u"light"_s << u"GNOME"_s << true << white;
    QTest::newRow("dark, GNOME, light") << u"dark"_s << u"GNOME"_s << false << black;
    QTest::newRow("dark, KDE, dark") << u"dark"_s << u"KDE"_s << true << black;
}

void TrayIconTest::plainIconColourPreference()
{
    QFETCH(QString, preference);
    QFETCH(QString, desktop);
    QFETCH(bool, darkAppearance);
    QFETCH(QColor, expected);

    const QByteArray previousDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    const auto restore = qScopeGuard([&] { qputenv("XDG_CURRENT_DESKTOP", previousDesktop); });
    qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());

    ShellFixture f;
    // Set as the preferences file holds it before the start.
    f.settings.setTrayIconColorName(preference);
    f.appearance.setForcedScheme(darkAppearance ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    QVERIFY(sameRgb(iconImage(*delegate.statusItem(), 22).pixel(inside(22)), expected));

    // Orange and red do not depend on it.
    f.messages.postDeploymentStatusChanged(MenuBarIconState::Error);
    QTRY_VERIFY(sameRgb(iconImage(*delegate.statusItem(), 22).pixel(inside(22)), red));
    f.messages.postDeploymentStatusChanged(MenuBarIconState::Building);
    QTRY_VERIFY(sameRgb(iconImage(*delegate.statusItem(), 22).pixel(inside(22)), orange));

    // A change of the preference redraws the plain icon at once, without a restart.
    f.messages.postDeploymentStatusChanged(MenuBarIconState::Normal);
    QTRY_COMPARE(delegate.currentIconState(), MenuBarIconState::Normal);
    const bool wasWhite = expected == white;
    f.settings.setTrayIconColor(wasWhite ? TrayIconColor::Dark : TrayIconColor::Light);
    QTRY_VERIFY(sameRgb(iconImage(*delegate.statusItem(), 22).pixel(inside(22)), wasWhite ? black : white));
}

void TrayIconTest::knownDarkPanels_data()
{
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<bool>("dark");
    QTest::newRow("GNOME") << u"GNOME"_s << true;
    QTest::newRow("ubuntu:GNOME") << u"ubuntu:GNOME"_s << true;
    QTest::newRow("lower case") << u"gnome"_s << true;
    QTest::newRow("classic mode") << u"GNOME-Classic:GNOME"_s << false;
    QTest::newRow("flashback") << u"GNOME-Flashback:GNOME"_s << false;
    QTest::newRow("name inside another") << u"XGNOMEY"_s << false;
    QTest::newRow("KDE") << u"KDE"_s << false;
    QTest::newRow("sway") << u"sway"_s << false;
    QTest::newRow("empty") << QString() << false;
}

void TrayIconTest::knownDarkPanels()
{
    QFETCH(QString, desktop);
    QFETCH(bool, dark);
    QCOMPARE(menubaricon::panelKnownDark(desktop), dark);
}

void TrayIconTest::drawnPerSize_data()
{
    QTest::addColumn<int>("side");
    for (const int side : {16, 22, 24, 32, 44, 48, 64}) {
        QTest::addRow("%d px", side) << side;
    }
}

void TrayIconTest::drawnPerSize()
{
    QFETCH(int, side);
    const QImage image = menubaricon::makeMenuBarImage(side);
    QCOMPARE(image.size(), QSize(side, side));
    // 16 x 14 in proportion: the triangle's base spans the whole width on its bottom row, its apex
    // sits on the top row's centre, and the rows above and below it are clear.
    const int height = qRound(side * 14.0 / 16.0);
    const int top = (side - height) / 2;
    const int base = top + height - 1;
    QVERIFY(qAlpha(image.pixel(side / 2, base)) == 255);
    QVERIFY(qAlpha(image.pixel(1, base)) > 0);
    QVERIFY(qAlpha(image.pixel(side - 2, base)) > 0);
    if (top > 0) {
        QCOMPARE(qAlpha(image.pixel(side / 2, top - 1)), 0);
    }
    QVERIFY(qAlpha(image.pixel((side - 1) / 2, top + 1)) > 0);
    QCOMPARE(qAlpha(image.pixel(1, top + 1)), 0);
    QCOMPARE(qAlpha(image.pixel(side - 2, top + 1)), 0);

    // The tray icon carries a bitmap drawn at this size, not one scaled from another.
    const QIcon icon = menubaricon::iconInColor(menubaricon::foregroundColor(false));
    QVERIFY(icon.availableSizes().contains(QSize(side, side)));
}

void TrayIconTest::malformedStateKeepsIcon()
{
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    f.messages.postDeploymentStatusChanged(MenuBarIconState::Building);
    QTRY_COMPARE(delegate.currentIconState(), MenuBarIconState::Building);
    // A value outside the enumeration cannot come from the store, but a message is outside input
    // to the icon: it must not be drawn as something it is not.
    f.messages.postDeploymentStatusChanged(static_cast<MenuBarIconState>(7));
    QTest::qWait(20);
    QCOMPARE(delegate.currentIconState(), MenuBarIconState::Building);
    QVERIFY(sameRgb(iconImage(*delegate.statusItem(), 22).pixel(inside(22)), orange));
}

void TrayIconTest::sameLookIsNotSentAgain()
{
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    f.messages.postDeploymentStatusChanged(MenuBarIconState::Building);
    QTRY_COMPARE(delegate.currentIconState(), MenuBarIconState::Building);
    const qint64 building = delegate.statusItem()->icon().cacheKey();

    // Each refresh repeats the state; the tray keeps the icon it has.
    f.messages.postDeploymentStatusChanged(MenuBarIconState::Building);
    QTest::qWait(20);
    QCOMPARE(delegate.statusItem()->icon().cacheKey(), building);

    // With the dynamic icon off, building and normal look alike: the state is still remembered.
    f.settings.setDynamicMenuBarIcon(false);
    QTRY_VERIFY(delegate.statusItem()->icon().cacheKey() != building);
    const qint64 plain = delegate.statusItem()->icon().cacheKey();
    f.messages.postDeploymentStatusChanged(MenuBarIconState::Normal);
    QTRY_COMPARE(delegate.currentIconState(), MenuBarIconState::Normal);
    QCOMPARE(delegate.statusItem()->icon().cacheKey(), plain);
    f.settings.setDynamicMenuBarIcon(true);
    QTest::qWait(20);
    QVERIFY(sameRgb(iconImage(*delegate.statusItem(), 22).pixel(inside(22)), black));
}

QTEST_MAIN(TrayIconTest)
#include "tst_tray_icon.moc"
