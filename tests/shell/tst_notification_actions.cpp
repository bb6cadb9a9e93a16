#include "ShellFixture.h"
#include "shell/Popover.h"
#include "support/Coro.h"
#include "views/screens/BuildLogModel.h"
#include "support/NotificationRecorder.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::NotificationRecorder;
using quorvane::testing::ShellFixture;

namespace {

// Stands in for the browser: records what would have been opened.
class Browser : public QObject
{
    Q_OBJECT

public:
    Browser() { QDesktopServices::setUrlHandler(u"https"_s, this, "open"); }
    ~Browser() override { QDesktopServices::unsetUrlHandler(u"https"_s); }
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

// Declared after the fixture, so that it goes before it: a log read still on its way would resume
// into a client that is gone.
struct ReadsDone
{
    ReadsDone() = default;
    ReadsDone(const ReadsDone&) = delete;
    ReadsDone& operator=(const ReadsDone&) = delete;
    ~ReadsDone() { (void)QTest::qWaitFor([] { return BuildLogModel::readsInFlight() == 0; }, 10'000); }
};

} // namespace

// A click on a notification opens the popup on the page it is about, through the real delegate,
// popup, store and notification server of the test's session bus.
class NotificationActionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clickLeadsToThePage_data();
    void clickLeadsToThePage();
    void withoutTheCapabilityNothingLeads();
};

void NotificationActionsTest::clickLeadsToThePage_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("signedOut");
    QTest::addColumn<QString>("page"); // detail, list, login, none
    QTest::addColumn<QString>("opened");

