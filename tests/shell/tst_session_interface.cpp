#include "ShellFixture.h"
#include "shell/Popover.h"
#include "shell/SessionInterface.h"
#include "support/Coro.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::testing::run;
using quorvane::testing::ShellFixture;

namespace {

const QString service = QString::fromLatin1(instancebus::serviceName);
const QString path = QString::fromLatin1(instancebus::objectPath);
const QString interface = QString::fromLatin1(instancebus::interfaceName);

QVariantMap asMap(const QVariant& value)
{
    return value.canConvert<QDBusArgument>() ? qdbus_cast<QVariantMap>(value.value<QDBusArgument>())
                                             : value.toMap();
}

} // namespace

// Another process's view of the instance: a connection of its own to the same bus, which records
// every PropertiesChanged the instance sends.
class Listener : public QObject
{
    Q_OBJECT

public:
    Listener() : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"listener"_s))
    {
        bus.connect(service, path, u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s, this,
                    SLOT(changed(QString, QVariantMap, QStringList)));
    }
    ~Listener() override { QDBusConnection::disconnectFromBus(u"listener"_s); }

    // Calls and waits, with the event loop running so that this process can answer itself.
    QDBusMessage call(const QString& iface, const QString& method, const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, iface, method);
        message.setArguments(arguments);
        QDBusPendingCall pending = bus.asyncCall(message, 5'000);
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 6'000)) {
            return {};
        }
        return pending.reply();
    }

    QVariantMap state()
    {
        const QDBusMessage reply =
            call(u"org.freedesktop.DBus.Properties"_s, u"Get"_s, {interface, u"State"_s});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return {};
        }
        return asMap(reply.arguments().constFirst().value<QDBusVariant>().variant());
    }

    QDBusConnection bus;
    QList<QVariantMap> announced;

private Q_SLOTS:
    void changed(const QString& iface, const QVariantMap& properties, const QStringList&)
    {
        if (iface == interface) {
            announced << asMap(properties.value(u"State"_s));
        }
    }
};

class SessionInterfaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stateFollowsTheStoreAndMethodsReachThePopup();
    void refusedTeamShowsNothingOfTheEarlierOne();
};

