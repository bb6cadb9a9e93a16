// What a user's network and desktop do to a running application: the service going away, stalling,
// trickling, dropping, answering garbage; a Secret Service that hangs. Through the real client,
// store, delegate and popup against the simulator behind a relay.
#include "api/VercelAPI.h"
#include "components/Appearance.h"
#include "components/Theme.h"
#include "shell/AppDelegate.h"
#include "shell/Popover.h"
#include "simulator/ApiSimulator.h"
#include "storage/KeychainManager.h"
#include "storage/LibsecretBackend.h"
#include "storage/MemorySecretBackend.h"
#include "storage/MessageCenter.h"
#include "storage/SettingsManager.h"
#include "store/DeploymentStore.h"
#include "store/NotificationManager.h"
#include "support/Relay.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::Relay;

namespace {

constexpr auto token = "resilience-token";
// Short limits so a stall or a trickle runs into them within the test.
constexpr RequestTimeouts timeouts{std::chrono::milliseconds(700), std::chrono::milliseconds(1500)};
// The longest the event loop may stand still. Under the shortest request limit above, so that a
// GUI thread that waited out a request (or a keyring call, 25 s) fails; above what a loaded
// two-core machine running the sanitizer build shows between two turns (481 ms seen).
constexpr qint64 longestStallMs = 650;

// The longest the event loop went without turning while `during` ran.
qint64 longestStall(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worst = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = std::max(worst, now - last);
        last = now;
    });
    probe.start();
    if (!QTest::qWaitFor(done, timeoutMs)) {
        return -1;
    }
    return worst;
}

struct App
{
    explicit App(std::unique_ptr<SecretBackend> secrets, bool signedIn, RequestTimeouts limits = timeouts)
    {
        if (!sim.listen()) {
            qFatal("the simulator could not listen");
        }
        relay = std::make_unique<Relay>(sim.port());
        if (!relay->up()) {
            qFatal("the relay could not listen");
        }
        sim.addToken(QString::fromLatin1(token), ApiSimulator::TokenKind::Valid);
        sim.seedSample();
        if (signedIn) {
            secrets->add(QString(KeychainManager::tokenKey), QByteArray(token));
        }
        keychain = std::make_unique<KeychainManager>(std::move(secrets));
        api = std::make_unique<VercelAPI>(*keychain, u"http://127.0.0.1:%1"_s.arg(relay->port()), limits);
        store = std::make_unique<DeploymentStore>(*api, *keychain, notifications, settings, messages);
        store->setRefreshPeriodForTesting(std::chrono::milliseconds(400));
        appearance.setForcedScheme(Appearance::Scheme::Light);
        delegate = std::make_unique<AppDelegate>(
            AppDelegate::Collaborators{[this]() -> DeploymentStore& { return *store; }, settings, messages,
                                       notifications, appearance, theme},
            AppDelegate::Tray::Always);
        delegate->applicationDidFinishLaunching();
    }

    ~App()
    {
        relay->setTrickle(std::chrono::milliseconds(0));
        if (!relay->isListening()) {
            relay->up(relay->port());
        }
        sim.clearFaults();
        delegate.reset();
        if (!QTest::qWaitFor([this] { return store->pendingTasks() == 0; }, 20'000)) {
            qFatal("the store's background tasks did not finish");
        }
    }

    [[nodiscard]] QStringList uids() const
    {
        QStringList list;
        for (const Deployment& d : store->deployments()) {
            list << d.uid;
        }
        return list;
    }

    QTemporaryDir dir;
    ApiSimulator sim;
    std::unique_ptr<Relay> relay;
    MessageCenter messages;
    SettingsManager settings{std::make_unique<QSettings>(dir.filePath(u"prefs.conf"_s), QSettings::IniFormat),
                             messages};
    NotificationManager notifications{settings, std::nullopt};
    Appearance& appearance = Appearance::shared();
    Theme& theme = Theme::shared();
    std::unique_ptr<KeychainManager> keychain;
    std::unique_ptr<VercelAPI> api;
    std::unique_ptr<DeploymentStore> store;
    std::unique_ptr<AppDelegate> delegate;
};

using Inject = std::function<void(App&)>;

} // namespace

Q_DECLARE_METATYPE(Inject)

class ResilienceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listSurvivesAndRecovers_data();
    void listSurvivesAndRecovers();
    void stoppedSecretServiceAtStart_data();
    void stoppedSecretServiceAtStart();
    // Last: it ends the session's Secret Service.
    void hungSecretServiceWhileSigningIn();
};

