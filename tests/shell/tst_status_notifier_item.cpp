#include "ShellFixture.h"
#include "SniHost.h"
#include "components/Palette.h"
#include "shell/MenuBarIcon.h"
#include "shell/Popover.h"
#include "shell/StatusNotifierItem.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFileInfo>
#include <QQuickView>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::testing::ShellFixture;
using quorvane::testing::Host;
using quorvane::testing::idOf;

namespace {

const QColor black(0, 0, 0);
const QColor white(255, 255, 255);

// Counts the signals a host would hear.
class Heard : public QObject
{
    Q_OBJECT

public:
    int icon = 0;
    QStringList statuses;

public Q_SLOTS:
    void onIcon() { ++icon; }
    void onStatus(const QString& status) { statuses << status; }
};

QImage largest(const SniPixmaps& pixmaps)
{
    QImage best;
    for (const SniPixmap& pixmap : pixmaps) {
        const QImage image = pixmap.toImage();
        if (image.width() > best.width()) {
            best = image;
        }
    }
    return best;
}

bool sameRgb(QRgb pixel, const QColor& color)
{
    return qRed(pixel) == color.red() && qGreen(pixel) == color.green() && qBlue(pixel) == color.blue();
}

} // namespace

Q_DECLARE_METATYPE(quorvane::MenuBarIconState)

class StatusNotifierItemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registersAndDescribesItself();
    void iconForState_data();
    void iconForState();
    void toolTipNamesNewestDeployment();
    void toolTipAfterARefusedTeam();
    void activationTogglesBesideTheClick();
    void registersAgainWithARestartedHost();
    void withoutHostFallsBackToXembedIcon();
};