void SessionInterfaceTest::stateFollowsTheStoreAndMethodsReachThePopup()
{
    ShellFixture f(true);
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    SessionInterface instance([&f]() -> DeploymentStore& { return *f.store; });
    QCOMPARE(instance.claim(), SessionInterface::Claim::Owned);
    QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(service));

    Listener listener;
    // Before the start the state is that of nobody signed in. A second start racing this one
    // asks to open the popup: that waits for the start.
    QCOMPARE(listener.state().value(u"signedIn"_s).toBool(), false);
    QCOMPARE(listener.call(interface, u"OpenPopup"_s).type(), QDBusMessage::ReplyMessage);

    delegate.applicationDidFinishLaunching();
    QVERIFY(!delegate.popover()->isShown());
    instance.start(delegate);
    QVERIFY(delegate.popover()->isShown());
    delegate.popover()->close();
    QTRY_VERIFY_WITH_TIMEOUT(!f.store->deployments().isEmpty() && f.store->pendingTasks() == 0, 10'000);
    const Deployment newest = f.store->deployments().constFirst();
    f.sim.setDeploymentState(newest.uid, u"READY"_s);
    f.store->fireRefreshTimer();
    QTRY_COMPARE(listener.state().value(u"state"_s).toString(), u"READY"_s);

    QVariantMap seen = listener.state();
    QCOMPARE(seen.value(u"signedIn"_s).toBool(), true);
    QCOMPARE(seen.value(u"name"_s).toString(), newest.name);
    QCOMPARE(seen.value(u"created"_s).toLongLong(), newest.created);
    QCOMPARE(seen.value(u"icon"_s).toString(), u"normal"_s);
    QCOMPARE(seen.value(u"popupOpen"_s).toBool(), false);
    QVERIFY(!seen.contains(u"token"_s));
    for (const QVariant& value : std::as_const(seen)) {
        QVERIFY(!value.toString().contains(QLatin1StringView(ShellFixture::token)));
    }

    // Ticks that bring the same list announce nothing. Announcements arrive in the order they
    // were sent, so the next change's is the first to come after them.
    QTRY_VERIFY(!listener.announced.isEmpty() &&
                listener.announced.constLast().value(u"state"_s).toString() == u"READY"_s);
    const qsizetype before = listener.announced.size();
    for (int i = 0; i < 3; ++i) {
        f.store->fireRefreshTimer();
        QTRY_COMPARE(f.store->pendingTasks(), 0);
    }

    // A change is announced once, with the new state in the signal itself.
    f.sim.setDeploymentState(newest.uid, u"ERROR"_s);
    f.store->fireRefreshTimer();
    QTRY_VERIFY(listener.announced.constLast().value(u"state"_s).toString() == u"ERROR"_s);
    QCOMPARE(listener.announced.size(), before + 1);
    QCOMPARE(listener.announced.constLast().value(u"icon"_s).toString(), u"error"_s);

    // Refresh asks the service now, not at the next tick.
    f.sim.clearLog();
    QCOMPARE(listener.call(interface, u"Refresh"_s).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY(std::any_of(f.sim.requests().cbegin(), f.sim.requests().cend(),
                            [](const auto& request) { return request.target.contains(u"/deployments"_s); }));
    QTRY_COMPARE(f.store->pendingTasks(), 0);

    // The popup opens and closes from the bus, and the state says so. The announcement after
    // the error's is the popup's: the error was announced once.
    QCOMPARE(listener.call(interface, u"TogglePopup"_s).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY(delegate.popover()->isShown());
    QTRY_COMPARE(listener.state().value(u"popupOpen"_s).toBool(), true);
    QTRY_VERIFY(listener.announced.size() > before + 1);
    QCOMPARE(listener.announced.at(before + 1).value(u"popupOpen"_s).toBool(), true);
    QCOMPARE(listener.announced.at(before + 1).value(u"state"_s).toString(), u"ERROR"_s);
    QCOMPARE(listener.call(interface, u"OpenPopup"_s).type(), QDBusMessage::ReplyMessage);
    // The method has run when its reply is back, and the state read after it still says open.
    QCOMPARE(listener.state().value(u"popupOpen"_s).toBool(), true);
    QVERIFY(delegate.popover()->isShown()); // open stays open
    QCOMPARE(listener.call(interface, u"TogglePopup"_s).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY(!delegate.popover()->isShown());
    QTRY_COMPARE(listener.state().value(u"popupOpen"_s).toBool(), false);

    // Signed out: nothing of the account is left in the state, and Refresh asks for nothing.
    f.store->signOut();
    QTRY_COMPARE(listener.state().value(u"signedIn"_s).toBool(), false);
    seen = listener.state();
    QCOMPARE(seen.value(u"name"_s).toString(), QString());
    QCOMPARE(seen.value(u"state"_s).toString(), QString());
    QTRY_COMPARE(f.store->pendingTasks(), 0);
    f.sim.clearLog();
    QCOMPARE(listener.call(interface, u"Refresh"_s).type(), QDBusMessage::ReplyMessage);
    // A request through the same client after it: one the refresh had sent would come first.
    const QString marker = u"marker_0123456789"_s;
    QVERIFY(!run(f.api->validateToken(marker)));
    QCOMPARE(f.sim.requests().size(), 1);
    QCOMPARE(f.sim.requests().constFirst().header("Authorization"), "Bearer " + marker.toLatin1());

    // Stopped (as the application quits), the delegate is no longer reached.
    instance.stop();
    QCOMPARE(listener.call(interface, u"OpenPopup"_s).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(listener.state().value(u"popupOpen"_s).toBool(), false);
    QVERIFY(!delegate.popover()->isShown());
}

// What status bars read after choosing a team that refuses the token: first loading, then the
// refusal, never the rows of the account shown before.
void SessionInterfaceTest::refusedTeamShowsNothingOfTheEarlierOne()
{
    ShellFixture f(true);
    const QString refusing = u"team_rrrrrrrrrrrrrrrrrrrrrrrr"_s;
    f.sim.addTeam(refusing, u"vault"_s, u"Vault"_s, {u"mfa"_s});
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    SessionInterface instance([&f]() -> DeploymentStore& { return *f.store; });
    QCOMPARE(instance.claim(), SessionInterface::Claim::Owned);
    Listener listener;
    delegate.applicationDidFinishLaunching();
    instance.start(delegate);
    QTRY_VERIFY_WITH_TIMEOUT(!f.store->deployments().isEmpty() && f.store->pendingTasks() == 0, 10'000);
    QTRY_VERIFY(!listener.state().value(u"name"_s).toString().isEmpty());
    QVERIFY(!listener.state().value(u"loading"_s).toBool());

    f.sim.setFault(simulator::ApiSimulator::Route::Deployments, simulator::ApiSimulator::Fault::hold().times(1));
    f.store->selectTeam(Team{refusing, u"vault"_s, u"Vault"_s});
    QTRY_COMPARE(f.sim.heldCount(), 1);
    QTRY_VERIFY(listener.state().value(u"loading"_s).toBool());
    QVariantMap seen = listener.state();
    QCOMPARE(seen.value(u"name"_s).toString(), QString());
    QCOMPARE(seen.value(u"state"_s).toString(), QString());
    QCOMPARE(seen.value(u"icon"_s).toString(), u"normal"_s);

    f.sim.releaseHeld();
    QTRY_COMPARE(f.store->pendingTasks(), 0);
    QTRY_VERIFY(!listener.state().value(u"loading"_s).toBool());
    seen = listener.state();
    QCOMPARE(seen.value(u"name"_s).toString(), QString());
    QVERIFY(!seen.value(u"error"_s).toString().isEmpty());
    QCOMPARE(seen.value(u"signedIn"_s).toBool(), true);
    instance.stop();
}

QTEST_MAIN(SessionInterfaceTest)
#include "tst_session_interface.moc"