void ResilienceTest::listSurvivesAndRecovers_data()
{
    QTest::addColumn<Inject>("inject");
    QTest::addColumn<Inject>("heal");
    // Empty: any message, as long as there is one (transport errors carry the platform's words).
    QTest::addColumn<QString>("message");

    const auto route = ApiSimulator::Route::Deployments;
    const Inject clear = [](App& a) { a.sim.clearFaults(); };
    QTest::newRow("server down") << Inject([](App& a) { a.relay->down(); })
                                 << Inject([](App& a) { QVERIFY(a.relay->up(a.relay->port())); }) << QString();
    QTest::newRow("stall without data") << Inject([route](App& a) { a.sim.setFault(route, ApiSimulator::Fault::stall()); })
                                        << clear << QString();
    QTest::newRow("slower than the total limit")
        << Inject([](App& a) { a.relay->setTrickle(std::chrono::milliseconds(40)); })
        << Inject([](App& a) { a.relay->setTrickle(std::chrono::milliseconds(0)); }) << QString();
    QTest::newRow("dropped connection") << Inject([route](App& a) { a.sim.setFault(route, ApiSimulator::Fault::drop()); })
                                        << clear << QString();
    QTest::newRow("500 with an HTML body")
        << Inject([route](App& a) {
               a.sim.setFault(route, ApiSimulator::Fault::respond(500, "<html><h1>Internal Server Error</h1></html>",
                                                                  "text/html"));
           })
        << clear << u"Vercel returned an error (500)"_s;
    QTest::newRow("429 with Retry-After")
        << Inject([route](App& a) {
               a.sim.setFault(route, ApiSimulator::Fault::respond(
                                         429, R"({"error":{"code":"rate_limited","message":"Too many requests - try again in 1 seconds (more than 100, code: \"api-deployments\").","limit":{"remaining":0,"reset":1,"resetMs":1000,"total":100}}})")
                                         .withHeader("Retry-After", "1"));
           })
        << clear << u"Vercel returned an error (429): Too many requests - try again in 1 seconds"_s;
    QTest::newRow("malformed page")
        << Inject([route](App& a) {
               a.sim.setFault(route, ApiSimulator::Fault::respond(200, R"({"deployments":[{"uid":1}]})"));
           })
        << clear << u"Failed to decode response: "_s;
}

