#include "StoreFixture.h"
#include "store/DeploymentActions.h"

#include <QSignalSpy>

using namespace Qt::Literals::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::run;
using quorvane::testing::StoreFixture;
using Fault = ApiSimulator::Fault;
using Route = ApiSimulator::Route;

namespace {

const QString token = u"tok_valid_0123456789"_s;
const QString listed = u"team_aaaaaaaaaaaaaaaaaaaaaaaa"_s;
const QString refusing = u"team_bbbbbbbbbbbbbbbbbbbbbbbb"_s;
const QString web = u"prj_web0000000000000000000000000"_s;
const QString api = u"prj_api0000000000000000000000000"_s;
const QString blog = u"prj_blog000000000000000000000000"_s;
constexpr qint64 minute = 60'000;

// A user in two teams: one that answers, with a build on its way, and one that is listed but
// refuses every request made for it (it wants a second factor the token does not have).
void seedAccount(ApiSimulator& sim)
{
    sim.setNow(1'760'000'000'000);
    sim.addToken(token, ApiSimulator::TokenKind::Valid);
    sim.setUser(u"usr0000000000000000000001"_s, u"ada@example.com"_s);
    sim.addTeam(listed, u"acme"_s, u"Acme"_s);
    sim.addTeam(refusing, u"vault"_s, u"Vault"_s, {u"mfa"_s});
    sim.addProject(listed, web, u"web"_s);
    sim.addProject(listed, api, u"api"_s);
    sim.addProject({}, blog, u"blog"_s);
    ApiSimulator::DeploymentSpec spec;
    spec.account = listed;
    spec.projectId = web;
    spec.created = sim.now() - minute;
    sim.addDeployment(spec);
    spec.created = sim.now();
    spec.state = u"QUEUED"_s;
    sim.addDeployment(spec);
}

} // namespace

