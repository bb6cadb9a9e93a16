#include "ShellFixture.h"
#include "SniHost.h"
#include "shell/Popover.h"
#include "shell/TrayMenu.h"
#include "support/Coro.h"

#include <QCoreApplication>
#include <QDBusPendingCall>
#include <QMenu>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <optional>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::testing::Host;
using quorvane::testing::idOf;
using quorvane::testing::ShellFixture;
using simulator::ApiSimulator;

namespace {

// The names the user reads for each state.
QString stateName(DeploymentState state)
{
    switch (state) {
    case DeploymentState::Building:
        return u"Building"_s;
    case DeploymentState::Error:
        return u"Error"_s;
    case DeploymentState::Initializing:
        return u"Initializing"_s;
    case DeploymentState::Queued:
        return u"Queued"_s;
    case DeploymentState::Ready:
        return u"Ready"_s;
    case DeploymentState::Canceled:
        return u"Canceled"_s;
    case DeploymentState::Blocked:
        return u"Blocked"_s;
    }
    return {};
}

QStringList labels(const DBusMenuLayoutItem& root)
{
    QStringList out;
    for (const DBusMenuLayoutItem& child : root.children) {
        out << (child.properties.value(u"type"_s).toString() == u"separator" ? u"-"_s
                                                                            : child.properties.value(u"label"_s).toString());
    }
    return out;
}

// Hears the menu's LayoutUpdated signal.
class Heard : public QObject
{
    Q_OBJECT

public:
    QList<uint> revisions;

public Q_SLOTS:
    void onLayout(uint revision, int parent)
    {
        if (parent == 0)
            revisions << revision;
    }
};

QString destinationKind(AppDelegate& delegate)
{
    auto* main = delegate.popover()->view()->rootObject()->findChild<QQuickItem*>(u"mainView"_s);
    return main ? main->property("currentDestination").value<QVariantMap>().value(u"kind"_s).toString() : QString();
}

} // namespace

class TrayMenuTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsNewestDeploymentsThenCommands();
    void signedOutOffersNoRefresh();
    void labelsAreOneLineAndLiteral();
    void clickingADeploymentOpensItsPage();
    void openAndRefresh();
    void quitEndsTheApplication();
    void layoutUpdatedOnlyOnChange();
    void unknownEntriesAreRefused();
    void xembedIconHasTheSameMenu();
};

void TrayMenuTest::listsNewestDeploymentsThenCommands()
{
    Host host;
    ShellFixture f(true);
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    const QString item = delegate.statusNotifierItem()->serviceName();
    QTRY_VERIFY(f.store->deployments().size() > 5);

    QCOMPARE(host.property(item, u"Menu"_s).value<QDBusObjectPath>().path(), u"/MenuBar"_s);
    QStringList expected;
    for (const Deployment& deployment : f.store->deployments().first(5)) {
        expected << deployment.name + u": "_s + stateName(deployment.state);
    }
    expected << u"-"_s << u"Open Quorvane"_s << u"Refresh"_s << u"Quit"_s;
    QTRY_COMPARE(labels(host.layout(item)), expected);
    const DBusMenuLayoutItem root = host.layout(item);
    QCOMPARE(root.id, 0);
    QCOMPARE(root.properties.value(u"children-display"_s).toString(), u"submenu"_s);
    for (const DBusMenuLayoutItem& child : root.children) {
        QVERIFY(child.children.isEmpty());
        if (!child.properties.contains(u"type"_s))
            QCOMPARE(child.properties.value(u"enabled"_s).toBool(), true);
    }
    QCOMPARE(host.menuCall(item, u"Get"_s, {}).type(), QDBusMessage::ErrorMessage);
    QDBusMessage version = QDBusMessage::createMethodCall(item, u"/MenuBar"_s, u"org.freedesktop.DBus.Properties"_s,
                                                          u"Get"_s);
    version << u"com.canonical.dbusmenu"_s << u"Version"_s;
    const QDBusMessage reply = host.bus().call(version, QDBus::BlockWithGui);
    QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    QCOMPARE(reply.arguments().value(0).value<QDBusVariant>().variant().toUInt(), 3u);
}

