// Every scope at once, through the real client and the simulator: the personal account and three
// teams, one of them refused (limited), one stalled. The watch's turns run on a clock of the
// test's own, so ten minutes of polling take a second.
#include "StoreFixture.h"
#include "store/ScopeWatch.h"

#include <QDateTime>

using namespace Qt::StringLiterals;
using namespace quorvane;
using namespace quorvane::testing;
using Fault = ApiSimulator::Fault;
using Route = ApiSimulator::Route;

namespace {

constexpr auto token = "all-teams-token";
const QString alpha = u"team_alpha0000000000000000"_s;
const QString stalled = u"team_stall0000000000000000"_s;
const QString locked = u"team_lockd0000000000000000"_s;

struct Account
{
    QString alphaBuilding; // Alpha's newest, on its way
};

Account seed(ApiSimulator& sim, qint64 now)
{
    sim.setNow(now);
    sim.addToken(QString::fromLatin1(token), ApiSimulator::TokenKind::Valid);
    sim.setUser(u"usr_all"_s, u"all@example.com"_s, u"All Teams"_s, u"allteams"_s);
    sim.addTeam(alpha, u"alpha"_s, u"Alpha"_s);
    sim.addTeam(stalled, u"bravo"_s, u"Bravo"_s);
    sim.addTeam(locked, u"locked"_s, u"Locked"_s, {u"mfa"_s}, u"MEMBER"_s);
    sim.addProject({}, u"prj_home"_s, u"shop"_s);
    sim.addProject(alpha, u"prj_shop"_s, u"shop"_s);
    sim.addProject(stalled, u"prj_slow"_s, u"slow"_s);
    // Interleaved in time: personal at even minutes, Alpha at odd ones, 25 each (two pages and more).
    for (int i = 0; i < 25; ++i) {
        ApiSimulator::DeploymentSpec personal;
        personal.projectId = u"prj_home"_s;
        personal.created = now - 60'000 * (2 * i + 2);
        personal.target = u"production"_s;
        sim.addDeployment(personal);
        ApiSimulator::DeploymentSpec team;
        team.account = alpha;
        team.projectId = u"prj_shop"_s;
        team.created = now - 60'000 * (2 * i + 3);
        team.target = u"production"_s;
        sim.addDeployment(team);
    }
    ApiSimulator::DeploymentSpec building;
    building.account = alpha;
    building.projectId = u"prj_shop"_s;
    building.created = now - 30'000;
    building.state = u"BUILDING"_s;
    ApiSimulator::GitMeta git;
    git.sha = u"abc1234"_s;
    git.message = u"Checkout: pay by card\n\nLong text"_s;
    building.git = git;
    return {sim.addDeployment(building)};
}

int deploymentRequests(const ApiSimulator& sim)
{
    int n = 0;
    for (const auto& request : sim.requestsAsked())
        n += request.target.startsWith(u"/v6/deployments"_s) ? 1 : 0;
    return n;
}

} // namespace

class AllTeamsTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;
    qint64 clock = 0;

    // Moves the watch's clock on by ms in steps of a second, firing as its timer would, and lets
    // every answer that can come arrive.
    void advance(ScopeWatch& watch, qint64 ms)
    {
        for (qint64 step = 0; step < ms; step += 1000) {
            clock += 1000;
            watch.fire();
            QTest::qWait(1);
        }
        // The stalled one may stay out.
        [[maybe_unused]] const bool settled = QTest::qWaitFor([&] { return watch.pendingTasks() <= 1; }, 3000);
    }