void ResilienceTest::listSurvivesAndRecovers()
{
    QFETCH(Inject, inject);
    QFETCH(Inject, heal);
    QFETCH(QString, message);

    App app(std::make_unique<MemorySecretBackend>(), true);
    QTRY_VERIFY_WITH_TIMEOUT(!app.store->deployments().isEmpty() && app.store->refreshTimer() != nullptr, 10'000);
    const QStringList before = app.uids();

    inject(app);
    // The fault shows as the store's message within a tick and the request limits, and the event
    // loop never stops turning meanwhile.
    const qint64 stall = longestStall([&] { return app.store->error().has_value(); }, 10'000);
    QVERIFY2(stall >= 0, "the fault never showed as an error");
    QVERIFY2(stall < longestStallMs, qPrintable(u"the event loop stood still for %1 ms"_s.arg(stall)));
    if (!message.isEmpty()) {
        QVERIFY2(app.store->error()->startsWith(message), qPrintable(*app.store->error()));
    }
    QVERIFY(!app.store->error()->isEmpty());
    QCOMPARE(app.uids(), before);
    QVERIFY(app.store->isAuthenticated());

    // The popup opens at once over the kept list.
    QSignalSpy presented(app.delegate->popover(), &Popover::presented);
    QElapsedTimer opening;
    opening.start();
    app.delegate->togglePopover();
    QVERIFY(presented.wait(5'000));
    qInfo() << "popup presented in" << opening.elapsed() << "ms with the fault active";
    QCOMPARE(app.uids(), before);

    // The first tick after the fault ends recovers without the user doing anything.
    heal(app);
    QTRY_VERIFY_WITH_TIMEOUT(!app.store->error().has_value(), 10'000);
    QCOMPARE(app.uids(), before);
}

void ResilienceTest::stoppedSecretServiceAtStart_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("page");
    QTest::newRow("a token stored") << true << u"mainView"_s;
    QTest::newRow("no token stored") << false << u"loginView"_s;
}

// A Secret Service that does not answer at start is waited for; the sign-in page comes only once
// it said there is no token.
void ResilienceTest::stoppedSecretServiceAtStart()
{
    QFETCH(bool, stored);
    QFETCH(QString, page);
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(u"org.freedesktop.secrets"_s)) {
        QSKIP("needs a session with a Secret Service");
    }
    const uint daemon = bus.interface()->servicePid(u"org.freedesktop.secrets"_s);
    QVERIFY(daemon > 0);
    LibsecretBackend keyring;
    const QString account(KeychainManager::tokenKey);
    QVERIFY(keyring.remove(account));
    auto forget = qScopeGuard([&] { keyring.remove(account); });
    if (stored) {
        QVERIFY(keyring.add(account, QByteArray(token)));
    }

    QVERIFY(::kill(pid_t(daemon), SIGSTOP) == 0);
    App app(std::make_unique<LibsecretBackend>(), false);
    // Before the application goes: its read of the token must end.
    auto resume = qScopeGuard([daemon] { ::kill(pid_t(daemon), SIGCONT); });
    QSignalSpy presented(app.delegate->popover(), &Popover::presented);
    app.delegate->togglePopover();
    QVERIFY(presented.wait(5'000));
    QQuickItem* root = app.delegate->popover()->view()->rootObject();
    QVERIFY(root);
    const auto shows = [root](const QString& name) {
        auto* item = root->findChild<QQuickItem*>(name);
        return item != nullptr && item->isVisible();
    };

    // However long the daemon stays silent, the popup says what it waits for and offers no sign-in.
    for (int i = 0; i < 10; ++i) {
        QTest::qWait(100);
        QVERIFY(app.store->isWaitingForKeychain());
        QVERIFY(shows(u"keychainWaitView"_s));
        QVERIFY(!shows(u"loginView"_s));
        QVERIFY(!shows(u"mainView"_s));
    }

    QVERIFY(::kill(pid_t(daemon), SIGCONT) == 0);
    resume.dismiss();
    QTRY_VERIFY_WITH_TIMEOUT(!app.store->isWaitingForKeychain(), 10'000);
    QCOMPARE(app.store->isAuthenticated(), stored);
    QTRY_VERIFY_WITH_TIMEOUT(shows(page), 5'000);
    QVERIFY(!shows(u"keychainWaitView"_s));
    QTRY_VERIFY_WITH_TIMEOUT(app.store->pendingTasks() == 0, 10'000);
}

void ResilienceTest::hungSecretServiceWhileSigningIn()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()->isServiceRegistered(u"org.freedesktop.secrets"_s)) {
        QSKIP("needs a session with a Secret Service");
    }
    const uint daemon = bus.interface()->servicePid(u"org.freedesktop.secrets"_s);
    QVERIFY(daemon > 0);

    // The service answers at once here: the short request limits of the other runs would only make
    // a loaded machine's slow answer the failure.
    App app(std::make_unique<LibsecretBackend>(), false,
            RequestTimeouts{std::chrono::milliseconds(20'000), std::chrono::milliseconds(60'000)});
    QVERIFY(!app.store->isAuthenticated());

    QVERIFY(::kill(pid_t(daemon), SIGSTOP) == 0);
    auto resume = qScopeGuard([daemon] { ::kill(pid_t(daemon), SIGCONT); });

    bool finished = false;
    bool accepted = false;
    auto signIn = [&]() -> QCoro::Task<> {
        accepted = co_await app.store->signIn(QString::fromLatin1(token));
        finished = true;
    };
    QCoro::Task<> task = signIn();
    QSignalSpy presented(app.delegate->popover(), &Popover::presented);
    app.delegate->togglePopover();
    QVERIFY(presented.wait(5'000));

    // A daemon that stops answering holds its calls for its D-Bus timeouts; meanwhile the
    // interface keeps turning.
    const qint64 hung = longestStall([&] { return false; }, 4'000);
    QVERIFY2(hung < 0 || hung < longestStallMs, qPrintable(u"the event loop stood still for %1 ms"_s.arg(hung)));
    QVERIFY(app.delegate->popover()->isShown());

    // Then it dies: the write fails, and the sign-in still ends signed in, for this run.
    QVERIFY(::kill(pid_t(daemon), SIGKILL) == 0);
    resume.dismiss();
    const qint64 stall = longestStall([&] { return finished; }, 60'000);
    QVERIFY2(stall >= 0, "the sign-in never finished");
    QVERIFY2(stall < longestStallMs, qPrintable(u"the event loop stood still for %1 ms"_s.arg(stall)));
    QVERIFY2(accepted, qPrintable(app.store->error().value_or(u"no error"_s)));
    QVERIFY(app.store->isAuthenticated());
    // Signed in for this run: the token is held in memory and requests carry it.
    QCOMPARE(app.keychain->cachedToken(), std::optional<QString>(QString::fromLatin1(token)));
    QTRY_VERIFY_WITH_TIMEOUT(!app.store->deployments().isEmpty(), 10'000);
    QCOMPARE(app.sim.requests().constLast().header("Authorization"), QByteArray("Bearer ") + token);
}

QTEST_MAIN(ResilienceTest)
#include "tst_resilience.moc"