void TrayMenuTest::signedOutOffersNoRefresh()
{
    Host host;
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    const QString item = delegate.statusNotifierItem()->serviceName();
    const DBusMenuLayoutItem root = host.layout(item);
    QCOMPARE(labels(root), (QStringList{u"Open Quorvane"_s, u"Refresh"_s, u"Quit"_s}));
    QCOMPARE(root.children.at(1).properties.value(u"enabled"_s).toBool(), false);
}

void TrayMenuTest::labelsAreOneLineAndLiteral()
{
    Host host;
    ShellFixture f(true);
    // A name the service may send: an underscore (a mnemonic to the protocol), a line break, and
    // more than a menu's width.
    ApiSimulator::DeploymentSpec spec;
    f.sim.addProject({}, u"prj_menu0000000000000000000000000"_s, u"odd"_s);
    spec.projectId = u"prj_menu0000000000000000000000000"_s;
    spec.name = u"my_site\nnext line "_s + QString(80, u'x');
    spec.created = QDateTime::currentMSecsSinceEpoch() + 60'000;
    f.sim.addDeployment(spec);
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    const QString item = delegate.statusNotifierItem()->serviceName();
    QTRY_VERIFY(!f.store->deployments().isEmpty());
    QTRY_VERIFY(labels(host.layout(item)).value(0).startsWith(u"my__site"_s));
    const QString label = labels(host.layout(item)).value(0);
    // 60 characters as the user reads them (the doubled underscore shows as one).
    QCOMPARE(label, u"my__site next line "_s + QString(41, u'x') + u"\u2026"_s);
}

void TrayMenuTest::clickingADeploymentOpensItsPage()
{
    Host host;
    ShellFixture f(true);
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    const QString item = delegate.statusNotifierItem()->serviceName();
    QTRY_VERIFY(f.store->deployments().size() > 2);
    QTRY_VERIFY(host.layout(item).children.size() > 4);
    const Deployment chosen = f.store->deployments().at(2);
    const int id = host.layout(item).children.at(2).id;

    QVERIFY(host.click(item, id));
    QTRY_VERIFY(delegate.popover()->isShown());
    QVERIFY(QTest::qWaitForWindowExposed(delegate.popover()->view()));
    QTRY_COMPARE(destinationKind(delegate), u"detail"_s);
    auto* detail = delegate.popover()->view()->rootObject()->findChild<QQuickItem*>(u"detailPage"_s);
    QVERIFY(detail);
    QTRY_COMPARE(detail->property("deployment").value<Deployment>().uid, chosen.uid);
}

void TrayMenuTest::openAndRefresh()
{
    Host host;
    ShellFixture f(true);
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    const QString item = delegate.statusNotifierItem()->serviceName();
    QTRY_VERIFY(!f.store->deployments().isEmpty());
    QTRY_VERIFY(idOf(host.layout(item), u"Refresh"_s) > 0);
    const DBusMenuLayoutItem root = host.layout(item);

    // A refresh asks the service at once, without waiting for the timer, and opens nothing.
    QTRY_COMPARE(f.store->pendingTasks(), 0);
    const auto deploymentRequests = [&f] {
        return std::ranges::count_if(f.sim.requests(), [](const ApiSimulator::LoggedRequest& r) {
            return r.target.startsWith(u"/v6/deployments"_s);
        });
    };
    const auto before = deploymentRequests();
    QVERIFY(host.click(item, idOf(root, u"Refresh"_s)));
    QTRY_VERIFY(deploymentRequests() > before);
    QVERIFY(!delegate.popover()->isShown());

    QVERIFY(host.click(item, idOf(root, u"Open Quorvane"_s)));
    QTRY_VERIFY(delegate.popover()->isShown());
    QTRY_COMPARE(destinationKind(delegate), u"list"_s);
    // Asked again while open, it stays open.
    QVERIFY(host.click(item, idOf(root, u"Open Quorvane"_s)));
    QTest::qWait(100);
    QVERIFY(delegate.popover()->isShown());
}

void TrayMenuTest::quitEndsTheApplication()
{
    Host host;
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    const QString item = delegate.statusNotifierItem()->serviceName();
    const int quit = idOf(host.layout(item), u"Quit"_s);
    QVERIFY(quit > 0);
    // Sent from the running application's loop, as a host's click arrives; the host hears its
    // answer before the application goes.
    std::optional<QDBusPendingCall> pending;
    QTimer::singleShot(0, [&] {
        QDBusMessage click = QDBusMessage::createMethodCall(item, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s,
                                                            u"Event"_s);
        click << quit << u"clicked"_s << QVariant::fromValue(QDBusVariant(0)) << 0u;
        pending = host.bus().asyncCall(click);
    });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(3); });
    QCOMPARE(QCoreApplication::exec(), 0);
    QVERIFY(pending);
    pending->waitForFinished();
    QVERIFY2(!pending->isError(), qPrintable(pending->error().message()));
}

