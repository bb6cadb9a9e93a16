#include "StoreTestAccount.h"

class TestStoreSignIn : public QObject, StoreTestAccount
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }

    void cleanup() { tearDown(); }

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
};

QTEST_GUILESS_MAIN(TestStoreSignIn)
#include "tst_store_sign_in.moc"