private Q_SLOTS:
    void init()
    {
        // Short timeouts, so the stalled scope fails within the test.
        f = std::make_unique<StoreFixture>(RequestTimeouts{std::chrono::milliseconds(1500), std::chrono::milliseconds(2000)});
        clock = QDateTime::currentMSecsSinceEpoch();
    }
    void cleanup() { f.reset(); }

    // The merged list of all four scopes: newest first with each row's team, the refused team left
    // out with its note, paging on across scopes without a gap or a repeat, the stalled one
    // holding up nobody, within the budget, and a 429 on one scope stopping them all.
    void mergedAcrossScopes()
    {
        seed(f->sim, clock);
        f->sim.setFault(Route::Deployments, Fault::stall().forTeam(stalled));
        DeploymentStore& store = f->startStore(QString::fromLatin1(token));
        QVERIFY(f->settle());
        ScopeWatch watch(*f->api, *f->settings, *f->notifications);
        watch.setClock([this] { return clock; });
        watch.setScopes({{Scope{}, u"Personal"_s}, {Scope{alpha}, u"Alpha"_s}, {Scope{stalled}, u"Bravo"_s},
                         {Scope{locked}, u"Locked"_s}});
        f->sim.clearLog();
        watch.start();
        advance(watch, 30'000);

        QCOMPARE(watch.refused().size(), 1);
        QCOMPARE(watch.refused().first().label, u"Locked"_s);
        MergedLists merged = watch.merged();
        // Two full first pages: the newest 20 of each down to the frontier, Alpha's build on top.
        QVERIFY(merged.rows.size() >= 20);
        QCOMPARE(watch.labelOf(merged.rows.first().scope), u"Alpha"_s);
        for (qsizetype i = 1; i < merged.rows.size(); ++i)
            QVERIFY(merged.rows[i - 1].deployment.created > merged.rows[i].deployment.created);
        for (qsizetype i = 2; i < merged.rows.size(); ++i)
            QVERIFY(merged.rows[i].scope != merged.rows[i - 1].scope); // interleaved, as made

        // Load more until nothing is left: every deployment of both readable scopes, once, in order.
        for (int click = 0; click < 6 && !watch.merged().frontier.isEmpty(); ++click) {
            auto task = watch.loadMore();
            run(std::move(task));
        }
        merged = watch.merged();
        QVERIFY(merged.frontier.isEmpty());
        QCOMPARE(merged.rows.size(), 51);
        QSet<QString> uids;
        for (const ScopedDeployment& row : merged.rows)
            uids.insert(row.deployment.uid);
        QCOMPARE(uids.size(), 51);

        // Ten minutes: the three scopes that answer or stall within the budget of four scopes.
        f->sim.clearLog();
        advance(watch, 10 * 60'000);
        const int perTenMinutes = deploymentRequests(f->sim);
        const int budget = 10 * 60'000 / int(ScopeTurns::periodFor(4).count()) * 4;
        QVERIFY2(perTenMinutes <= budget, qPrintable(QString::number(perTenMinutes)));
        // Alpha and the personal account were not held up by Bravo: each asked every 20 s.
        QVERIFY2(perTenMinutes >= 2 * 28, qPrintable(QString::number(perTenMinutes)));

        // A 429 on Alpha's list holds every scope for its Retry-After.
        f->sim.setFault(Route::Deployments,
                        Fault::respond(429, R"({"error":{"code":"rate_limited","message":"Slow down"}})")
                            .withHeader("Retry-After", "120")
                            .forTeam(alpha));
        advance(watch, 40'000);
        QVERIFY(watch.turns().isHeld(clock));
        f->sim.clearLog();
        advance(watch, 60'000);
        QCOMPARE(deploymentRequests(f->sim), 0);
        f->sim.clearFaults();
        advance(watch, 60'000);
        QVERIFY(deploymentRequests(f->sim) > 0);
        watch.stop();
        QVERIFY(QTest::qWaitFor([&] { return watch.pendingTasks() == 0; }, 5000));
        Q_UNUSED(store)
    }

    // "All Teams" in the store: the merged list as deployments, each row with its team and the scope
    // its actions reach, the refused team named in the note, "Load more" across scopes, and a
    // team chosen afterwards showing that team alone.
    void allTeamsInTheStore()
    {
        seed(f->sim, clock);
        f->sim.setFault(Route::Deployments, Fault::stall().forTeam(stalled));
        DeploymentStore& store = f->startStore(QString::fromLatin1(token));
        QVERIFY(f->settle());
        store.allTeamsWatch().setClock([this] { return clock; });
        store.selectAllTeams();
        QVERIFY(store.isAllTeams());
        advance(store.allTeamsWatch(), 30'000);
        QCOMPARE(store.refusedTeams(), QStringList{u"Locked"_s});
        QVERIFY(store.deployments().size() >= 20);
        const Deployment newest = store.deployments().first();
        QCOMPARE(store.teamLabelOf(newest.uid), u"Alpha"_s);
        QCOMPARE(store.scopeOf(newest.uid), std::optional<Scope>(Scope{alpha}));
        const Deployment second = store.deployments().at(1);
        QCOMPARE(store.teamLabelOf(second.uid), u"Personal"_s);
        QCOMPARE(store.scopeOf(second.uid), std::optional<Scope>(Scope{}));
        QVERIFY(store.nextPage().has_value());

        // A project of the same name in two scopes: each has its own live production deployment.
        QCOMPARE(store.currentProductionDeploymentIds().size(), 2);

        const qsizetype before = store.deployments().size();
        run(store.loadMore());
        QVERIFY(store.deployments().size() > before);
        for (qsizetype i = 1; i < store.deployments().size(); ++i)
            QVERIFY(store.deployments()[i - 1].created > store.deployments()[i].created);

        // Chosen again at the next start.
        QVERIFY(f->settings->showAllTeams());

        const auto team = std::ranges::find(store.teams(), alpha, &Team::id);
        QVERIFY(team != store.teams().cend());
        store.selectTeam(*team);
        QVERIFY(!store.isAllTeams());
        QVERIFY(f->settle());
        QVERIFY(!store.deployments().isEmpty());
        for (const Deployment& d : store.deployments())
            QCOMPARE(store.scopeOf(d.uid), std::optional<Scope>(Scope{alpha}));
        QCOMPARE(store.teamLabelOf(store.deployments().first().uid), QString());
        QVERIFY(!f->settings->showAllTeams());
        f->sim.clearFaults();
    }

    // "All Teams" chosen before is shown again at the next start.
    void allTeamsPersists()
    {
        seed(f->sim, clock);
        f->settings->setShowAllTeams(true);
        DeploymentStore& store = f->startStore(QString::fromLatin1(token));
        QVERIFY(f->settle());
        QVERIFY(store.isAllTeams());
        QTRY_VERIFY(store.deployments().size() >= 20);
        QTRY_COMPARE(store.teamLabelOf(store.deployments().first().uid), u"Alpha"_s);
    }

    void watchEveryTeam_data()
    {
        QTest::addColumn<bool>("watching");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    // The list shows the personal account; a build of Alpha fails. With the preference on, the
    // icon turns red and the recorder gets "Deployment Failed" naming Alpha; off, neither.
    void watchEveryTeam()
    {
        QFETCH(bool, watching);
        const Account account = seed(f->sim, clock);
        f->settings->setWatchEveryTeam(watching);
        DeploymentStore& store = f->startStore(QString::fromLatin1(token));
        QVERIFY(f->settle());
        QCOMPARE(store.shownScope(), Scope{});
        QCOMPARE(store.watch().isRunning(), watching);
        store.watch().setClock([this] { return clock; });
        advance(store.watch(), 30'000);

        f->recorder.clear();
        f->broadcasts.clear();
        f->sim.setDeploymentState(account.alphaBuilding, u"ERROR"_s);
        advance(store.watch(), 60'000);
        f->flushNotifications();

        QStringList bodies;
        for (const auto& n : f->recorder.notifications())
            bodies << n.summary + u" / "_s + n.body;
        if (watching) {
            QCOMPARE(bodies, QStringList{u"Deployment Failed / Alpha: Checkout: pay by card"_s});
            QVERIFY(!f->broadcasts.isEmpty());
            QCOMPARE(f->broadcasts.last(), MenuBarIconState::Error);
        } else {
            QCOMPARE(bodies, QStringList{});
            QVERIFY(!f->broadcasts.contains(MenuBarIconState::Error));
        }
        // The shown list is the personal account's all along.
        QVERIFY(!store.deployments().isEmpty());
        QVERIFY(store.scopeOf(store.deployments().first().uid) == Scope{});
        f->settings->setWatchEveryTeam(false);
        QVERIFY(!store.watch().isRunning());
    }
};

QTEST_GUILESS_MAIN(AllTeamsTest)
#include "tst_all_teams.moc"
