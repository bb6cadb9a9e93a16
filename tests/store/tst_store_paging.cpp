#include "StoreTestAccount.h"

class TestStorePaging : public QObject, StoreTestAccount
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }

    void cleanup() { tearDown(); }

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
};

QTEST_GUILESS_MAIN(TestStorePaging)
#include "tst_store_paging.moc"
