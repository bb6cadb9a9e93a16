// The store through the real client against the simulator's less tidy answers: the forms real
// accounts show, deleted deployments, rate limits and outages.
#include "StoreFixture.h"

#include <QFile>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::run;
using quorvane::testing::StoreFixture;
using Fault = ApiSimulator::Fault;
using Route = ApiSimulator::Route;

namespace {

const QString token = u"tok_valid_0123456789"_s;
const QString site = u"prj_site00000000000000000000000"_s;
constexpr qint64 t0 = 1'760'000'000'000;

QByteArray recorded(const QString& name)
{
    QFile file(QStringLiteral(QUORVANE_TEST_DATA "/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("missing test data %s", qPrintable(name));
    }
    return file.readAll();
}

QStringList uidsOf(const QList<Deployment>& list)
{
    QStringList uids;
    for (const Deployment& d : list) {
        uids << d.uid;
    }
    return uids;
}

} // namespace

class TestStoreServiceForms : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;

    DeploymentStore& signedIn()
    {
        DeploymentStore& store = f->startStore(token);
        if (!f->settle() || !store.isAuthenticated() || store.isLoading()) {
            qFatal("the store did not finish its initial load");
        }
        return store;
    }

    [[nodiscard]] int deploymentRequests() const
    {
        return int(f->targets().filter(u"GET /v6/deployments"_s).size());
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<StoreFixture>();
        f->sim.setNow(t0);
        f->sim.addToken(token, ApiSimulator::TokenKind::Valid);
        f->sim.setUser(u"usr0000000000000000000001"_s, u"ada@example.com"_s, u"Ada"_s, u"ada"_s);
        f->sim.addProject({}, site, u"site"_s, u"nextjs"_s);
    }

    void cleanup() { f.reset(); }

    // Every form the service sends shows, in the service's order, with the state it means; only
    // the deleted one is left out, and the session goes on.
    void everyFormShows()
    {
        const QStringList uids = f->sim.seedRealForms({}, site);
        const QString deleted = uids.at(13);
        DeploymentStore& store = signedIn();
        for (int round = 0; round < 2; ++round) {
            QVERIFY(store.isAuthenticated());
            QCOMPARE(store.error(), std::nullopt);
            QStringList expected = uids;
            expected.removeOne(deleted);
            QCOMPARE(uidsOf(store.deployments()), expected);

            const QList<Deployment>& shown = store.deployments();
            const QStringList states{u"QUEUED"_s, u"QUEUED"_s, u"READY"_s, u"READY"_s, u"READY"_s,
                                     u"READY"_s,  u"READY"_s,  u"READY"_s, u"READY"_s, u"READY"_s,
                                     u"READY"_s,  u"ERROR"_s,  u"ERROR"_s, u"READY"_s};
            QStringList seen;
            for (const Deployment& d : shown) {
                seen << d.stateText();
            }
            QCOMPARE(seen, states);
            // The newest ready production deployment is live; the older one keeps its alias time
            // at the service, yet the project has one current production deployment.
            QCOMPARE(store.currentProductionDeploymentIds(), QSet<QString>{uids.at(2)});
            QVERIFY(shown.last().isLiveProduction());
            QCOMPARE(shown.at(6).meta, std::nullopt);
            QCOMPARE(shown.at(7).creatorName(), QString());
            QCOMPARE(shown.at(8).commitSha(), QString()); // GitLab keys are not GitHub's
            QCOMPARE(shown.at(9).targetText(), u"staging"_s);
            QVERIFY(!shown.at(9).isLiveProduction());
            QCOMPARE(shown.at(11).url, QString());
            QCOMPARE(shown.at(11).inspectorUrlText(), QString());
            // The newest is on its way (DEPLOYING): the icon says building.
            QTRY_VERIFY(!f->broadcasts.isEmpty() && f->broadcasts.last() == MenuBarIconState::Building);

            f->broadcasts.clear();
            store.fireRefreshTimer();
            QVERIFY(f->settle());
        }
    }

