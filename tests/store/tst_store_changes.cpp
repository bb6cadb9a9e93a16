#include "StoreTestAccount.h"

class TestStoreChanges : public QObject, StoreTestAccount
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }

    void cleanup() { tearDown(); }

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

QTEST_GUILESS_MAIN(TestStoreChanges)
#include "tst_store_changes.moc"
