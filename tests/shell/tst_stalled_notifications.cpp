#include "ShellFixture.h"
#include "SniHost.h"
#include "shell/Popover.h"
#include "shell/TrayMenu.h"
#include "support/NotificationRecorder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::testing::Host;
using quorvane::testing::NotificationRecorder;
using quorvane::testing::ShellFixture;

namespace {

// The longest the event loop stood still while it ran.
class LoopWatch : public QObject
{
public:
    LoopWatch()
    {
        m_since.start();
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_since.restart());
        });
        m_timer.start();
    }
    [[nodiscard]] qint64 longestMs() const { return m_longest; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

int activations()
{
    QFile log(qEnvironmentVariable("QUORVANE_ACTIVATION_LOG"));
    return log.open(QIODevice::ReadOnly) ? int(log.readAll().count('\n')) : 0;
}

} // namespace

// Run by with-stalled-notifications.sh: the bus starts a program for the notification service that
// waits six seconds and exits without taking the name.
class StalledNotificationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingWaitsThenAServerIsUsed();
};

void StalledNotificationsTest::nothingWaitsThenAServerIsUsed()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("QUORVANE_ACTIVATION_LOG"), "run through with-stalled-notifications.sh");
    Host host;
    ShellFixture f(true);
    f.settings.setNotificationsEnabled(true);
    f.settings.setNotifyOnFailure(true);
    LoopWatch watch;
    QElapsedTimer elapsed;
    elapsed.start();
    NotificationManager notifications(f.settings, QDBusConnection::sessionBus());
    QSignalSpy checked(&notifications, &NotificationManager::isAuthorizedChanged);
    AppDelegate::Collaborators collaborators = f.collaborators();
    AppDelegate delegate({collaborators.store, f.settings, f.messages, notifications, f.appearance, f.theme},
                         AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    QVERIFY(delegate.statusNotifierItem());
    const QString item = delegate.statusNotifierItem()->serviceName();

    // The bus is starting the service's program, and its answer is seconds away.
    QTRY_VERIFY_WITH_TIMEOUT(activations() > 0, 5000);
    QVERIFY(checked.isEmpty());

    // Meanwhile the tray answers, and its click and its menu open the popup.
    QTRY_COMPARE(host.registered, QStringList{item});
    QCOMPARE(host.property(item, u"Status"_s).toString(), u"Active"_s);
    QVERIFY(host.call(item, u"Activate"_s, {0, 0}));
    QTRY_VERIFY_WITH_TIMEOUT(delegate.popover()->isShown(), 3000);
    QVERIFY(host.call(item, u"Activate"_s, {0, 0}));
    QTRY_VERIFY_WITH_TIMEOUT(!delegate.popover()->isShown(), 3000);
    QVERIFY(host.click(item, TrayMenu::openId));
    QTRY_VERIFY_WITH_TIMEOUT(delegate.popover()->isShown(), 3000);
    delegate.popover()->close();
    // Asking again (the settings page's button) waits for nothing either.
    [[maybe_unused]] QCoro::Task<> asked = notifications.requestAuthorization();
    QVERIFY2(elapsed.elapsed() < 5000, qPrintable(u"%1 ms"_s.arg(elapsed.elapsed())));

    // The program gives up: no server, and nothing is kept for one.
    QTRY_VERIFY_WITH_TIMEOUT(!checked.isEmpty(), 20'000);
    QVERIFY(!notifications.isAuthorized());
    QVERIFY2(watch.longestMs() < 2000, qPrintable(u"the event loop stood still for %1 ms"_s.arg(watch.longestMs())));
    notifications.notify(u"early"_s, DeploymentState::Error, u"Not shown"_s, std::nullopt);

    // A server comes: it is asked by itself, and notifications go to it.
    NotificationRecorder recorder;
    QVERIFY(recorder.start());
    QTRY_VERIFY_WITH_TIMEOUT(notifications.isAuthorized(), 10'000);
    notifications.notify(u"my-app"_s, DeploymentState::Error, u"Shown"_s, std::nullopt);
    QTRY_COMPARE(recorder.notifications().size(), 1);
    QCOMPARE(recorder.notifications().first().summary, u"Deployment Failed"_s);
    QCOMPARE(recorder.notifications().first().body, u"Shown"_s);
}

QTEST_MAIN(StalledNotificationsTest)
#include "tst_stalled_notifications.moc"