    QTest::newRow("failed, clicked") << u"ERROR"_s << u"default"_s << false << false << u"detail"_s << QString();
    QTest::newRow("failed, open in browser") << u"ERROR"_s << u"inspect"_s << false << false << u"none"_s
                                             << u"https://vercel.com/acme/site/dpl"_s;
    QTest::newRow("ready, clicked") << u"READY"_s << u"default"_s << false << false << u"detail"_s << QString();
    QTest::newRow("ready, visit") << u"READY"_s << u"visit"_s << false << false << u"none"_s
                                  << u"https://site-notified.vercel.app"_s;
    QTest::newRow("no longer loaded") << u"ERROR"_s << u"default"_s << true << false << u"list"_s << QString();
    QTest::newRow("signed out since") << u"ERROR"_s << u"default"_s << false << true << u"login"_s << QString();
}

void NotificationActionsTest::clickLeadsToThePage()
{
    QFETCH(QString, state);
    QFETCH(QString, key);
    QFETCH(bool, removed);
    QFETCH(bool, signedOut);
    QFETCH(QString, page);
    QFETCH(QString, opened);

    NotificationRecorder recorder;
    QVERIFY(recorder.start());
    ShellFixture f(true);
    const ReadsDone readsDone;
    f.settings.setNotifyOnSuccess(true);
    NotificationManager notifications(f.settings, QDBusConnection::sessionBus());
    QTRY_VERIFY(notifications.hasActions());
    AppDelegate::Collaborators collaborators = f.collaborators();
    AppDelegate delegate({collaborators.store, f.settings, f.messages, notifications, f.appearance, f.theme},
                         AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    QTRY_VERIFY(!f.store->deployments().isEmpty());

    ApiSimulator::DeploymentSpec spec;
    spec.state = state;
    f.sim.addProject({}, u"prj_notified00000000000000000000"_s, u"site"_s);
    spec.projectId = u"prj_notified00000000000000000000"_s;
    spec.url = u"site-notified.vercel.app"_s;
    spec.inspectorUrl = u"https://vercel.com/acme/site/dpl"_s;
    const QString uid = f.sim.addDeployment(spec);
    quorvane::testing::run(f.store->loadDeployments());
    QVERIFY(std::ranges::any_of(f.store->deployments(), [&](const Deployment& d) { return d.uid == uid; }));

    const DeploymentState posted = state == u"ERROR"_s ? DeploymentState::Error : DeploymentState::Ready;
    notifications.notify(u"site"_s, posted, std::nullopt, spec.url,
                         NotificationManager::Target{uid, spec.inspectorUrl});
    QTRY_COMPARE(recorder.notifications().size(), 1);
    QTRY_COMPARE(notifications.trackedCount(), 1);

    if (removed) {
        // The popup stands on another deployment's page: the click must not leave it there.
        delegate.openDeployment(f.store->deployments().last().uid, false);
        QTRY_VERIFY(delegate.popover()->view() && delegate.popover()->view()->rootObject());
        auto* main = delegate.popover()->view()->rootObject()->findChild<QQuickItem*>(u"mainView"_s);
        QVERIFY(main);
        QTRY_COMPARE(main->property("currentDestination").value<QVariantMap>().value(u"kind"_s).toString(),
                     u"detail"_s);
        f.sim.removeDeployment(uid);
        quorvane::testing::run(f.store->loadDeployments());
    }
    if (signedOut)
        f.store->signOut();

    Browser browser;
    QSignalSpy shown(delegate.popover(), &Popover::shownChanged);
    recorder.invokeAction(recorder.notifications().first().id, key);

    if (page == u"none"_s) {
        QTRY_COMPARE(browser.opened.size(), 1);
        QCOMPARE(browser.opened.first(), QUrl(opened));
        QTest::qWait(200);
        QVERIFY(!delegate.popover()->isShown());
        return;
    }
    QTRY_VERIFY(delegate.popover()->isShown());
    QQuickView* view = delegate.popover()->view();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QVERIFY(browser.opened.isEmpty());
    if (page == u"login"_s) {
        QTRY_VERIFY(view->rootObject()->findChild<QQuickItem*>(u"loginView"_s));
        // Signing in again opens the list, not the page the click asked for while signed out.
        QVERIFY(quorvane::testing::run(f.store->signIn(QString::fromLatin1(ShellFixture::token))));
        QTRY_VERIFY(view->rootObject()->findChild<QQuickItem*>(u"mainView"_s));
        auto* signedInView = view->rootObject()->findChild<QQuickItem*>(u"mainView"_s);
        QTest::qWait(300);
        QCOMPARE(signedInView->property("currentDestination").value<QVariantMap>().value(u"kind"_s).toString(),
                 u"list"_s);
        return;
    }
    auto* main = view->rootObject()->findChild<QQuickItem*>(u"mainView"_s);
    QVERIFY(main);
    const auto destination = [&] { return main->property("currentDestination").value<QVariantMap>(); };
    if (page == u"list"_s) {
        QTRY_COMPARE(destination().value(u"kind"_s).toString(), u"list"_s);
        return;
    }
    QTRY_COMPARE(destination().value(u"kind"_s).toString(), u"detail"_s);
    auto* detail = main->findChild<QQuickItem*>(u"detailPage"_s);
    QVERIFY(detail);
    QTRY_COMPARE(detail->property("deployment").value<Deployment>().uid, uid);
    auto* section = detail->findChild<QQuickItem*>(u"buildLogSection"_s);
    QVERIFY(section);
    if (posted == DeploymentState::Error) {
        // Scrolled to the log, whose end (the error) is in view.
        auto* box = detail->findChild<QQuickItem*>(u"logBox"_s);
        QTRY_VERIFY(box && box->isVisible());
        auto* flick = detail->findChild<QQuickItem*>(u"detailScroll"_s);
        QVERIFY(flick);
        QTRY_VERIFY(flick->property("contentY").toReal() > 0);
        const QRectF boxInView = box->mapRectToItem(flick, QRectF(0, 0, box->width(), box->height()));
        QVERIFY2(boxInView.top() >= -1 && boxInView.top() < flick->height(),
                 qPrintable(QString::number(boxInView.top())));
    }

    // A second click on it while the popup is open still leads there.
    recorder.invokeAction(recorder.notifications().first().id, u"default"_s);
    QTest::qWait(300);
    QCOMPARE(destination().value(u"kind"_s).toString(), u"detail"_s);
}

void NotificationActionsTest::withoutTheCapabilityNothingLeads()
{
    NotificationRecorder recorder;
    recorder.setCapabilities({u"body"_s});
    QVERIFY(recorder.start());
    ShellFixture f(true);
    const ReadsDone readsDone;
    NotificationManager notifications(f.settings, QDBusConnection::sessionBus());
    quorvane::testing::run(notifications.checkAuthorization());
    QVERIFY(notifications.isAuthorized());
    QVERIFY(!notifications.hasActions());
    AppDelegate::Collaborators collaborators = f.collaborators();
    AppDelegate delegate({collaborators.store, f.settings, f.messages, notifications, f.appearance, f.theme},
                         AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    QTRY_VERIFY(!f.store->deployments().isEmpty());
    const Deployment& first = f.store->deployments().first();
    notifications.notify(first.name, DeploymentState::Error, std::nullopt, first.url,
                         NotificationManager::Target{first.uid, first.inspectorUrl});
    QTRY_COMPARE(recorder.notifications().size(), 1);
    QVERIFY(recorder.notifications().first().actions.isEmpty());
    QCOMPARE(notifications.trackedCount(), 0);
    // A server that sends the signal anyway leads nowhere.
    recorder.invokeAction(recorder.notifications().first().id, u"default"_s);
    QTest::qWait(300);
    QVERIFY(!delegate.popover()->isShown());
}

QTEST_MAIN(NotificationActionsTest)
#include "tst_notification_actions.moc"