void TrayMenuTest::layoutUpdatedOnlyOnChange()
{
    Host host;
    ShellFixture f(true);
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    const QString item = delegate.statusNotifierItem()->serviceName();
    QTRY_VERIFY(!f.store->deployments().isEmpty());
    QTRY_COMPARE(f.store->pendingTasks(), 0);
    Heard heard;
    QVERIFY(host.bus().connect(item, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, u"LayoutUpdated"_s, &heard,
                               SLOT(onLayout(uint, int))));
    uint revision = 0;
    const QString firstBefore = labels(host.layout(item, &revision)).value(0);

    // The same page again, as every ten seconds: hosts are not told to read the menu again.
    quorvane::testing::run(f.store->loadDeployments());
    QTest::qWait(200);
    QCOMPARE(heard.revisions, QList<uint>());

    ApiSimulator::DeploymentSpec spec;
    f.sim.addProject({}, u"prj_newest000000000000000000000000"_s, u"newest"_s);
    spec.projectId = u"prj_newest000000000000000000000000"_s;
    spec.state = u"BUILDING"_s;
    spec.created = QDateTime::currentMSecsSinceEpoch() + 60'000;
    f.sim.addDeployment(spec);
    quorvane::testing::run(f.store->loadDeployments());
    QTRY_COMPARE(heard.revisions.size(), 1);
    QVERIFY(heard.revisions.first() > revision);
    uint now = 0;
    const QStringList after = labels(host.layout(item, &now));
    QCOMPARE(now, heard.revisions.first());
    QCOMPARE(after.value(0), u"newest: Building"_s);
    QCOMPARE(after.value(1), firstBefore);
}

void TrayMenuTest::unknownEntriesAreRefused()
{
    Host host;
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    const QString item = delegate.statusNotifierItem()->serviceName();
    QVERIFY(!host.click(item, 9999));
    QCOMPARE(host.menuCall(item, u"GetLayout"_s, {9999, -1, QStringList()}).type(), QDBusMessage::ErrorMessage);
    QCOMPARE(host.menuCall(item, u"GetProperty"_s, {9999, u"label"_s}).type(), QDBusMessage::ErrorMessage);
    const QDBusMessage label = host.menuCall(item, u"GetProperty"_s, {TrayMenu::quitId, u"label"_s});
    QCOMPARE(label.arguments().value(0).value<QDBusVariant>().variant().toString(), u"Quit"_s);
    // Hovering, opening and closing a menu do nothing.
    for (const QString& event : {u"hovered"_s, u"opened"_s, u"closed"_s}) {
        QCOMPARE(host.menuCall(item, u"Event"_s, {TrayMenu::openId, event, QVariant::fromValue(QDBusVariant(0)), 0u})
                     .type(),
                 QDBusMessage::ReplyMessage);
    }
    QTest::qWait(100);
    QVERIFY(!delegate.popover()->isShown());
}

void TrayMenuTest::xembedIconHasTheSameMenu()
{
    ShellFixture f(true);
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    QVERIFY(delegate.statusItem());
    QMenu* menu = delegate.statusItem()->contextMenu();
    QVERIFY(menu);
    QTRY_VERIFY(!f.store->deployments().isEmpty());
    const Deployment newest = f.store->deployments().constFirst();
    const auto texts = [menu] {
        QStringList out;
        for (const QAction* action : menu->actions())
            out << (action->isSeparator() ? u"-"_s : action->text());
        return out;
    };
    QTRY_COMPARE(texts().value(0), newest.name + u": "_s + stateName(newest.state));
    QCOMPARE(texts().mid(texts().size() - 3), (QStringList{u"Open Quorvane"_s, u"Refresh"_s, u"Quit"_s}));
    menu->actions().at(texts().indexOf(u"Open Quorvane"_s))->trigger();
    QTRY_VERIFY(delegate.popover()->isShown());
}

QTEST_MAIN(TrayMenuTest)
#include "tst_tray_menu.moc"