class TestScopeSwitch : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;

    DeploymentStore& signedIn(const std::optional<QString>& teamId)
    {
        DeploymentStore& store = f->startStore(token, teamId);
        if (!f->settle() || !store.isAuthenticated() || store.deployments().isEmpty()) {
            qFatal("the store did not finish its initial load");
        }
        return store;
    }

    [[nodiscard]] const Team& team(const QString& id) const
    {
        for (const Team& t : f->store->teams()) {
            if (t.id == id) {
                return t;
            }
        }
        qFatal("no such team");
    }

    // Ready deployments of a project, a minute apart, older than everything seeded.
    void addOlder(const QString& account, const QString& project, int count)
    {
        const qint64 now = f->sim.now();
        f->sim.setNow(now - 10 * minute);
        f->sim.seedBulk(account, project, count);
        f->sim.setNow(now);
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<StoreFixture>(
            RequestTimeouts{std::chrono::milliseconds(1'500), std::chrono::milliseconds(3'000)});
        seedAccount(f->sim);
    }

    void cleanup() { f.reset(); }

    // Until the refusing team answers, and after it refused, nothing of the listed team is shown
    // as the refusing team's: no rows, no orange icon, and no action on a row still open.
    void refusedTeamAfterListedOne()
    {
        DeploymentStore& store = signedIn(listed);
        QCOMPARE(store.deployments().size(), 2);
        QTRY_VERIFY(!f->broadcasts.isEmpty() && f->broadcasts.last() == MenuBarIconState::Building);
        const Deployment queued = store.deployments().at(0);
        QCOMPARE(queued.state, DeploymentState::Queued);
        DeploymentActions actions(store, queued, {});
        QVERIFY(actions.canCancel());

        f->sim.setFault(Route::Deployments, Fault::hold().times(1));
        store.selectTeam(team(refusing));
        QTRY_COMPARE(f->sim.heldCount(), 1);
        // Waiting for the refusing team's first page.
        QVERIFY(store.deployments().isEmpty());
        QVERIFY(store.projects().isEmpty());
        QVERIFY(store.currentProductionDeploymentIds().isEmpty());
        QTRY_VERIFY(!f->broadcasts.isEmpty() && f->broadcasts.last() == MenuBarIconState::Normal);
        QCOMPARE(DeploymentStore::menuBarStateFor(store.deployments()), MenuBarIconState::Normal);

        f->sim.releaseHeld();
        QVERIFY(f->settle());
        QVERIFY(store.isAuthenticated());
        QVERIFY(store.error());
        QVERIFY(store.deployments().isEmpty());
        run(store.refresh());
        QVERIFY(store.deployments().isEmpty());
        QCOMPARE(f->broadcasts.last(), MenuBarIconState::Normal);

        // The listed team's deployment is no longer shown: no action reaches any team for it.
        QVERIFY(!actions.canCancel());
        QVERIFY(!actions.canRedeploy());
        f->sim.clearLog();
        actions.cancel();
        actions.redeploy();
        QVERIFY(!actions.isPerformingAction());
        QVERIFY(f->settle());
        QCOMPARE(f->targets().filter(u"/cancel"_s), QStringList());
        QCOMPARE(f->targets().filter(u"/v13/deployments"_s), QStringList());
        QCOMPARE(f->sim.deploymentState(queued.uid), u"QUEUED"_s);

        // Back on the listed team, its rows and their actions return, and reach that team.
        store.selectTeam(team(listed));
        QVERIFY(f->settle());
        QCOMPARE(store.deployments().size(), 2);
        QVERIFY(actions.canCancel());
        int backs = 0;
        DeploymentActions again(store, store.deployments().at(0), [&] { ++backs; });
        f->sim.clearLog();
        again.cancel();
        QTRY_COMPARE(backs, 1);
        QCOMPARE(f->targets().first(),
                 u"PATCH /v12/deployments/"_s + queued.uid + u"/cancel?teamId="_s + listed);
        QCOMPARE(f->sim.deploymentState(queued.uid), u"CANCELED"_s);
        DeploymentActions redeploy(store, store.deployments().at(1), [&] { ++backs; });
        f->sim.clearLog();
        redeploy.redeploy();
        QTRY_COMPARE(backs, 2);
        QCOMPARE(f->targets().first(), u"POST /v13/deployments?forceNew=1&teamId="_s + listed);
    }

    // "Load more" after a switch answers for the new selection, whatever becomes of an older
    // page of the earlier one that was still on its way.
    void olderPageInFlightAcrossASwitch_data()
    {
        QTest::addColumn<bool>("teamSwitch"); // else a project switch
        QTest::addColumn<bool>("earlierFails");
        QTest::newRow("project switch, earlier page arrives") << false << false;
        QTest::newRow("project switch, earlier page fails") << false << true;
        QTest::newRow("team switch, earlier page arrives") << true << false;
        QTest::newRow("team switch, earlier page fails") << true << true;
    }

    void olderPageInFlightAcrossASwitch()
    {
        QFETCH(bool, teamSwitch);
        QFETCH(bool, earlierFails);
        addOlder(listed, web, 30);
        addOlder(teamSwitch ? QString() : listed, teamSwitch ? blog : api, 30);
        DeploymentStore& store = signedIn(listed);
        QVERIFY(store.nextPage());

        f->sim.setFault(Route::Deployments, earlierFails ? Fault::stall().times(1) : Fault::hold().times(1));
        store.startLoadMore();
        QTRY_VERIFY(!f->targets().isEmpty() && f->targets().last().contains(u"&until="_s));
        QVERIFY(store.isLoadingMore());
        if (teamSwitch) {
            store.selectTeam(std::nullopt);
        } else {
            store.selectProject(store.projects().at(idsOf(store.projects()).indexOf(api)));
        }
        const QString expected = teamSwitch ? u"blog"_s : u"api"_s;
        QTRY_VERIFY(!store.deployments().isEmpty() && store.deployments().first().name == expected);
        QCOMPARE(store.deployments().size(), 20);
        QVERIFY(store.nextPage());
        // The new selection has asked for no older page.
        QVERIFY(!store.isLoadingMore());
        QVERIFY(!store.loadMoreFailed());

        f->sim.clearLog();
        run(store.loadMore());
        QCOMPARE(store.deployments().size(), 30);
        QVERIFY(!store.isLoadingMore());
        QVERIFY(f->targets().last().contains(u"&until="_s));
        QCOMPARE(f->targets().last().contains(u"teamId="_s), !teamSwitch);
        for (const Deployment& d : store.deployments()) {
            QCOMPARE(d.name, expected);
        }

        // The earlier page's end, answer or failure, changes nothing the new selection shows.
        f->sim.releaseHeld();
        // Waits for the earlier page's task too: a stalled one has timed out by then.
        QVERIFY(f->settle(10'000));
        QCOMPARE(store.deployments().size(), 30);
        QVERIFY(!store.isLoadingMore());
        QVERIFY(!store.loadMoreFailed());
        QCOMPARE(store.error(), std::nullopt);
        for (const Deployment& d : store.deployments()) {
            QCOMPARE(d.name, expected);
        }
    }

    // A new deployment moves the first page's end while an older page is on its way: that page
    // no longer joins the list where it ends, and "Load more" asks at the new end at once.
    void olderPageInFlightWhenTheCursorMoves()
    {
        addOlder(listed, web, 30);
        DeploymentStore& store = signedIn(listed);
        const std::optional<qint64> cursor = store.nextPage();
        QVERIFY(cursor);
        f->sim.setFault(Route::Deployments, Fault::hold().times(1));
        store.startLoadMore();
        QTRY_COMPARE(f->sim.heldCount(), 1);

        ApiSimulator::DeploymentSpec spec;
        spec.account = listed;
        spec.projectId = web;
        spec.created = f->sim.now() + minute;
        f->sim.addDeployment(spec);
        run(store.refresh());
        QVERIFY(store.nextPage() != cursor);
        QVERIFY(!store.isLoadingMore());

        run(store.loadMore());
        QCOMPARE(store.deployments().size(), 33);
        f->sim.releaseHeld();
        QVERIFY(f->settle());
        QCOMPARE(store.deployments().size(), 33);
        const QStringList uids = [&] {
            QStringList list;
            for (const Deployment& d : store.deployments()) {
                list << d.uid;
            }
            return list;
        }();
        QCOMPARE(QSet<QString>(uids.cbegin(), uids.cend()).size(), 33);
        QVERIFY(!store.isLoadingMore());
        QVERIFY(!store.loadMoreFailed());
    }

private:
    static QStringList idsOf(const QList<Project>& projects)
    {
        QStringList ids;
        for (const Project& p : projects) {
            ids << p.id;
        }
        return ids;
    }
};

QTEST_GUILESS_MAIN(TestScopeSwitch)
#include "tst_scope_switch.moc"