void StatusNotifierItemTest::registersAndDescribesItself()
{
    Host host;
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    QVERIFY(delegate.statusNotifierItem());
    QVERIFY(!delegate.statusItem());
    QVERIFY(!delegate.popover()->isShown());
    const QString item = delegate.statusNotifierItem()->serviceName();
    QTRY_COMPARE(host.registered, QStringList{item});

    QCOMPARE(host.property(item, u"Id"_s).toString(), u"com.quorvane.app"_s);
    QCOMPARE(host.property(item, u"Title"_s).toString(), u"Quorvane"_s);
    QCOMPARE(host.property(item, u"Category"_s).toString(), u"ApplicationStatus"_s);
    QCOMPARE(host.property(item, u"Status"_s).toString(), u"Active"_s);
    QCOMPARE(host.property(item, u"ItemIsMenu"_s).toBool(), false);
    // The plain triangle by name, from a theme folder that holds it (the build's own here).
    QCOMPARE(host.property(item, u"IconName"_s).toString(), u"com.quorvane.app-symbolic"_s);
    const QString themePath = host.property(item, u"IconThemePath"_s).toString();
    QVERIFY2(QFileInfo::exists(themePath + u"/hicolor/symbolic/apps/com.quorvane.app-symbolic.svg"_s),
             qPrintable(themePath));

    // The bitmaps, for hosts that draw what they are sent: one per usual size, in network byte order.
    const auto pixmaps = host.demarshalled<SniPixmaps>(item, u"IconPixmap"_s);
    QList<int> sides;
    for (const SniPixmap& pixmap : pixmaps) {
        QCOMPARE(pixmap.width, pixmap.height);
        sides << pixmap.width;
    }
    QCOMPARE(sides, (QList<int>{16, 22, 24, 32, 44, 48, 64}));
    const QImage image = largest(pixmaps);
    QVERIFY(sameRgb(image.pixel(32, 48), black));
    QCOMPARE(qAlpha(image.pixel(32, 48)), 255);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

void StatusNotifierItemTest::iconForState_data()
{
    QTest::addColumn<MenuBarIconState>("state");
    QTest::addColumn<bool>("dynamicIcon");
    QTest::addColumn<QString>("preference");
    QTest::addColumn<bool>("darkAppearance");
    QTest::addColumn<QString>("iconName");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("rim"); // invalid: the triangle is one colour to its edge
    QTest::addColumn<QString>("status");

    const QString symbolic = u"com.quorvane.app-symbolic"_s;
    const QColor orange = colorFromHex(u"FF9500");
    const QColor red = colorFromHex(u"FF3B30");
    QTest::newRow("plain, light") << MenuBarIconState::Normal << true << u"auto"_s << false << symbolic << black
                                  << white << u"Active"_s;
    QTest::newRow("plain, dark") << MenuBarIconState::Normal << true << u"auto"_s << true << symbolic << white
                                 << black << u"Active"_s;
    QTest::newRow("building") << MenuBarIconState::Building << true << u"auto"_s << false << QString() << orange
                              << QColor() << u"Active"_s;
    QTest::newRow("failed") << MenuBarIconState::Error << true << u"auto"_s << true << QString() << red << QColor()
                            << u"NeedsAttention"_s;
    QTest::newRow("failed, dynamic icon off") << MenuBarIconState::Error << false << u"auto"_s << false << symbolic
                                              << black << white << u"NeedsAttention"_s;
    // A colour the user chose is what every host shows, whatever its own text colour.
    QTest::newRow("forced light") << MenuBarIconState::Normal << true << u"light"_s << false << QString() << white
                                  << QColor() << u"Active"_s;
    QTest::newRow("forced dark, building") << MenuBarIconState::Building << true << u"dark"_s << true << QString()
                                           << orange << QColor() << u"Active"_s;
}

void StatusNotifierItemTest::iconForState()
{
    QFETCH(MenuBarIconState, state);
    QFETCH(bool, dynamicIcon);
    QFETCH(QString, preference);
    QFETCH(bool, darkAppearance);
    QFETCH(QString, iconName);
    QFETCH(QColor, fill);
    QFETCH(QColor, rim);
    QFETCH(QString, status);

    Host host;
    ShellFixture f;
    f.settings.setDynamicMenuBarIcon(dynamicIcon);
    f.settings.setTrayIconColorName(preference);
    f.appearance.setForcedScheme(darkAppearance ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    QVERIFY(delegate.statusNotifierItem());
    const QString item = delegate.statusNotifierItem()->serviceName();
    Heard heard;
    host.listen(item, u"NewIcon"_s, &heard, SLOT(onIcon()));
    host.listen(item, u"NewStatus"_s, &heard, SLOT(onStatus(QString)));

    // From another state first, so that a change is announced whichever state is tested.
    const MenuBarIconState other = state == MenuBarIconState::Building ? MenuBarIconState::Error
                                                                       : MenuBarIconState::Building;
    f.messages.postDeploymentStatusChanged(other);
    QTRY_COMPARE(delegate.currentIconState(), other);
    f.messages.postDeploymentStatusChanged(state);
    QTRY_COMPARE(delegate.currentIconState(), state);

    QCOMPARE(host.property(item, u"IconName"_s).toString(), iconName);
    QCOMPARE(host.property(item, u"Status"_s).toString(), status);
    if (status == u"NeedsAttention") {
        QTRY_COMPARE(heard.statuses.value(heard.statuses.size() - 1), status);
    }
    // Hosts that swap in the attention icon show the same triangle.
    QCOMPARE(host.property(item, u"AttentionIconName"_s).toString(), iconName);
    for (const char* name : {"IconPixmap", "AttentionIconPixmap"}) {
        const QImage image = largest(host.demarshalled<SniPixmaps>(item, QString::fromLatin1(name)));
        QCOMPARE(image.size(), QSize(64, 64));
        const QRgb centre = image.pixel(32, 48);
        QVERIFY2(sameRgb(centre, fill), qPrintable(u"%1: %2"_s.arg(QString::fromLatin1(name), QColor(centre).name())));
        // Just inside the base, within the rim where there is one.
        const QRgb edge = image.pixel(32, 58);
        QCOMPARE(qAlpha(edge), 255);
        QVERIFY2(sameRgb(edge, rim.isValid() ? rim : fill), qPrintable(QColor(edge).name()));
        QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    }

    // A new look is announced (with the dynamic icon off, every state looks plain); the same
    // state again, as every refresh repeats it, is not.
    if (dynamicIcon) {
        QTRY_VERIFY(heard.icon > 0);
    }
    QTest::qWait(50);
    const int announced = heard.icon;
    f.messages.postDeploymentStatusChanged(state);
    QTest::qWait(100);
    QCOMPARE(heard.icon, announced);
}

void StatusNotifierItemTest::toolTipNamesNewestDeployment()
{
    Host host;
    ShellFixture f(true);
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    const QString item = delegate.statusNotifierItem()->serviceName();
    QTRY_VERIFY(!f.store->deployments().isEmpty());
    const Deployment newest = f.store->deployments().constFirst();
    const QString state = newest.stateText();
    const QString expected = newest.name + u": "_s + state.left(1) + state.mid(1).toLower();
    QTRY_COMPARE(host.demarshalled<SniToolTip>(item, u"ToolTip"_s).description, expected);
    QCOMPARE(host.demarshalled<SniToolTip>(item, u"ToolTip"_s).title, u"Quorvane"_s);
}

// While a team just chosen answers, and after it refused, the tooltip says so; it does not say
// "No deployments", nor name the earlier team's newest.
void StatusNotifierItemTest::toolTipAfterARefusedTeam()
{
    Host host;
    ShellFixture f(true);
    const QString refusing = u"team_rrrrrrrrrrrrrrrrrrrrrrrr"_s;
    f.sim.addTeam(refusing, u"vault"_s, u"Vault"_s, {u"mfa"_s});
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    const QString item = delegate.statusNotifierItem()->serviceName();
    QTRY_VERIFY(!f.store->deployments().isEmpty() && f.store->pendingTasks() == 0);

    f.sim.setFault(simulator::ApiSimulator::Route::Deployments, simulator::ApiSimulator::Fault::hold().times(1));
    f.store->selectTeam(Team{refusing, u"vault"_s, u"Vault"_s});
    QTRY_COMPARE(f.sim.heldCount(), 1);
    QTRY_COMPARE(host.demarshalled<SniToolTip>(item, u"ToolTip"_s).description, u"Loading deployments"_s);
    f.sim.releaseHeld();
    QTRY_COMPARE(host.demarshalled<SniToolTip>(item, u"ToolTip"_s).description, u"Couldn't load deployments"_s);
}

void StatusNotifierItemTest::activationTogglesBesideTheClick()
{
    Host host;
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    const QString item = delegate.statusNotifierItem()->serviceName();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    // A click in the middle of a 30 px top bar, near the right: the popup hangs from the bar's
    // bottom edge over the click, inside the screen.
    const QPoint click(screen.right() - 30, screen.top() + 15);
    QVERIFY(host.call(item, u"Activate"_s, {click.x(), click.y()}));
    QTRY_VERIFY(delegate.popover()->isShown());
    const QRect popup(delegate.popover()->view()->position(), Popover::contentSize);
    QVERIFY2(popup.left() <= click.x() && click.x() <= popup.right() + 1, qPrintable(u"%1"_s.arg(popup.left())));
    QVERIFY2(popup.top() >= screen.top() + 30 && popup.top() <= screen.top() + 40, qPrintable(u"%1"_s.arg(popup.top())));
    QCOMPARE(popup.right(), screen.right());

    // A second click on the item closes it and does not open it again.
    QVERIFY(host.call(item, u"Activate"_s, {click.x(), click.y()}));
    QTRY_VERIFY(!delegate.popover()->isShown());
    QTest::qWait(100);
    QVERIFY(!delegate.popover()->isShown());

    // The item's menu says nowhere where it was clicked: its entries open the popup beside the
    // icon that was clicked last, not at the pointer.
    QTRY_VERIFY(idOf(host.layout(item), u"Open Quorvane"_s) > 0);
    QVERIFY(host.click(item, idOf(host.layout(item), u"Open Quorvane"_s)));
    QTRY_VERIFY(delegate.popover()->isShown());
    QCOMPARE(delegate.popover()->view()->position(), popup.topLeft());
    QVERIFY(host.call(item, u"Activate"_s, {click.x(), click.y()}));
    QTRY_VERIFY(!delegate.popover()->isShown());

    // Hosts that give no position: the pointer stands in, and it still toggles.
    QVERIFY(host.call(item, u"Activate"_s, {0, 0}));
    QTRY_VERIFY(delegate.popover()->isShown());
    QVERIFY(host.call(item, u"Activate"_s, {0, 0}));
    QTRY_VERIFY(!delegate.popover()->isShown());

    // The other buttons open nothing.
    QVERIFY(host.call(item, u"SecondaryActivate"_s, {click.x(), click.y()}));
    QVERIFY(host.call(item, u"ContextMenu"_s, {click.x(), click.y()}));
    QTest::qWait(100);
    QVERIFY(!delegate.popover()->isShown());
}

void StatusNotifierItemTest::registersAgainWithARestartedHost()
{
    Host host;
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    const QString item = delegate.statusNotifierItem()->serviceName();
    QTRY_COMPARE(host.registered.size(), 1);

    // The bar restarts: its new watcher learns of the item without the application restarting.
    host.stop();
    host.registered.clear();
    host.start();
    QTRY_COMPARE(host.registered, QStringList{item});
}

void StatusNotifierItemTest::withoutHostFallsBackToXembedIcon()
{
    ShellFixture f;
    QVERIFY(!StatusNotifierItem::watcherPresent());
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    QVERIFY(!delegate.statusNotifierItem());
    QVERIFY(delegate.statusItem());
    // Nothing of ours on the bus for a host to find.
    const QStringList names = QDBusConnection::sessionBus().interface()->registeredServiceNames().value();
    for (const QString& name : names) {
        QVERIFY2(!name.startsWith(u"org.kde.StatusNotifierItem"_s), qPrintable(name));
    }
}

QTEST_MAIN(StatusNotifierItemTest)
#include "tst_status_notifier_item.moc"
