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
const QString project = u"prj_site000000000000000000000000"_s;

} // namespace

class TestDeploymentActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;
    QString queuedUid;
    QString readyUid;
    int backs = 0;

    DeploymentStore& signedIn()
    {
        DeploymentStore& store = f->startStore(token);
        if (!f->settle() || store.deployments().size() != 2) {
            qFatal("the store did not load");
        }
        return store;
    }

    [[nodiscard]] Deployment shown(const QString& uid) const
    {
        for (const Deployment& d : f->store->deployments()) {
            if (d.uid == uid) {
                return d;
            }
        }
        qFatal("not shown");
    }

    std::unique_ptr<DeploymentActions> actionsFor(const QString& uid)
    {
        return std::make_unique<DeploymentActions>(*f->store, shown(uid), [this] { ++backs; });
    }

    [[nodiscard]] qsizetype firstPageLoads() const
    {
        return f->targets().count(u"GET /v6/deployments?limit=20"_s);
    }

private Q_SLOTS:
    void init()
    {
        backs = 0;
        f = std::make_unique<StoreFixture>();
        f->sim.addToken(token, ApiSimulator::TokenKind::Valid);
        f->sim.setUser(u"usr0000000000000000000001"_s, u"ada@example.com"_s);
        f->sim.addProject({}, project, u"site"_s);
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = project;
        spec.created = f->sim.now() - 60'000;
        readyUid = f->sim.addDeployment(spec);
        spec.created = f->sim.now();
        spec.state = u"QUEUED"_s;
        queuedUid = f->sim.addDeployment(spec);
    }

    void cleanup() { f.reset(); }

    void offeredActions_data()
    {
        QTest::addColumn<DeploymentState>("state");
        QTest::addColumn<bool>("cancel");

        QTest::newRow("building") << DeploymentState::Building << true;
        QTest::newRow("initializing") << DeploymentState::Initializing << true;
        QTest::newRow("queued") << DeploymentState::Queued << true;
        QTest::newRow("error") << DeploymentState::Error << false;
        QTest::newRow("ready") << DeploymentState::Ready << false;
        QTest::newRow("canceled") << DeploymentState::Canceled << false;
        QTest::newRow("blocked") << DeploymentState::Blocked << false;
    }

    void offeredActions()
    {
        QFETCH(DeploymentState, state);
        QFETCH(bool, cancel);
        QCOMPARE(DeploymentActions::offersCancel(state), cancel);
        QVERIFY(DeploymentActions::offersRedeploy(state));
    }

    void cancelReloadsAndGoesBack()
    {
        DeploymentStore& store = signedIn();
        auto actions = actionsFor(queuedUid);
        QVERIFY(actions->canCancel());
        f->sim.clearLog();

        actions->cancel();
        QVERIFY(actions->isPerformingAction());
        // Nothing changes before the service has answered.
        QCOMPARE(shown(queuedUid).state, DeploymentState::Queued);
        QTRY_COMPARE(backs, 1);
        QVERIFY(!actions->isPerformingAction());
        QCOMPARE(f->sim.deploymentState(queuedUid), u"CANCELED"_s);
        QCOMPARE(shown(queuedUid).state, DeploymentState::Canceled);
        const QStringList asked = f->targets();
        QCOMPARE(asked.first(), u"PATCH /v12/deployments/"_s + queuedUid + u"/cancel"_s);
        QCOMPARE(asked.last(), u"GET /v6/deployments?limit=20"_s);
        QVERIFY(store.isAuthenticated());
    }

    void redeployShowsTheNewDeployment()
    {
        DeploymentStore& store = signedIn();
        auto actions = actionsFor(readyUid);
        QVERIFY(!actions->canCancel());
        actions->cancel(); // not offered for a finished deployment
        QVERIFY(!actions->isPerformingAction());

        actions->redeploy();
        QTRY_COMPARE(backs, 1);
        QCOMPARE(store.deployments().size(), 3);
        QCOMPARE(store.deployments().at(0).name, u"site"_s);
        QVERIFY(store.deployments().at(0).uid != readyUid);
        QCOMPARE(store.deployments().at(0).state, DeploymentState::Queued);
    }

    void secondActionWhileRunningIsIgnored()
    {
        signedIn();
        auto actions = actionsFor(queuedUid);
        f->sim.setFault(Route::Cancel, Fault::hold().times(1));
        f->sim.clearLog();
        actions->cancel();
        QTRY_COMPARE(f->sim.heldCount(), 1);
        actions->redeploy();
        actions->cancel();
        f->sim.releaseHeld();
        QTRY_COMPARE(backs, 1);
        QCOMPARE(f->targets().first(), u"PATCH /v12/deployments/"_s + queuedUid + u"/cancel"_s);
        QCOMPARE(f->targets().filter(u"/v13/deployments"_s).size(), 0);
        QCOMPARE(f->targets().filter(u"/cancel"_s).size(), 1);
    }

    void refusedTokenSignsOut()
    {
        DeploymentStore& store = signedIn();
        auto actions = actionsFor(queuedUid);
        f->sim.setRevokedAnswer(401);
        f->sim.setTokenKind(token, ApiSimulator::TokenKind::Revoked);
        actions->cancel();
        QTRY_COMPARE(backs, 1);
        QVERIFY(!store.isAuthenticated());
        QCOMPARE(store.signedOutReason(), QString(DeploymentStore::tokenExpiredMessage));
        QCOMPARE(f->sim.deploymentState(queuedUid), u"QUEUED"_s);
    }

    void otherFailureReportsWithoutReload()
    {
        DeploymentStore& store = signedIn();
        auto actions = actionsFor(readyUid);
        f->sim.setFault(
            Route::Redeploy,
            Fault::respond(400, R"({"error":{"code":"bad_request","message":"Deployment is archived"}})"));
        const qsizetype loads = firstPageLoads();
        actions->redeploy();
        QTRY_COMPARE(backs, 1);
        QCOMPARE(store.error(), APIError::httpError(400, u"Deployment is archived"_s).errorDescription());
        QCOMPARE(firstPageLoads(), loads);
        QCOMPARE(store.deployments().size(), 2);
        QVERIFY(store.isAuthenticated());
    }

    // Leaving the page does not stop the action: it still reloads and returns to the list.
    void actionOutlivesItsPage()
    {
        DeploymentStore& store = signedIn();
        auto actions = actionsFor(queuedUid);
        f->sim.setFault(Route::Cancel, Fault::hold().times(1));
        actions->cancel();
        QTRY_COMPARE(f->sim.heldCount(), 1);
        actions.reset();
        f->sim.releaseHeld();
        QTRY_COMPARE(backs, 1);
        QCOMPARE(shown(queuedUid).state, DeploymentState::Canceled);
        QVERIFY(store.isAuthenticated());
    }
};

QTEST_GUILESS_MAIN(TestDeploymentActions)
#include "tst_deployment_actions.moc"
