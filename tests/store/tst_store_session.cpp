/*
 * Drives a deployment store against a simulated web service, from start-up through team and
 * project choice, refresh ticks, redeploy and cancel to both kinds of sign-out. A test takes the
 * store from f->startStore or signedIn, changes the simulator's data, clock, token or faults, then
 * makes the store ask again and waits for the answer. Results are read on two sides: the store's
 * properties and the simulator's request log. A change to the simulator has to come before the
 * request it is meant to affect.
 */
#include "StoreTestAccount.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

class TestStoreSession : public QObject, StoreTestAccount
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs all test functions on one object and calls init before each, so per-test state
    // belongs here and not in a constructor.
    void init() { setUp(); }

    void cleanup() { tearDown(); }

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
        // The clock is set back only while the 30 builds are seeded, so they are older than the
        // new build, which with now + 1 sorts to index 0.
        f->sim.setNow(now - 10 * minute);
        f->sim.seedBulk(teamA, web, 30);
        f->sim.setNow(now);
        ApiSimulator::DeploymentSpec spec;
        spec.account = teamA;
        spec.projectId = web;
        spec.created = now + 1;
        // Simulated milliseconds: after 10'000 the build is past 5'000 and reads Building. After
        // 30'000 in total it is past 20'000 as well, even when that is counted from the end of the
        // first step (25'000), and reads Ready.
        spec.lifecycle = ApiSimulator::Lifecycle{5'000, 20'000, u"READY"_s};
        const QString building = f->sim.addDeployment(spec);

        store.selectProject(webProject);
        QVERIFY(f->settle());
        QCOMPARE(store.deployments().at(0).uid, building);
        QCOMPARE(store.deployments().at(0).state, DeploymentState::Queued);
        QTRY_COMPARE(f->broadcasts.last(), MenuBarIconState::Building);
        // The first page holds at most 20, so this adds the other 12. The 32 are the new build,
        // the 30 seeded ones and one that the project already had.
        run(store.loadMore());
        QCOMPARE(store.deployments().size(), 32);
        QCOMPARE(store.nextPage(), std::nullopt);

        f->sim.advance(10'000);
        // advance moves only the simulated clock; the tick makes the store fetch the new state
        // without waiting for the real period.
        store.fireRefreshTimer();
        QVERIFY(f->settle());
        QCOMPARE(store.deployments().at(0).state, DeploymentState::Building);
        f->sim.advance(20'000);
        store.fireRefreshTimer();
        QVERIFY(f->settle());
        QCOMPARE(store.deployments().at(0).state, DeploymentState::Ready);
        // A tick asks for the first page only, yet the rows loaded by loadMore stay: the page is
        // merged into the list and does not replace it.
        QCOMPARE(store.deployments().size(), 32);
        QTRY_COMPARE(f->broadcasts.last(), MenuBarIconState::Normal);
        f->flushNotifications();
        QCOMPARE(f->recorder.notifications().size(), 1);
        QCOMPARE(f->recorder.notifications().at(0).summary, u"Deployment Ready"_s);

        // Redeploy it, then cancel the new one from its own page.
        int backs = 0;
        // The callback captures backs by reference, so backs has to outlive both action objects.
        // Its count shows when the asynchronous action is done; the list is read right after that
        // with no further wait, so the new record must be there by then.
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
        // The team chosen before the forced sign-out is not carried over, so the three deployments
        // are again those of the personal account.
        QCOMPARE(store.selectedTeam(), std::nullopt);
        QCOMPARE(store.deployments().size(), 3);
        store.signOut();
        verifyReset(store);
        QCOMPARE(store.signedOutReason(), std::nullopt);
        // The stored token is removed after signOut has returned, hence the polling, while the
        // store's own state is checked at once.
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
        // The context does not take ownership, so the store has to outlive the engine; the engine
        // is a local and is gone before cleanup runs.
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
        // create() hands the object to the caller, and declared last it is destroyed before the
        // engine. On a compile error it returns null and errorString() tells why.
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
        // The view is not rebuilt, so new values can show up here only through the store's change
        // signals.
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
        // Comparing the whole list fixes both the order and the number of requests. The user
        // request leads because its answer decides whether teams are asked for: a scoped token
        // skips them.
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
        // Holds while less than a second has passed since the timer started: 300 ms after the
        // load, about 9'700 remain.
        QVERIFY(timer->remainingTime() > 9'000);
    }

    void startWithScopedToken()
    {
        DeploymentStore& store = f->startStore(scopedToken);
        QVERIFY(f->settle());
        QVERIFY(store.isAuthenticated());
        QVERIFY(store.isScopedToken());
        // Being signed in does not imply a user record, so a missing currentUser must not be read
        // as signed out.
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
        // No loaded team has this id, yet requests go on carrying it. A null selectedTeam
        // therefore does not prove that the personal account is being asked for.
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
        // A scoped token leaves currentUser empty too; this flag is what tells it from a user
        // request that failed.
        QVERIFY(!store.isScopedToken());
        QVERIFY(store.refreshTimer());
        f->sim.clearFaults();

        // A retry that is still loading is not started again by the next tick.
        f->sim.setFault(Route::User, Fault::hold().times(1));
        // Removes the dropped attempts from the log, so the count of one below covers the retry
        // alone.
        f->sim.clearLog();
        store.fireRefreshTimer();
        // Waits until the request is really in flight; otherwise the second tick might not fall
        // within a running load.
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
        // Set before the event loop can finish the load, so the timer started after it already
        // runs at 100 ms.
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
        // With nothing else asking, two requests take two ticks. Each must equal firstPage, so a
        // tick repeats no user, team or project request and keeps the chosen filters.
        QTRY_VERIFY(f->sim.requests().size() >= 2);
        QVERIFY(f->settle());
        for (const QString& target : f->targets()) {
            QCOMPARE(target, firstPage);
        }
    }
};

// A QCoreApplication is enough: it gives timers and network replies an event loop, and the inline
// QML imports only QtQml, so no display is needed.
QTEST_GUILESS_MAIN(TestStoreSession)
#include "tst_store_session.moc"