    // Pages recorded from the simulator's demo account, served as they are.
    void recordedPagesLoad()
    {
        const QByteArray page = recorded(u"recorded-deployments.json"_s);
        f->sim.setFault(Route::User, Fault::respond(200, recorded(u"recorded-user.json"_s)));
        f->sim.setFault(Route::Teams, Fault::respond(200, recorded(u"recorded-teams.json"_s)));
        f->sim.setFault(Route::Projects, Fault::respond(200, recorded(u"recorded-projects.json"_s)));
        f->sim.setFault(Route::Deployments, Fault::respond(200, page));
        DeploymentStore& store = signedIn();
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(store.currentUser().has_value());
        QCOMPARE(store.teams().size(), 2);
        QVERIFY(!store.projects().isEmpty());
        const auto all = DeploymentsResponse::fromJson(page);
        QVERIFY(all);
        QCOMPARE(store.deployments().size(), all->deployments.size());
        QVERIFY(store.deployments().size() >= 19);
        QVERIFY(!store.currentProductionDeploymentIds().isEmpty());
    }

    // The reference's documented answers (tests/data/reference-*.json), served as they are: the
    // store signs in, lists, and takes the documented live deployment for the live one.
    void referencePagesLoad()
    {
        f->sim.setFault(Route::User, Fault::respond(200, recorded(u"reference-user.json"_s)));
        f->sim.setFault(Route::Teams, Fault::respond(200, recorded(u"reference-teams.json"_s)));
        f->sim.setFault(Route::Projects, Fault::respond(200, recorded(u"reference-projects.json"_s)));
        f->sim.setFault(Route::Deployments, Fault::respond(200, recorded(u"reference-deployments.json"_s)));
        DeploymentStore& store = signedIn();
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.currentUser()->username, u"jdoe"_s);
        QCOMPARE(store.teams().size(), 2);
        QCOMPARE(store.projects().size(), 2);
        QCOMPARE(uidsOf(store.deployments()),
                 (QStringList{u"dpl_2euZBFqxYdDMDG1jTrHFnNZ2eUVa"_s,
                              u"dpl_5WJWYSyB7BpgTj3EuwF37WMRBXBtPQ2iTMJHJBJyRfd"_s,
                              u"dpl_89qyp1cskzkLrVicDaZoDbjyHuDJ"_s}));
        QVERIFY(store.currentProductionDeploymentIds().contains(u"dpl_2euZBFqxYdDMDG1jTrHFnNZ2eUVa"_s));
        // The newest is ready, so the icon is plain though an older one is still initializing.
        QTRY_VERIFY(!f->broadcasts.isEmpty() && f->broadcasts.last() == MenuBarIconState::Normal);
    }

    // A team listed in the limited form (two-factor authentication enforced): choosing it shows the
    // service's refusal and keeps the session; going back to the personal account recovers.
    void limitedTeamRefusesWithoutEndingTheSession()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = site;
        spec.created = t0 - 60'000;
        const QString personal = f->sim.addDeployment(spec);
        f->sim.addTeam(u"team_guarded0000000000000"_s, u"guarded"_s, u"Guarded"_s, {u"mfa"_s}, u"MEMBER"_s);
        DeploymentStore& store = signedIn();
        QCOMPARE(store.teams().size(), 1);
        QCOMPARE(store.teams().at(0).slug, u"guarded"_s);

        store.selectTeam(store.teams().at(0));
        QVERIFY(f->settle());
        QVERIFY(store.isAuthenticated());
        QVERIFY(store.error().has_value());
        QVERIFY2(store.error()->contains(u"403"_s), qPrintable(*store.error()));

        store.selectTeam(std::nullopt);
        QVERIFY(f->settle());
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(uidsOf(store.deployments()), QStringList{personal});
    }

    // A deployment deleted while it was building leaves the list, the icon and the change
    // detection; no notification tells of it.
    void deletedLeavesListAndIcon()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = site;
        spec.created = t0 - 5 * 60'000;
        spec.state = u"READY"_s;
        const QString older = f->sim.addDeployment(spec);
        spec.created = t0 - 60'000;
        spec.state = u"BUILDING"_s;
        const QString building = f->sim.addDeployment(spec);
        f->settings->setNotificationsEnabled(true);
        DeploymentStore& store = signedIn();
        QTRY_VERIFY(f->notifications->isAuthorized());
        QTRY_VERIFY(!f->broadcasts.isEmpty() && f->broadcasts.last() == MenuBarIconState::Building);

        f->broadcasts.clear();
        f->sim.setDeploymentState(building, u"DELETED"_s);
        run(store.refresh());
        QCOMPARE(uidsOf(store.deployments()), QStringList{older});
        QVERIFY(!store.previousDeploymentStates().contains(building));
        QTRY_COMPARE(f->broadcasts, QList<MenuBarIconState>{MenuBarIconState::Normal});
        f->flushNotifications();
        QVERIFY(f->recorder.notifications().isEmpty());
    }

    // With older pages shown, a deployment the first page reports deleted goes too, also when it
    // is the page's oldest item.
    void deletedLeavesMergedList()
    {
        f->sim.seedBulk({}, site, DeploymentStore::pageSize + 5);
        DeploymentStore& store = signedIn();
        run(store.loadMore());
        QCOMPARE(store.deployments().size(), DeploymentStore::pageSize + 5);
        const QString oldestOfFirstPage = store.deployments().at(DeploymentStore::pageSize - 1).uid;
        const QString second = store.deployments().at(1).uid;
        f->sim.setDeploymentState(oldestOfFirstPage, u"DELETED"_s);
        f->sim.setDeploymentState(second, u"DELETED"_s);
        run(store.refresh());
        const QStringList shown = uidsOf(store.deployments());
        QCOMPARE(shown.size(), DeploymentStore::pageSize + 3);
        QVERIFY(!shown.contains(oldestOfFirstPage));
        QVERIFY(!shown.contains(second));
    }

    // Past the budget the store waits as the service says before its next timer request, shows the
    // service's message, keeps the list, and then polls every period again.
    void rateLimitWaitsThenRecovers()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = site;
        spec.created = t0 - 60'000;
        f->sim.addDeployment(spec);
        f->sim.setRateLimit(Route::Deployments, 2, 60'000);
        DeploymentStore& store = signedIn(); // the first of two
        const QList<Deployment> shown = store.deployments();
        f->sim.advance(15'000);
        store.fireRefreshTimer();
        QVERIFY(f->settle());
        QCOMPARE(store.error(), std::nullopt);

        f->sim.advance(15'000);
        store.fireRefreshTimer();
        QVERIFY(f->settle());
        QCOMPARE(store.error(),
                 u"Vercel returned an error (429): Too many requests - try again in 30 seconds "
                 u"(more than 2, code: \"api-requests\")."_s);
        QCOMPARE(store.deployments(), shown);
        QVERIFY(store.isAuthenticated());
        QVERIFY(store.isWaitingForService());
        QVERIFY(store.refreshTimer()->isSingleShot());
        QCOMPARE(store.refreshTimer()->interval(), 30'000);
        QVERIFY(store.refreshTimer()->isActive());

        // The wait ends; the service has not forgiven yet, so the store waits again.
        f->sim.advance(10'000);
        store.fireRefreshTimer();
        QVERIFY(f->settle());
        QVERIFY(store.isWaitingForService());
        QCOMPARE(store.refreshTimer()->interval(), 20'000);

        f->sim.advance(20'000);
        const int before = deploymentRequests();
        store.fireRefreshTimer();
        QVERIFY(f->settle());
        QCOMPARE(deploymentRequests(), before + 1);
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(!store.isWaitingForService());
        QVERIFY(!store.refreshTimer()->isSingleShot());
        QCOMPARE(store.refreshTimer()->interval(), int(DeploymentStore::refreshPeriod.count()));
    }

    // The user's own refresh asks even while the store waits; an answer ends the wait.
    void manualRefreshDuringWaitAsks()
    {
        f->sim.setRateLimit(Route::Deployments, 1, 60'000);
        DeploymentStore& store = signedIn();
        store.fireRefreshTimer();
        QVERIFY(f->settle());
        QVERIFY(store.isWaitingForService());

        const int before = deploymentRequests();
        run(store.refresh());
        QCOMPARE(deploymentRequests(), before + 1);
        QVERIFY(store.isWaitingForService()); // refused again: still waiting

        f->sim.advance(60'000);
        run(store.refresh());
        QCOMPARE(deploymentRequests(), before + 2);
        QCOMPARE(store.error(), std::nullopt);
        QVERIFY(!store.isWaitingForService());
        QCOMPARE(store.refreshTimer()->interval(), int(DeploymentStore::refreshPeriod.count()));
    }

    // What a refused tick waits for, through the real client, with the store's clock where the
    // service's reset time is read.
    void serviceAsksToWait_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<qint64>("clockMs");
        QTest::addColumn<int>("wait"); // -1: no wait, the regular period goes on
        constexpr qint64 reset = t0 / 1000 + 300;
        const QByteArray resetText = QByteArray::number(reset);
        QTest::newRow("503 Retry-After")
            << 503 << QByteArray("Retry-After") << QByteArray("120") << t0 << 120'000;
        QTest::newRow("503 without") << 503 << QByteArray("X-Other") << QByteArray("1") << t0 << -1;
        QTest::newRow("429 reset only")
            << 429 << QByteArray("X-RateLimit-Reset") << resetText << t0 << 300'000;
        QTest::newRow("429 reset, clock a day behind")
            << 429 << QByteArray("X-RateLimit-Reset") << resetText << t0 - 86'400'000 << 900'000;
        QTest::newRow("429 reset, clock ahead")
            << 429 << QByteArray("X-RateLimit-Reset") << resetText << t0 + 3'600'000 << 10'000;
        QTest::newRow("429 without a hint")
            << 429 << QByteArray("X-Other") << QByteArray("1") << t0 << 10'000;
        QTest::newRow("429 Retry-After a week")
            << 429 << QByteArray("Retry-After") << QByteArray("604800") << t0 << 900'000;
    }

    void serviceAsksToWait()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, value);
        QFETCH(qint64, clockMs);
        QFETCH(int, wait);
        DeploymentStore& store = signedIn();
        store.setClockForTesting([clockMs] { return clockMs; });
        f->sim.setFault(Route::Deployments,
                        Fault::respond(status, R"({"error":{"code":"x","message":"Come back later"}})")
                            .withHeader(header, value)
                            .times(1));
        store.fireRefreshTimer();
        QVERIFY(f->settle());
        QCOMPARE(store.error(), u"Vercel returned an error (%1): Come back later"_s.arg(status));
        QCOMPARE(store.isWaitingForService(), wait >= 0);
        QVERIFY(store.refreshTimer() && store.refreshTimer()->isActive());
        QCOMPARE(store.refreshTimer()->interval(),
                 wait >= 0 ? wait : int(DeploymentStore::refreshPeriod.count()));
    }

    // The rule alone, at its edges.
    void waitRule_data()
    {
        QTest::addColumn<qint64>("afterSeconds"); // -1: none
        QTest::addColumn<qint64>("atMs");         // -1: none
        QTest::addColumn<qint64>("expected");
        QTest::newRow("nothing") << qint64(-1) << qint64(-1) << qint64(10'000);
        QTest::newRow("Retry-After 0") << qint64(0) << qint64(-1) << qint64(10'000);
        QTest::newRow("Retry-After below zero")
            << std::numeric_limits<qint64>::min() << qint64(-1) << qint64(10'000);
        QTest::newRow("Retry-After wins over reset") << qint64(42) << t0 + 600'000 << qint64(42'000);
        QTest::newRow("Retry-After too big to multiply")
            << std::numeric_limits<qint64>::max() << qint64(-1) << qint64(900'000);
        QTest::newRow("reset far in the past")
            << qint64(-1) << std::numeric_limits<qint64>::min() << qint64(10'000);
        QTest::newRow("reset far in the future")
            << qint64(-1) << std::numeric_limits<qint64>::max() << qint64(900'000);
    }

    void waitRule()
    {
        QFETCH(qint64, afterSeconds);
        QFETCH(qint64, atMs);
        QFETCH(qint64, expected);
        RetryHint hint;
        if (afterSeconds != -1) {
            hint.afterSeconds = afterSeconds;
        }
        if (atMs != -1) {
            hint.atMs = atMs;
        }
        QCOMPARE(DeploymentStore::waitFor(hint, t0, DeploymentStore::refreshPeriod).count(), expected);
    }
};

QTEST_MAIN(TestStoreServiceForms)
#include "tst_store_service_forms.moc"
