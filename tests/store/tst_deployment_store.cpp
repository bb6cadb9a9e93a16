#include "StoreFixture.h"
#include "store/DeploymentActions.h"

#include <QJsonArray>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::run;
using quorvane::testing::StoreFixture;
using Fault = ApiSimulator::Fault;
using Route = ApiSimulator::Route;


// The reason the sign-in page gives after the service refused the token, as the user reads it.
const QString expiredReason = u"Your access token expired or was revoked. Create a new token to sign back in."_s;

namespace {

const QString token = u"tok_valid_0123456789"_s;
const QString otherToken = u"tok_other_0123456789"_s;
const QString scopedToken = u"tok_scoped_0123456789"_s;
const QString teamA = u"team_aaaaaaaaaaaaaaaaaaaaaaaa"_s;
const QString teamB = u"team_bbbbbbbbbbbbbbbbbbbbbbbb"_s;
const QString blog = u"prj_blog000000000000000000000000"_s;
const QString web = u"prj_web0000000000000000000000000"_s;
const QString api = u"prj_api0000000000000000000000000"_s;
const QString lab = u"prj_lab0000000000000000000000000"_s;
constexpr qint64 minute = 60'000;

// A user with two teams; the personal account has one project with three deployments.
void seedAccount(ApiSimulator& sim)
{
    sim.setNow(1'760'000'000'000);
    sim.addToken(token, ApiSimulator::TokenKind::Valid);
    sim.addToken(otherToken, ApiSimulator::TokenKind::Valid);
    sim.addToken(scopedToken, ApiSimulator::TokenKind::Scoped, teamA);
    sim.setUser(u"usr0000000000000000000001"_s, u"ada@example.com"_s, u"Ada"_s, u"ada"_s);
    sim.addTeam(teamA, u"acme"_s, u"Acme"_s);
    sim.addTeam(teamB, u"labs"_s);
    sim.addProject({}, blog, u"blog"_s);
    sim.addProject(teamA, web, u"web"_s);
    sim.addProject(teamA, api, u"api"_s);
    sim.addProject(teamB, lab, u"lab"_s);
    for (int i = 0; i < 3; ++i) {
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = blog;
        spec.created = sim.now() - (3 - i) * minute;
        sim.addDeployment(spec);
    }
    ApiSimulator::DeploymentSpec team;
    team.account = teamA;
    team.projectId = web;
    team.created = sim.now() - minute;
    sim.addDeployment(team);
    team.projectId = api;
    sim.addDeployment(team);
    team.account = teamB;
    team.projectId = lab;
    sim.addDeployment(team);
}

QStringList uidsOf(const QList<Deployment>& deployments)
{
    QStringList uids;
    for (const Deployment& d : deployments) {
        uids << d.uid;
    }
    return uids;
}

QStringList idsOf(const QList<Project>& projects)
{
    QStringList ids;
    for (const Project& p : projects) {
        ids << p.id;
    }
    return ids;
}

} // namespace

class TestDeploymentStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;

    // Ready deployments of the personal project, a minute apart, all older than the seeded ones.
    void addOlder(int count)
    {
        const qint64 now = f->sim.now();
        f->sim.setNow(now - 4 * minute);
        f->sim.seedBulk({}, blog, count);
        f->sim.setNow(now);
    }

    DeploymentStore& signedIn(const std::optional<QString>& teamId = std::nullopt)
    {
        DeploymentStore& store = f->startStore(token, teamId);
        if (!f->settle() || !store.isAuthenticated() || store.isLoading()) {
            qFatal("the store did not finish its initial load");
        }
        return store;
    }

    // The state a store has before anything happened, but for the reason of a forced sign-out.
    static void verifyReset(const DeploymentStore& store)
    {
        QVERIFY(!store.isAuthenticated());
        QCOMPARE(store.currentUser(), std::nullopt);
        QVERIFY(!store.isScopedToken());
        QVERIFY(store.teams().isEmpty());
        QCOMPARE(store.selectedTeam(), std::nullopt);
        QVERIFY(store.projects().isEmpty());
        QCOMPARE(store.selectedProject(), std::nullopt);
        QVERIFY(store.deployments().isEmpty());
        QCOMPARE(store.nextPage(), std::nullopt);
        QVERIFY(!store.loadMoreFailed());
        QVERIFY(!store.hasOlderPages());
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(store.currentProductionDeploymentIds().isEmpty());
        QVERIFY(store.previousDeploymentStates().isEmpty());
        QCOMPARE(store.refreshTimer(), nullptr);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<StoreFixture>();
        seedAccount(f->sim);
    }

    void cleanup() { f.reset(); }

    // ---- the whole life of a session ----

    void wholeLifeCycle()
    {
        f->settings->setNotifyOnSuccess(true);
        DeploymentStore& store = f->startStore(std::nullopt);
        QVERIFY(f->settle());
        QVERIFY(!store.isAuthenticated());
        QTRY_VERIFY(f->notifications->isAuthorized());

        QVERIFY(run(store.signIn(token)));
        QCOMPARE(store.deployments().size(), 3);

        store.selectTeam(store.teams().at(0));
        QVERIFY(f->settle());
        QCOMPARE(store.projects().size(), 2);
        const Project webProject = store.projects().at(idsOf(store.projects()).indexOf(web));

        // A build on its way, over a long history of the project.
        const qint64 now = f->sim.now();
        f->sim.setNow(now - 10 * minute);
        f->sim.seedBulk(teamA, web, 30);
        f->sim.setNow(now);
        ApiSimulator::DeploymentSpec spec;
        spec.account = teamA;
        spec.projectId = web;
        spec.created = now + 1;
        spec.lifecycle = ApiSimulator::Lifecycle{5'000, 20'000, u"READY"_s};
        const QString building = f->sim.addDeployment(spec);

        store.selectProject(webProject);
        QVERIFY(f->settle());
        QCOMPARE(store.deployments().at(0).uid, building);
        QCOMPARE(store.deployments().at(0).state, DeploymentState::Queued);
        QTRY_COMPARE(f->broadcasts.last(), MenuBarIconState::Building);
        run(store.loadMore());
        QCOMPARE(store.deployments().size(), 32);
        QCOMPARE(store.nextPage(), std::nullopt);

        f->sim.advance(10'000);
        store.fireRefreshTimer();
        QVERIFY(f->settle());
        QCOMPARE(store.deployments().at(0).state, DeploymentState::Building);
        f->sim.advance(20'000);
        store.fireRefreshTimer();
        QVERIFY(f->settle());
        QCOMPARE(store.deployments().at(0).state, DeploymentState::Ready);
        QCOMPARE(store.deployments().size(), 32);
        QTRY_COMPARE(f->broadcasts.last(), MenuBarIconState::Normal);
        f->flushNotifications();
        QCOMPARE(f->recorder.notifications().size(), 1);
        QCOMPARE(f->recorder.notifications().at(0).summary, u"Deployment Ready"_s);

        // Redeploy it, then cancel the new one from its own page.
        int backs = 0;
        DeploymentActions redeploy(store, store.deployments().at(0), [&] { ++backs; });
        redeploy.redeploy();
        QTRY_COMPARE(backs, 1);
        const Deployment fresh = store.deployments().at(0);
        QVERIFY(fresh.uid != building);
        QCOMPARE(fresh.state, DeploymentState::Queued);
        QTRY_COMPARE(f->broadcasts.last(), MenuBarIconState::Building);
        DeploymentActions cancel(store, fresh, [&] { ++backs; });
        cancel.cancel();
        QTRY_COMPARE(backs, 2);
        QCOMPARE(store.deployments().at(0).state, DeploymentState::Canceled);
        QTRY_COMPARE(f->broadcasts.last(), MenuBarIconState::Normal);

        // Forced out, back in, then out by choice.
        f->sim.setTokenKind(token, ApiSimulator::TokenKind::Revoked);
        store.fireRefreshTimer();
        QVERIFY(f->settle());
        verifyReset(store);
        QCOMPARE(store.signedOutReason(), expiredReason);

        QVERIFY(run(store.signIn(otherToken)));
        QCOMPARE(store.signedOutReason(), std::nullopt);
        QCOMPARE(store.selectedTeam(), std::nullopt);
        QCOMPARE(store.deployments().size(), 3);
        store.signOut();
        verifyReset(store);
        QCOMPARE(store.signedOutReason(), std::nullopt);
        QTRY_VERIFY(!f->secrets->has(QString(KeychainManager::tokenKey)));
        f->flushNotifications();
        QCOMPARE(f->recorder.notifications().size(), 1);
    }

    // What a view binds to: null for a missing record, empty for a missing text, and the
    // records' own fields, re-evaluated on the change signals.
    void qmlReadsTheState()
    {
        DeploymentStore& store = signedIn();
        QQmlEngine engine;
        engine.rootContext()->setContextProperty(u"store"_s, &store);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            QtObject {
                property string email: store.currentUser ? store.currentUser.email : "none"
                property string team: store.selectedTeam === null ? "personal" : store.selectedTeam.slug
                property int teams: store.teams.length
                property string firstTeam: store.teams.length > 0 ? store.teams[0].name : ""
                property int deployments: store.deployments.length
                property string newest: store.deployments.length > 0 ? store.deployments[0].state : ""
                property bool hasOlder: store.nextPage !== null
                property string error: store.error
                property string reason: store.signedOutReason
            })",
                          QUrl());
        std::unique_ptr<QObject> view(component.create());
        QVERIFY2(view, qPrintable(component.errorString()));
        QCOMPARE(view->property("email").toString(), u"ada@example.com"_s);
        QCOMPARE(view->property("team").toString(), u"personal"_s);
        QCOMPARE(view->property("teams").toInt(), 2);
        QCOMPARE(view->property("firstTeam").toString(), u"Acme"_s);
        QCOMPARE(view->property("deployments").toInt(), 3);
        QCOMPARE(view->property("newest").toString(), u"READY"_s);
        QCOMPARE(view->property("hasOlder").toBool(), false);
        QCOMPARE(view->property("error").toString(), QString());

        store.selectTeam(store.teams().at(1));
        QVERIFY(f->settle());
        QCOMPARE(view->property("team").toString(), u"labs"_s);
        QCOMPARE(view->property("deployments").toInt(), 1);

        f->sim.setRevokedAnswer(401);
        f->sim.setTokenKind(token, ApiSimulator::TokenKind::Revoked);
        run(store.refresh());
        QCOMPARE(view->property("email").toString(), u"none"_s);
        QCOMPARE(view->property("teams").toInt(), 0);
        QCOMPARE(view->property("reason").toString(), expiredReason);
    }

    // ---- start-up ----

    void startWithoutTokenAsksNothing()
    {
        DeploymentStore& store = f->startStore(std::nullopt);
        QVERIFY(f->settle());
        QVERIFY(!store.isAuthenticated());
        QVERIFY(!store.isLoading());
        QCOMPARE(store.refreshTimer(), nullptr);
        QVERIFY(f->sim.requests().isEmpty());
    }

    void startWithTokenLoadsAccountThenRefreshes()
    {
        DeploymentStore& store = signedIn();
        QCOMPARE(f->targets(),
                 QStringList({u"GET /v2/user"_s, u"GET /v2/teams"_s, u"GET /v9/projects?limit=20"_s,
                              u"GET /v6/deployments?limit=20"_s}));
        QVERIFY(store.currentUser());
        QCOMPARE(store.currentUser()->email, u"ada@example.com"_s);
        QVERIFY(!store.isScopedToken());
        QCOMPARE(store.teams().size(), 2);
        QCOMPARE(store.teams().at(0).id, teamA);
        QCOMPARE(store.selectedTeam(), std::nullopt);
        QCOMPARE(idsOf(store.projects()), QStringList{blog});
        QCOMPARE(store.deployments().size(), 3);
        QVERIFY(store.deployments().at(0).created > store.deployments().at(2).created);
        QCOMPARE(store.error(), std::nullopt);

        // The first tick comes one period after the load, not at once.
        const QTimer* timer = store.refreshTimer();
        QVERIFY(timer);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->intervalAsDuration(), std::chrono::milliseconds(10'000));
        QVERIFY(timer->remainingTime() > 9'000);
    }

    void startWithScopedToken()
    {
        DeploymentStore& store = f->startStore(scopedToken);
        QVERIFY(f->settle());
        QVERIFY(store.isAuthenticated());
        QVERIFY(store.isScopedToken());
        QCOMPARE(store.currentUser(), std::nullopt);
        QVERIFY(store.teams().isEmpty());
        // No team request; the token's team answers for projects and deployments.
        QCOMPARE(f->targets(), QStringList({u"GET /v2/user"_s, u"GET /v9/projects?limit=20"_s,
                                                            u"GET /v6/deployments?limit=20"_s}));
        QCOMPARE(idsOf(store.projects()).size(), 2);
        QCOMPARE(store.deployments().size(), 2);
        QVERIFY(store.refreshTimer());
    }

    void storedTeamIdIsRestored()
    {
        DeploymentStore& store = signedIn(teamA);
        QVERIFY(store.selectedTeam());
        QCOMPARE(store.selectedTeam()->id, teamA);
        QCOMPARE(store.projects().size(), 2);
        QVERIFY(f->targets().last().endsWith(u"&teamId="_s + teamA));
    }

    void storedTeamIdMatchingNoTeamStaysStored()
    {
        const QString gone = u"team_gone0000000000000000000"_s;
        DeploymentStore& store = signedIn(gone);
        QCOMPARE(store.selectedTeam(), std::nullopt);
        QCOMPARE(f->keychain->cachedTeamId(), gone);
        for (const QString& target : f->targets()) {
            if (target.startsWith(u"GET /v9/"_s) || target.startsWith(u"GET /v6/"_s)) {
                QVERIFY2(target.endsWith(u"teamId="_s + gone), qPrintable(target));
            }
        }
        // The service refuses a team the user is not in; that is an error, not a sign-out.
        QVERIFY(store.isAuthenticated());
        QVERIFY(store.error());
    }

    void failedInitialLoadIsRetriedByTheTimer()
    {
        // Lasting: Qt sends a GET once more when the connection drops before any answer.
        f->sim.setFault(Route::User, Fault::drop());
        DeploymentStore& store = f->startStore(token);
        QVERIFY(f->settle());
        QVERIFY(store.isAuthenticated());
        QVERIFY(!store.isLoading());
        QVERIFY(store.error());
        QCOMPARE(store.currentUser(), std::nullopt);
        QVERIFY(!store.isScopedToken());
        QVERIFY(store.refreshTimer());
        f->sim.clearFaults();

        // A retry that is still loading is not started again by the next tick.
        f->sim.setFault(Route::User, Fault::hold().times(1));
        f->sim.clearLog();
        store.fireRefreshTimer();
        QTRY_COMPARE(f->sim.heldCount(), 1);
        QVERIFY(store.isLoading());
        store.fireRefreshTimer();
        f->sim.releaseHeld();
        QVERIFY(f->settle());
        QCOMPARE(f->targets().count(u"GET /v2/user"_s), 1);
        QVERIFY(store.currentUser());
        QCOMPARE(store.deployments().size(), 3);
        QCOMPARE(store.error(), std::nullopt);
    }

    void tickRequestsTheSameFirstPage()
    {
        DeploymentStore& store = f->startStore(token);
        store.setRefreshPeriodForTesting(std::chrono::milliseconds(100));
        QVERIFY(f->settle());
        store.selectTeam(store.teams().at(0));
        QVERIFY(f->settle());
        store.selectProject(store.projects().at(1));
        QVERIFY(f->settle());
        const QString firstPage = f->targets().last();
        QVERIFY(firstPage.contains(u"projectId="_s + store.projects().at(1).id));
        // Team and project changes do not restart the period; only an initial load does.
        QVERIFY(store.refreshTimer());

        f->sim.clearLog();
        QTRY_VERIFY(f->sim.requests().size() >= 2);
        QVERIFY(f->settle());
        for (const QString& target : f->targets()) {
            QCOMPARE(target, firstPage);
        }
    }

    // ---- sign-in and sign-out ----

    void signInStoresTokenAndLoads_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<bool>("keyringRefuses");
        QTest::addColumn<bool>("scoped");

        QTest::newRow("full token") << token << false << false;
        QTest::newRow("scoped token") << scopedToken << false << true;
        // Signed in for this run only: requests still carry the token.
        QTest::newRow("keyring refuses the write") << token << true << false;
    }

    void signInStoresTokenAndLoads()
    {
        QFETCH(QString, pasted);
        QFETCH(bool, keyringRefuses);
        QFETCH(bool, scoped);
        DeploymentStore& store = f->startStore(std::nullopt);
        QVERIFY(f->settle());
        f->secrets->addsFail = keyringRefuses;

        QSignalSpy authenticated(&store, &DeploymentStore::isAuthenticatedChanged);
        QVERIFY(run(store.signIn(pasted)));
        QVERIFY(store.isAuthenticated());
        QVERIFY(!store.isLoading());
        QCOMPARE(store.isScopedToken(), scoped);
        QCOMPARE(store.currentUser().has_value(), !scoped);
        QCOMPARE(store.signedOutReason(), std::nullopt);
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(!store.deployments().isEmpty());
        QVERIFY(store.refreshTimer());
        QCOMPARE(f->secrets->has(QString(KeychainManager::tokenKey)), !keyringRefuses);
        QCOMPARE(authenticated.size(), 1);
        for (const auto& request : f->sim.requests()) {
            QCOMPARE(request.header("Authorization"), "Bearer " + pasted.toUtf8());
        }
    }

    void refusedSignInStoresNothing_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("message");

        QTest::newRow("401") << 401 << APIError::invalidToken().errorDescription();
        QTest::newRow("403 envelope") << 403 << APIError::invalidToken().errorDescription();
    }

    void refusedSignInStoresNothing()
    {
        QFETCH(int, refusal);
        QFETCH(QString, message);
        f->sim.setRevokedAnswer(refusal);
        DeploymentStore& store = signedIn();
        f->sim.setTokenKind(token, ApiSimulator::TokenKind::Revoked);
        run(store.refresh());
        QCOMPARE(store.signedOutReason(), expiredReason);

        // The earlier reason stays while a rejected token is reported as an error only.
        QVERIFY(!run(store.signIn(u"tok_unknown_000000"_s)));
        QVERIFY(!store.isAuthenticated());
        QVERIFY(!store.isLoading());
        QCOMPARE(store.error(), message);
        QCOMPARE(store.signedOutReason(), expiredReason);
        // The forced sign-out removes the old item in the background; once that is done, nothing
        // may be left, so the rejected token was never written.
        QTRY_VERIFY(!f->secrets->has(QString(KeychainManager::tokenKey)));
        QCOMPARE(store.refreshTimer(), nullptr);
    }

    void refusedTokenWhileSignedInResetsEverything_data()
    {
        QTest::addColumn<int>("refusal");
        QTest::newRow("401") << 401;
        QTest::newRow("403 with invalidToken") << 403;
    }

    void refusedTokenWhileSignedInResetsEverything()
    {
        QFETCH(int, refusal);
        f->sim.setRevokedAnswer(refusal);
        DeploymentStore& store = signedIn(teamA);
        run(store.loadDeployments());
        QVERIFY(!store.deployments().isEmpty());
        QVERIFY(f->secrets->has(QString(KeychainManager::teamIdKey)));

        f->sim.setTokenKind(token, ApiSimulator::TokenKind::Revoked);
        run(store.refresh());
        verifyReset(store);
        QCOMPARE(store.signedOutReason(), expiredReason);
        // The items go on the token store's worker; the cache forgot them at once.
        QCOMPARE(f->keychain->cachedToken(), std::nullopt);
        QTRY_VERIFY(!f->secrets->has(QString(KeychainManager::tokenKey)));
        QTRY_VERIFY(!f->secrets->has(QString(KeychainManager::teamIdKey)));
        QTRY_VERIFY(!f->broadcasts.isEmpty() && f->broadcasts.last() == MenuBarIconState::Normal);
    }

    void signOutDiscardsAnswerInFlight()
    {
        DeploymentStore& store = signedIn();
        f->sim.setFault(Route::Deployments, Fault::hold().times(1));
        QCoro::Task<> pending = store.refresh();
        QTRY_COMPARE(f->sim.heldCount(), 1);

        store.signOut();
        f->sim.releaseHeld();
        run(std::move(pending));
        QVERIFY(store.deployments().isEmpty());
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.signedOutReason(), std::nullopt);
        verifyReset(store);
    }

    // Signing out and back in within one request's lifetime: the old answer belongs to the old
    // session even though team and project are the same.
    void answerOfEarlierSessionIsDiscarded()
    {
        DeploymentStore& store = signedIn();
        const QString dropped = store.deployments().at(0).uid;
        f->sim.setFault(Route::Deployments, Fault::hold().times(1));
        QCoro::Task<> pending = store.refresh();
        QTRY_COMPARE(f->sim.heldCount(), 1);

        f->sim.removeDeployment(dropped);
        store.signOut();
        QVERIFY(run(store.signIn(otherToken)));
        QCOMPARE(store.deployments().size(), 2);
        f->sim.releaseHeld();
        run(std::move(pending));
        QVERIFY(!uidsOf(store.deployments()).contains(dropped));
        QVERIFY(store.isAuthenticated());
    }

    void refusalOfEarlierSessionDoesNotSignOut()
    {
        DeploymentStore& store = signedIn();
        // The refusal is decided when the request arrives and held back until the new session runs.
        f->sim.setTokenKind(token, ApiSimulator::TokenKind::Revoked);
        f->sim.setFault(Route::Deployments, Fault::hold().ignoringAuth().times(1));
        QCoro::Task<> pending = store.refresh();
        QTRY_COMPARE(f->sim.heldCount(), 1);
        store.signOut();
        QVERIFY(run(store.signIn(otherToken)));
        f->sim.releaseHeld();
        run(std::move(pending));
        QVERIFY(store.isAuthenticated());
        QCOMPARE(store.signedOutReason(), std::nullopt);
    }

    void startUpReadLosesToSignIn()
    {
        // The stored token belongs to someone else; the pasted one wins even if the slow read
        // answers after the sign-in began.
        f->sim.addToken(u"tok_stale_0000000000"_s, ApiSimulator::TokenKind::Revoked);
        DeploymentStore& store = f->startStore(u"tok_stale_0000000000"_s);
        QVERIFY(run(store.signIn(token)));
        QVERIFY(f->settle());
        QVERIFY(store.isAuthenticated());
        QCOMPARE(store.signedOutReason(), std::nullopt);
        for (const auto& request : f->sim.requests()) {
            QCOMPARE(request.header("Authorization"), "Bearer " + token.toUtf8());
        }
    }

    void otherFailureKeepsData()
    {
        DeploymentStore& store = signedIn();
        const QList<Deployment> before = store.deployments();
        f->sim.setFault(
            Route::Deployments,
            Fault::respond(500, R"({"error":{"code":"internal","message":"Service hiccup"}})").times(1));
        run(store.refresh());
        QCOMPARE(store.error(), APIError::httpError(500, u"Service hiccup"_s).errorDescription());
        QCOMPARE(store.deployments(), before);
        QVERIFY(store.isAuthenticated());
        QVERIFY(store.refreshTimer());

        run(store.refresh());
        QCOMPARE(store.error(), std::nullopt);
    }

    // Whatever the service answers, a refresh either applies a page or reports why not, and
    // the session survives it; a state the store does not know reads as queued.
    void oddAnswersKeepTheList_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("valid"); // a page to show, odd as it is

        const QByteArray json = "application/json; charset=utf-8";
        QTest::newRow("not json") << 200 << QByteArray("<html>hello</html>") << QByteArray("text/html")
                                  << false;
        QTest::newRow("empty body") << 200 << QByteArray() << json << false;
        QTest::newRow("no list") << 200 << QByteArray("{\"pagination\":{\"count\":0}}") << json << false;
        QTest::newRow("list of numbers") << 200 << QByteArray("{\"deployments\":[1,2,3]}") << json << false;
        QTest::newRow("unknown state")
            << 200
            << QByteArray("{\"deployments\":[{\"uid\":\"dpl_x\",\"name\":\"x\",\"url\":\"x.app\","
                          "\"created\":1,\"state\":\"EXPLODED\"}]}")
            << json << true;
        QTest::newRow("cursor as text")
            << 200 << QByteArray("{\"deployments\":[],\"pagination\":{\"count\":0,\"next\":\"soon\"}}")
            << json << false;
        QTest::newRow("truncated") << 200 << QByteArray("{\"deployments\":[{\"uid\":\"dpl_") << json << false;
        QTest::newRow("gateway page")
            << 502 << QByteArray("<html>Bad gateway</html>") << QByteArray("text/html") << false;
        QTest::newRow("envelope without message") << 500 << QByteArray("{\"error\":{}}") << json << false;
        QTest::newRow("huge nesting") << 200 << QByteArray(100000, '[') << json << false;
    }

    void oddAnswersKeepTheList()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, valid);
        DeploymentStore& store = signedIn();
        const QList<Deployment> before = store.deployments();
        f->sim.setFault(Route::Deployments, Fault::respond(status, body, contentType).times(1));
        run(store.refresh());
        if (valid) {
            QCOMPARE(store.error(), std::nullopt);
            QCOMPARE(store.deployments().size(), 1);
        } else {
            QVERIFY(store.error());
            QVERIFY(!store.error()->isEmpty());
            QCOMPARE(store.deployments(), before);
        }
        QVERIFY(store.isAuthenticated());
        QVERIFY(store.refreshTimer());

        run(store.refresh());
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.deployments(), before);
    }

    // Duplicated uids and an unordered page are the service's to answer for; the store shows
    // them as they came and keeps one production id per project.
    void duplicatesOnTheFirstPageAreShownAsSent()
    {
        DeploymentStore& store = signedIn();
        f->sim.setFault(Route::Deployments, Fault::mutateJson([](QJsonObject& body) {
                                                QJsonArray list = body[u"deployments"_s].toArray();
                                                list.append(list.at(0));
                                                body[u"deployments"_s] = list;
                                            }).times(1));
        run(store.refresh());
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.deployments().size(), 4);
        QCOMPARE(store.deployments().at(3).uid, store.deployments().at(0).uid);
        QCOMPARE(store.previousDeploymentStates().size(), 3);
    }

    // A request that never answers holds up nothing else: the next tick's request is applied.
    void stalledRequestBlocksNothing()
    {
        f.reset();
        f = std::make_unique<StoreFixture>(
            RequestTimeouts{std::chrono::milliseconds(1'500), std::chrono::milliseconds(3'000)});
        seedAccount(f->sim);
        DeploymentStore& store = signedIn();
        f->sim.setFault(Route::Deployments, Fault::stall().times(1));
        const qsizetype asked = f->sim.requests().size();
        store.fireRefreshTimer();
        QTRY_VERIFY(f->sim.requests().size() > asked);

        ApiSimulator::DeploymentSpec spec;
        spec.projectId = blog;
        spec.created = f->sim.now();
        const QString fresh = f->sim.addDeployment(spec);
        store.fireRefreshTimer();
        QTRY_COMPARE(store.deployments().at(0).uid, fresh);
        QCOMPARE(store.error(), std::nullopt);
        // The stalled one times out later; a later answer already shows the account, so neither
        // the list nor the error line changes.
        QVERIFY(f->settle());
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.deployments().at(0).uid, fresh);
    }

    // ---- teams and projects ----

    void selectTeamStoresIdBeforeReloading()
    {
        DeploymentStore& store = signedIn();
        f->sim.clearLog();
        store.selectTeam(store.teams().at(0));
        QCOMPARE(store.selectedTeam()->id, teamA);
        QVERIFY(f->settle());
        QVERIFY(f->secrets->has(QString(KeychainManager::teamIdKey)));
        QCOMPARE(f->targets(),
                 QStringList({u"GET /v9/projects?limit=20&teamId="_s + teamA,
                              u"GET /v6/deployments?limit=20&teamId="_s + teamA}));
        QCOMPARE(store.projects().size(), 2);
        QCOMPARE(store.deployments().size(), 2);

        store.selectProject(store.projects().at(0));
        QVERIFY(f->settle());
        QCOMPARE(store.deployments().size(), 1);

        // The personal account: the stored id goes, and the next requests carry none.
        f->sim.clearLog();
        store.selectTeam(std::nullopt);
        QCOMPARE(store.selectedProject(), std::nullopt);
        QVERIFY(f->settle());
        QVERIFY(!f->secrets->has(QString(KeychainManager::teamIdKey)));
        QCOMPARE(f->targets(),
                 QStringList({u"GET /v9/projects?limit=20"_s, u"GET /v6/deployments?limit=20"_s}));
        QCOMPARE(idsOf(store.projects()), QStringList{blog});
        QCOMPARE(store.deployments().size(), 3);
    }

    void projectListOfEarlierTeamIsDropped()
    {
        DeploymentStore& store = signedIn();
        f->sim.setFault(Route::Projects, Fault::hold().times(1));
        store.selectTeam(store.teams().at(0));
        QTRY_COMPARE(f->sim.heldCount(), 1);
        store.selectTeam(store.teams().at(1));
        QTRY_COMPARE(idsOf(store.projects()), QStringList{lab});
        f->sim.releaseHeld();
        QVERIFY(f->settle());
        QCOMPARE(idsOf(store.projects()), QStringList{lab});
        QCOMPARE(store.selectedTeam()->id, teamB);
        QCOMPARE(store.deployments().size(), 1);
        QCOMPARE(store.deployments().at(0).name, u"lab"_s);
    }

    void deploymentsOfEarlierProjectAreDropped()
    {
        DeploymentStore& store = signedIn(teamA);
        f->sim.setFault(Route::Deployments, Fault::hold().times(1));
        store.selectProject(store.projects().at(0));
        QTRY_COMPARE(f->sim.heldCount(), 1);
        const Project second = store.projects().at(1);
        store.selectProject(second);
        QTRY_COMPARE(store.deployments().size(), 1);
        f->sim.releaseHeld();
        QVERIFY(f->settle());
        QCOMPARE(store.deployments().size(), 1);
        QCOMPARE(store.deployments().at(0).name, second.name);
    }

    // ---- paging ----

    void loadMorePagesToTheEnd()
    {
        addOlder(42); // 45 in all with the seeded three
        DeploymentStore& store = signedIn();
        QCOMPARE(store.deployments().size(), 20);
        QVERIFY(store.nextPage());
        QVERIFY(!store.hasOlderPages());

        run(store.loadMore());
        QCOMPARE(store.deployments().size(), 40);
        QVERIFY(store.hasOlderPages());
        QVERIFY(f->targets().last().contains(u"&until="_s));
        run(store.loadMore());
        QCOMPARE(store.deployments().size(), 45);
        QCOMPARE(store.nextPage(), std::nullopt);
        const QStringList uids = uidsOf(store.deployments());
        QCOMPARE(QSet<QString>(uids.begin(), uids.end()).size(), 45);

        const qsizetype asked = f->sim.requests().size();
        run(store.loadMore());
        QCOMPARE(f->sim.requests().size(), asked);
    }

    void loadMoreWhileRunningAsksOnce()
    {
        addOlder(42);
        DeploymentStore& store = signedIn();
        f->sim.setFault(Route::Deployments, Fault::hold().times(1));
        QCoro::Task<> first = store.loadMore();
        QTRY_COMPARE(f->sim.heldCount(), 1);
        QVERIFY(store.isLoadingMore());
        const qsizetype asked = f->sim.requests().size();
        run(store.loadMore());
        QCOMPARE(f->sim.requests().size(), asked);
        f->sim.releaseHeld();
        run(std::move(first));
        QVERIFY(!store.isLoadingMore());
        QCOMPARE(store.deployments().size(), 40);
    }

    void loadMoreSkipsShownUids()
    {
        addOlder(42);
        QJsonValue shown;
        f->sim.setFault(Route::Deployments, Fault::mutateJson([&](QJsonObject& body) {
                                                shown = body[u"deployments"_s].toArray().at(3);
                                            }).times(1));
        DeploymentStore& store = signedIn();
        f->sim.setFault(Route::Deployments, Fault::mutateJson([&](QJsonObject& body) {
                                                QJsonArray list = body[u"deployments"_s].toArray();
                                                list.prepend(shown);
                                                list.append(list.at(1));
                                                body[u"deployments"_s] = list;
                                            }).times(1));
        run(store.loadMore());
        // The page of 22 is cut to the 20 asked for: the shown one and 19 new, the last of them
        // where the next page starts.
        QCOMPARE(store.deployments().size(), 39);
        QStringList uids = uidsOf(store.deployments());
        QCOMPARE(QSet<QString>(uids.begin(), uids.end()).size(), 39);
        QCOMPARE(uids.indexOf(shown[u"uid"_s].toString()), 3);
        // Nothing the cut left out is skipped.
        while (store.nextPage())
            run(store.loadMore());
        uids = uidsOf(store.deployments());
        // The personal account's three and the 42 older ones.
        QCOMPARE(uids.size(), 45);
        QCOMPARE(QSet<QString>(uids.begin(), uids.end()).size(), uids.size());
        // The older ones were made a minute apart: none is missing between them.
        const QList<Deployment>& list = store.deployments();
        for (qsizetype i = list.size() - 41; i < list.size(); ++i)
            QCOMPARE(list.at(i - 1).created - list.at(i).created, qint64(60'000));
    }

    void failedLoadMoreIsRetried()
    {
        addOlder(42);
        DeploymentStore& store = signedIn();
        const std::optional<qint64> cursor = store.nextPage();
        f->sim.setFault(Route::Deployments, Fault::drop());
        run(store.loadMore());
        QVERIFY(store.loadMoreFailed());
        QVERIFY(!store.isLoadingMore());
        QVERIFY(store.error());
        QCOMPARE(store.nextPage(), cursor);
        QCOMPARE(store.deployments().size(), 20);

        f->sim.clearFaults();
        run(store.loadMore());
        QVERIFY(!store.loadMoreFailed());
        QCOMPARE(store.deployments().size(), 40);
    }

    // An older page asked for before a reset never joins the list that follows it, whichever
    // answer comes first.
    void olderPageAfterResetIsDropped_data()
    {
        QTest::addColumn<bool>("sameSelection");
        QTest::addColumn<bool>("reloadFirst");
        QTest::newRow("another project, older page first") << false << false;
        QTest::newRow("another project, reload first") << false << true;
        // Team and project are what they were, and once the reload is in, so is the cursor.
        QTest::newRow("same selection chosen again, older page first") << true << false;
        QTest::newRow("same selection chosen again, reload first") << true << true;
    }

    void olderPageAfterResetIsDropped()
    {
        QFETCH(bool, sameSelection);
        QFETCH(bool, reloadFirst);
        addOlder(42);
        DeploymentStore& store = signedIn();
        const std::optional<qint64> cursor = store.nextPage();
        f->sim.setFault(Route::Deployments, Fault::hold().times(2));
        QCoro::Task<> more = store.loadMore();
        QTRY_COMPARE(f->sim.heldCount(), 1);
        store.selectProject(sameSelection ? std::nullopt : std::optional<Project>(store.projects().at(0)));
        QCOMPARE(store.nextPage(), std::nullopt);
        QTRY_COMPARE(f->sim.heldCount(), 2);

        // Held in arrival order: the older page, then the reload.
        if (reloadFirst) {
            QVERIFY(f->sim.releaseHeldAt(1));
            QTRY_VERIFY(store.nextPage());
            QCOMPARE(store.nextPage(), cursor);
            QVERIFY(f->sim.releaseHeldAt(0));
        } else {
            QVERIFY(f->sim.releaseHeldAt(0));
            QTRY_VERIFY(!store.isLoadingMore());
            QVERIFY(f->sim.releaseHeldAt(0));
        }
        run(std::move(more));
        QVERIFY(f->settle());
        QCOMPARE(store.deployments().size(), 20);
        QVERIFY(!store.hasOlderPages());
        QVERIFY(!store.isLoadingMore());
        QCOMPARE(store.nextPage(), cursor);

        // Asked for after the reset, the same page joins.
        run(store.loadMore());
        QCOMPARE(store.deployments().size(), 40);
        QVERIFY(store.hasOlderPages());
    }

    // Ticks overlap when the service is slow: an answer that comes back after a later request's
    // answer was applied would bring back an older state, colour the icon again and, when the
    // newer state returns, announce it a second time.
    void lateFirstPageIsDropped_data()
    {
        QTest::addColumn<bool>("refreshControl"); // the later request: the refresh control, else a tick
        QTest::newRow("two ticks") << false;
        QTest::newRow("a tick, then the refresh control") << true;
    }

    void lateFirstPageIsDropped()
    {
        QFETCH(bool, refreshControl);
        f->settings->setNotifyOnSuccess(true);
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = blog;
        spec.state = u"BUILDING"_s;
        spec.created = f->sim.now() + minute;
        const QString building = f->sim.addDeployment(spec);
        DeploymentStore& store = signedIn();
        QTRY_VERIFY(f->notifications->isAuthorized());
        QCOMPARE(store.deployments().at(0).uid, building);

        // The first tick's answer is made while the deployment still builds, and held back.
        f->sim.setFault(Route::Deployments, Fault::hold().times(1));
        store.fireRefreshTimer();
        QTRY_COMPARE(f->sim.heldCount(), 1);
        f->sim.setDeploymentState(building, u"READY"_s);
        f->broadcasts.clear();
        if (refreshControl) {
            store.startRefresh();
        } else {
            store.fireRefreshTimer();
        }
        QTRY_COMPARE(store.deployments().at(0).state, DeploymentState::Ready);
        QTRY_COMPARE(f->broadcasts, QList<MenuBarIconState>{MenuBarIconState::Normal});

        f->sim.releaseHeld();
        QVERIFY(f->settle());
        QCOMPARE(store.deployments().at(0).uid, building);
        QCOMPARE(store.deployments().at(0).state, DeploymentState::Ready);
        QCOMPARE(store.previousDeploymentStates().value(building), DeploymentState::Ready);
        QCOMPARE(f->broadcasts, QList<MenuBarIconState>{MenuBarIconState::Normal});

        // The next tick sees the same state again: the build was announced once.
        run(store.refresh());
        f->flushNotifications();
        const auto& posted = f->recorder.notifications();
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.at(0).summary, u"Deployment Ready"_s);
    }

    void mergeWithOlderPages_data()
    {
        QTest::addColumn<QString>("change");

        QTest::newRow("nothing changed") << u"none"_s;
        QTest::newRow("new deployment on top") << u"new"_s;
        QTest::newRow("deleted newer than the page") << u"deleted"_s;
        QTest::newRow("empty first page") << u"empty"_s;
    }

    void mergeWithOlderPages()
    {
        QFETCH(QString, change);
        addOlder(57); // 60 in all: three pages
        DeploymentStore& store = signedIn();
        run(store.loadMore());
        const QStringList before = uidsOf(store.deployments());
        const std::optional<qint64> cursor = store.nextPage();
        QCOMPARE(before.size(), 40);

        QStringList expected = before;
        if (change == u"new") {
            ApiSimulator::DeploymentSpec spec;
            spec.projectId = blog;
            spec.created = f->sim.now() + minute;
            expected.prepend(f->sim.addDeployment(spec));
        } else if (change == u"deleted") {
            f->sim.removeDeployment(before.at(4));
            expected.removeAt(4);
        } else if (change == u"empty") {
            f->sim.setFault(Route::Deployments, Fault::mutateJson([](QJsonObject& body) {
                                                    body[u"deployments"_s] = QJsonArray();
                                                }).times(1));
        }
        run(store.refresh());
        QCOMPARE(uidsOf(store.deployments()), expected);
        QCOMPARE(store.nextPage(), cursor);
        QVERIFY(store.hasOlderPages());
    }

    void mergeReplacesShownItemsWithFreshCopies()
    {
        addOlder(37);
        DeploymentStore& store = signedIn();
        run(store.loadMore());
        const Deployment first = store.deployments().at(0);
        f->sim.setDeploymentState(first.uid, u"ERROR"_s);
        run(store.refresh());
        QCOMPARE(store.deployments().at(0).uid, first.uid);
        QCOMPARE(store.deployments().at(0).state, DeploymentState::Error);
        QCOMPARE(store.deployments().size(), 40);
    }

    void productionIdsOnePerProject()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = blog;
        spec.target = u"production"_s;
        spec.aliasAssigned = true;
        spec.created = f->sim.now() - 10 * minute;
        const QString olderLive = f->sim.addDeployment(spec);
        spec.created = f->sim.now() - 5 * minute;
        const QString newerLive = f->sim.addDeployment(spec);
        spec.created = f->sim.now() + minute;
        spec.aliasAssigned = QJsonValue(QJsonValue::Null);
        const QString unaliased = f->sim.addDeployment(spec);
        spec.created = f->sim.now() + 2 * minute;
        spec.aliasAssigned = true;
        spec.state = u"BUILDING"_s;
        f->sim.addDeployment(spec);
        spec.state = u"READY"_s;
        spec.account = teamA;
        spec.projectId = web;
        spec.name = u"web"_s;
        const QString otherProject = f->sim.addDeployment(spec);

        DeploymentStore& store = signedIn();
        QCOMPARE(store.currentProductionDeploymentIds(), QSet<QString>{newerLive});
        QVERIFY(!store.currentProductionDeploymentIds().contains(olderLive));
        QVERIFY(!store.currentProductionDeploymentIds().contains(unaliased));

        store.selectTeam(store.teams().at(0));
        QVERIFY(f->settle());
        QCOMPARE(store.currentProductionDeploymentIds(), QSet<QString>{otherProject});
    }

    // ---- change detection ----

    void notifiesOnFinishedBuilds_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("onSuccess");
        QTest::addColumn<bool>("onFailure");
        QTest::addColumn<QString>("title"); // empty: nothing posted

        const QString ready = u"Deployment Ready"_s;
        const QString failed = u"Deployment Failed"_s;
        QTest::newRow("building to ready") << u"BUILDING"_s << u"READY"_s << true << true << true << ready;
        QTest::newRow("ready, success off")
            << u"BUILDING"_s << u"READY"_s << true << false << true << QString();
        QTest::newRow("building to error") << u"BUILDING"_s << u"ERROR"_s << true << false << true << failed;
        QTest::newRow("error, failure off")
            << u"BUILDING"_s << u"ERROR"_s << true << true << false << QString();
        QTest::newRow("queued to ready") << u"QUEUED"_s << u"READY"_s << true << true << false << ready;
        QTest::newRow("building to canceled")
            << u"BUILDING"_s << u"CANCELED"_s << true << true << true << QString();
        QTest::newRow("ready twice") << u"READY"_s << u"READY"_s << true << true << true << QString();
        QTest::newRow("notifications off")
            << u"BUILDING"_s << u"READY"_s << false << true << true << QString();
    }

    void notifiesOnFinishedBuilds()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, enabled);
        QFETCH(bool, onSuccess);
        QFETCH(bool, onFailure);
        QFETCH(QString, title);
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = blog;
        spec.state = from;
        spec.url = u"blog-7hq2m4x.vercel.app"_s;
        ApiSimulator::GitMeta git;
        git.sha = u"4f2a9c1"_s;
        git.message = u"\n\nFix the header\nand the footer"_s;
        spec.git = git;
        const QString uid = f->sim.addDeployment(spec);
        f->settings->setNotificationsEnabled(enabled);
        f->settings->setNotifyOnSuccess(onSuccess);
        f->settings->setNotifyOnFailure(onFailure);
        DeploymentStore& store = signedIn();
        QTRY_VERIFY(f->notifications->isAuthorized());
        QCOMPARE(store.previousDeploymentStates().value(uid), *deploymentStateFromRaw(from));

        f->sim.setDeploymentState(uid, to);
        run(store.refresh());
        QCOMPARE(store.previousDeploymentStates().value(uid), *deploymentStateFromRaw(to));
        // Once more, unchanged: never a second notification.
        run(store.refresh());
        f->flushNotifications();

        const auto& posted = f->recorder.notifications();
        if (title.isEmpty()) {
            QVERIFY(posted.isEmpty());
            return;
        }
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.at(0).summary, title);
        QCOMPARE(posted.at(0).body, u"Fix the header"_s);
        QCOMPARE(posted.at(0).hints.value(u"url"_s).toString(), u"blog-7hq2m4x.vercel.app"_s);
    }

    // The first sight of a deployment raises nothing, whatever its state; a change seen on a
    // later first page does, also after the project was switched away and back.
    void firstSightRaisesNothing()
    {
        f->settings->setNotifyOnSuccess(true);
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = blog;
        spec.state = u"BUILDING"_s;
        const QString building = f->sim.addDeployment(spec);
        DeploymentStore& store = signedIn();
        QTRY_VERIFY(f->notifications->isAuthorized());

        spec.state = u"READY"_s;
        spec.created = f->sim.now() + 60'000;
        spec.name = u"fresh"_s;
        f->sim.addDeployment(spec);
        run(store.refresh());
        f->flushNotifications();
        QVERIFY(f->recorder.notifications().isEmpty());

        store.selectTeam(store.teams().at(0));
        QVERIFY(f->settle());
        f->sim.setDeploymentState(building, u"READY"_s);
        store.selectTeam(std::nullopt);
        QVERIFY(f->settle());
        f->flushNotifications();
        QCOMPARE(f->recorder.notifications().size(), 1);
        QCOMPARE(f->recorder.notifications().at(0).body, u"blog"_s);
    }

    void twoFinishedInOneRefresh()
    {
        f->settings->setNotifyOnSuccess(true);
        QStringList uids;
        for (int i = 0; i < 2; ++i) {
            ApiSimulator::DeploymentSpec spec;
            spec.projectId = blog;
            spec.state = u"BUILDING"_s;
            spec.created = f->sim.now() + i;
            uids << f->sim.addDeployment(spec);
        }
        DeploymentStore& store = signedIn();
        QTRY_VERIFY(f->notifications->isAuthorized());
        f->sim.setDeploymentState(uids.at(0), u"READY"_s);
        f->sim.setDeploymentState(uids.at(1), u"ERROR"_s);
        run(store.refresh());
        f->flushNotifications();
        const auto& posted = f->recorder.notifications();
        QCOMPARE(posted.size(), 2);
        // Newest first, as the page lists them.
        QCOMPARE(posted.at(0).summary, u"Deployment Failed"_s);
        QCOMPARE(posted.at(1).summary, u"Deployment Ready"_s);
        QVERIFY(posted.at(0).id != posted.at(1).id);

        // Each leads to its own deployment; the failure to its log and its inspector.
        QCOMPARE(posted.at(0).actions.value(2), u"inspect"_s);
        QCOMPARE(posted.at(1).actions.value(2), u"visit"_s);
        QTRY_COMPARE(f->notifications->trackedCount(), 2);
        QSignalSpy activated(f->notifications.get(), &NotificationManager::deploymentActivated);
        f->recorder.invokeAction(posted.at(0).id, u"default"_s);
        f->recorder.invokeAction(posted.at(1).id, u"default"_s);
        QTRY_COMPARE(activated.size(), 2);
        QCOMPARE(activated.at(0), (QVariantList{uids.at(1), true}));
        QCOMPARE(activated.at(1), (QVariantList{uids.at(0), false}));
    }

    void loadMoreRecordsNoStates()
    {
        addOlder(30);
        DeploymentStore& store = signedIn();
        QCOMPARE(store.previousDeploymentStates().size(), 20);
        run(store.loadMore());
        QCOMPARE(store.deployments().size(), 33);
        QCOMPARE(store.previousDeploymentStates().size(), 20);
    }

    // ---- the tray icon's broadcast ----

    void broadcastFollowsNewestDeployment_data()
    {
        QTest::addColumn<QStringList>("states"); // newest first
        QTest::addColumn<MenuBarIconState>("expected");

        QTest::newRow("queued") << QStringList{u"QUEUED"_s} << MenuBarIconState::Building;
        QTest::newRow("initializing") << QStringList{u"INITIALIZING"_s} << MenuBarIconState::Building;
        QTest::newRow("building") << QStringList{u"BUILDING"_s, u"ERROR"_s} << MenuBarIconState::Building;
        QTest::newRow("blocked") << QStringList{u"BLOCKED"_s} << MenuBarIconState::Error;
        QTest::newRow("error") << QStringList{u"ERROR"_s, u"BUILDING"_s} << MenuBarIconState::Error;
        QTest::newRow("canceled over building")
            << QStringList{u"CANCELED"_s, u"BUILDING"_s} << MenuBarIconState::Normal;
        QTest::newRow("ready") << QStringList{u"READY"_s} << MenuBarIconState::Normal;
        QTest::newRow("empty") << QStringList{} << MenuBarIconState::Normal;
    }

    void broadcastFollowsNewestDeployment()
    {
        QFETCH(QStringList, states);
        QFETCH(MenuBarIconState, expected);
        for (qsizetype i = 0; i < states.size(); ++i) {
            ApiSimulator::DeploymentSpec spec;
            spec.account = teamB;
            spec.projectId = lab;
            spec.state = states.at(i);
            spec.created = f->sim.now() + (10 - i) * minute;
            f->sim.addDeployment(spec);
        }
        f->sim.addProject(teamB, u"prj_empty000000000000000000000000"_s, u"empty"_s);
        DeploymentStore& store = signedIn(teamB);
        if (states.isEmpty()) {
            store.selectProject(store.projects().at(0).id == lab ? store.projects().at(1)
                                                                 : store.projects().at(0));
            QCOMPARE(store.selectedProject()->name, u"empty"_s);
            QVERIFY(f->settle());
            QVERIFY(store.deployments().isEmpty());
        }

        f->broadcasts.clear();
        run(store.refresh());
        QTRY_COMPARE(f->broadcasts, QList<MenuBarIconState>{expected});

        // Posted on every load, also when nothing changed.
        run(store.refresh());
        QTRY_COMPARE(f->broadcasts, QList<MenuBarIconState>({expected, expected}));

        store.signOut();
        QTRY_COMPARE(f->broadcasts.last(), MenuBarIconState::Normal);
    }
};

QTEST_GUILESS_MAIN(TestDeploymentStore)
#include "tst_deployment_store.moc"
