/*
 * Follows deployments that appear while the demo service runs, polling them through the real API
 * client. A test starts the service with its own Timing; the `created` spy then names the new
 * deployments by the uid in the signal's first argument, while newest(), page() and pollUntil()
 * show what the client sees of them. The service goes on during waits, so the spy and the lists
 * keep growing, and tests that compare the two copy the spy's contents at a chosen moment.
 * Together they cover the order of states, the outcomes, and which deployments are dropped once
 * there are too many.
 */
#include "DemoTestClient.h"

class TestDemoBuilds : public QObject, DemoTestClient
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each data row, so that every row gets a service with its own timing and an empty
    // spy.
    void cleanup() { tearDown(); }

    void buildsAsTheClientSeesIt_data()
    {
        QTest::addColumn<bool>("redeploy");
        QTest::addColumn<QStringList>("finals");
        QTest::newRow("new deployment") << false << QStringList{u"READY"_s, u"ERROR"_s};
        // Redeploys are meant to succeed.
        QTest::newRow("redeploy") << true << QStringList{u"READY"_s};
    }

    // Follows a single deployment through its four states. For a redeploy the scenario's own first
    // deployment is an hour away; otherwise it comes after 50 ms and the next an hour later.
    // Either way just one new deployment turns up during the test, and its phases add up to 3.6 s
    // at most, well within the 30 s of pollUntil().
    void buildsAsTheClientSeesIt()
    {
        QFETCH(bool, redeploy);
        QFETCH(QStringList, finals);
        // Phases long enough for a poll to land in each, however slow the machine.
        startDemo(Timing{.firstDelay = redeploy ? 1h : 50ms,
                         .minInterval = 1h,
                         .maxInterval = 1h,
                         .minQueued = 1000ms,
                         .maxQueued = 1200ms,
                         .minInitializing = 1000ms,
                         .maxInitializing = 1200ms,
                         .minBuilding = 1000ms,
                         .maxBuilding = 1200ms,
                         .failureRatio = 0.5,
                         .seed = 5});
        if (QTest::currentTestFailed())
            return;

        // The one deployment that is new: the redeployed one, or the one the scenario announced.
        QSet<QString> known;
        QString uid;
        // A redeploy is not announced through the spy, so its result is recognised as the uid that
        // was not there before. The known uids must therefore be collected before redeploy() is
        // called.
        if (redeploy) {
            auto before = newest();
            QVERIFY2(before, qPrintable(failure));
            for (const Deployment& d : *before)
                known.insert(d.uid);
            // newest() leaves the last account selected; this switches back to the personal one,
            // whose newest deployment is redeployed.
            auto source = page(QString());
            QVERIFY2(source, qPrintable(failure));
            auto redeployed = run(api->redeploy(source->deployments.first()));
            QVERIFY2(redeployed, qPrintable(describe(redeployed)));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(created->size(), 1, 30000);
            uid = created->first().first().toString();
        }
        const auto isTheNewOne = [&](const Deployment& d) {
            return redeploy ? !known.contains(d.uid) : d.uid == uid;
        };

        QStringList states;
        qint64 createdAt = 0;
        // Notes a state only when it differs from the last one noted, so polls reading QUEUED,
        // QUEUED, BUILDING would leave two entries. A deployment not listed yet just means another
        // poll.
        const bool finished = pollUntil([&](const QList<Deployment>& seen) {
            const auto it = std::find_if(seen.begin(), seen.end(), isTheNewOne);
            if (it == seen.end())
                return false;
            createdAt = it->created;
            if (states.isEmpty() || states.last() != it->stateText())
                states << it->stateText();
            return !unfinished(*it);
        });
        QVERIFY2(finished, qPrintable(failure + u": "_s + states.join(u' ')));
        // Checked before the at() calls, which need four entries. A phase that was missed or came
        // back would change the count.
        QCOMPARE(states.size(), 4);
        QCOMPARE(states.at(0), u"QUEUED"_s);
        QCOMPARE(states.at(1), u"INITIALIZING"_s);
        QCOMPARE(states.at(2), u"BUILDING"_s);
        QVERIFY2(finals.contains(states.at(3)), qPrintable(states.at(3)));
        // Stamped with the real time, as the clock follows it.
        QVERIFY(std::abs(createdAt - QDateTime::currentMSecsSinceEpoch()) < 60'000);
        // Confirms what the two ways of finding the deployment rest on: the spy stays empty for a
        // redeploy and holds one entry otherwise.
        QCOMPARE(created->size(), redeploy ? 0 : 1);
    }

    void outcomes_data()
    {
        QTest::addColumn<double>("failureRatio");
        QTest::addColumn<QStringList>("finals");
        QTest::newRow("never fails") << 0.0 << QStringList{u"READY"_s};
        // Listed alphabetically, because outcomes() sorts the states it saw before comparing.
        QTest::newRow("one in four fails") << 0.25 << QStringList{u"ERROR"_s, u"READY"_s};
        QTest::newRow("always fails") << 1.0 << QStringList{u"ERROR"_s};
    }

    void outcomes()
    {
        QFETCH(double, failureRatio);
        QFETCH(QStringList, finals);
        startDemo(Timing{.firstDelay = 0ms,
                         .minInterval = 20ms,
                         .maxInterval = 40ms,
                         .minQueued = 5ms,
                         .maxQueued = 10ms,
                         .minInitializing = 1ms,
                         .maxInitializing = 5ms,
                         .minBuilding = 10ms,
                         .maxBuilding = 30ms,
                         .failureRatio = failureRatio,
                         .seed = 1234});
        if (QTest::currentTestFailed())
            return;

        // Only the first 24 are judged, though more keep coming. They must be enough to reach
        // every project once and, in the mixed row, to show both outcomes.
        constexpr int count = 24;
        QTRY_VERIFY_WITH_TIMEOUT(created->size() >= count, 30000);
        QSet<QString> wanted;
        for (int i = 0; i < count; ++i)
            wanted.insert(created->at(i).first().toString());

        // Gathers across polls, so a deployment counts once it was seen finished, even if later
        // polls no longer list it.
        QHash<QString, Deployment> ended;
        QVERIFY2(pollUntil([&](const QList<Deployment>& seen) {
                     for (const Deployment& d : seen) {
                         if (wanted.contains(d.uid) && !unfinished(d))
                             ended.insert(d.uid, d);
                     }
                     // Only wanted uids are inserted and a repeated one replaces itself, so the
                     // size cannot jump past 24.
                     return ended.size() == count;
                 }),
                 qPrintable(failure));
        QSet<QString> states;
        QSet<QString> projects;
        for (const Deployment& d : std::as_const(ended)) {
            states.insert(d.stateText());
            projects.insert(d.name);
        }
        QStringList sorted = states.values();
        sorted.sort();
        QCOMPARE(sorted, finals);

        // The new deployments take the projects in turn, all but the one never deployed.
        int projectCount = 0;
        for (const QString& account : std::as_const(accounts)) {
            QVERIFY(useAccount(account));
            auto list = run(api->fetchProjects(100));
            QVERIFY2(list, qPrintable(describe(list)));
            projectCount += int(std::count_if(list->begin(), list->end(),
                                              [](const Project& p) { return p.name != u"sandbox"_s; }));
        }
        QVERIFY(!projects.contains(u"sandbox"_s));
        // Project names form one set over all accounts, while projectCount adds the accounts up,
        // so this holds only as long as no two accounts share a project name.
        QCOMPARE(projects.size(), projectCount);
    }

    void historyStaysBounded()
    {
        // Above the deployments it must keep whatever the count: one live per project, a build or two.
        constexpr int kept = 20;
        // A build takes 6 ms at most and a new one starts every 5 to 10 ms, so the limit of 20 is
        // passed quickly and few builds are unfinished at once.
        const Timing timing{.firstDelay = 0ms,
                            .minInterval = 5ms,
                            .maxInterval = 10ms,
                            .minQueued = 1ms,
                            .maxQueued = 2ms,
                            .minInitializing = 1ms,
                            .maxInitializing = 1ms,
                            .minBuilding = 1ms,
                            .maxBuilding = 3ms,
                            .seed = 99,
                            .maxGenerated = kept};
        startDemo(timing);
        if (QTest::currentTestFailed())
            return;
        const auto generatedSoFar = [&] {
            QSet<QString> uids;
            for (const QList<QVariant>& signal : std::as_const(*created))
                uids.insert(signal.first().toString());
            return uids;
        };
        auto initial = newest();
        QVERIFY2(initial, qPrintable(failure));
        QSet<QString> history;
        for (const Deployment& d : *initial)
            history.insert(d.uid);
        // With no first delay, new deployments may already be in the initial lists. The spy is
        // read after them, so that those made during the reads are taken out as well.
        history.subtract(generatedSoFar());

        QTRY_VERIFY_WITH_TIMEOUT(created->size() >= 8 * kept, 60000);
        // This set and the ordered copy below are taken with no wait between them, so both
        // describe the same deployments.
        const QSet<QString> generated = generatedSoFar();
        const QList<QList<QVariant>> order = *created;

        QHash<QString, Deployment> present;
        for (const QString& account : std::as_const(accounts)) {
            auto response = page(account);
            QVERIFY2(response, qPrintable(failure));
            // One page holds all of an account, so nothing escapes the count.
            QVERIFY(!response->pagination || !response->pagination->next);
            for (const Deployment& d : response->deployments)
                present.insert(d.uid, d);
        }
        // The accounts are read one after the other, but a deployment once dropped never comes
        // back, so those made before the first read are counted against one moment.
        QSet<QString> generatedPresent(present.keyBegin(), present.keyEnd());
        // Leaves out the history and whatever was made while the accounts were being read.
        generatedPresent.intersect(generated);
        QVERIFY2(generatedPresent.size() <= kept, qPrintable(QString::number(generatedPresent.size())));
        QVERIFY(!generatedPresent.isEmpty());
        // The older half finished long ago: what is left of it is there only for being live.
        for (qsizetype i = 0; i < order.size() / 2; ++i) {
            // Of 160 recorded, the first 80 are checked. Being gone is fine; the end check also
            // has to come first, as there is nothing to ask isLiveProduction() of then.
            const auto it = present.constFind(order.at(i).first().toString());
            QVERIFY2(it == present.cend() || it->isLiveProduction(), qPrintable(QString::number(i)));
        }
        // The history itself is never dropped.
        for (const QString& uid : std::as_const(history))
            QVERIFY2(present.contains(uid), qPrintable(uid));
    }

    // Dropping must not take a build from under the client's eyes, nor a project's live deployment.
    void droppingSparesBuildsAndLiveOnes()
    {
        // 100 ms queued, none initializing and 300 ms building. With a new one every 30 to 50 ms,
        // some 8 to 13 builds run at once, far above the limit of one, so there is constant
        // pressure to drop.
        constexpr qint64 lifetime = 400; // queued and building
        startDemo(Timing{.firstDelay = 0ms,
                         .minInterval = 30ms,
                         .maxInterval = 50ms,
                         .minQueued = 100ms,
                         .maxQueued = 100ms,
                         .minInitializing = 0ms,
                         .maxInitializing = 0ms,
                         .minBuilding = 300ms,
                         .maxBuilding = 300ms,
                         .failureRatio = 0.0,
                         .seed = 21,
                         .maxGenerated = 1});
        if (QTest::currentTestFailed())
            return;

        struct Seen
        {
            QString project;
            qint64 created = 0;
            bool production = false;
            bool unfinished = false;
        };
        QHash<QString, Seen> seen; // generated deployments the client has come across
        QSet<QString> vanished;
        QList<Deployment> last;
        qint64 lastStart = 0;
        const QDeadlineTimer deadline(60s);
        while (created->size() < 40 && !deadline.hasExpired()) {
            // The clock is read on both sides of the requests: start tells what had surely
            // finished before them, end what was surely still running after them.
            const qint64 start = QDateTime::currentMSecsSinceEpoch();
            auto list = newest();
            QVERIFY2(list, qPrintable(failure));
            const qint64 end = QDateTime::currentMSecsSinceEpoch();
            QSet<QString> generated;
            for (const QList<QVariant>& signal : std::as_const(*created))
                generated.insert(signal.first().toString());
            QSet<QString> present;
            for (const Deployment& d : std::as_const(*list)) {
                if (!generated.contains(d.uid))
                    continue;
                present.insert(d.uid);
                Seen& s = seen[d.uid];
                // The old flag is carried over, so unfinished means that the client saw the build
                // running at some time, not that it still is.
                s = {d.name, d.created, d.target == u"production"_s, s.unfinished || unfinished(d)};
            }
            for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
                // A build made at 1000 runs until 1400. Missing from lists read by 1350, it was
                // dropped while running; at 1450 it may have finished, so its absence proves
                // nothing.
                if (it->unfinished && !present.contains(it.key()) && end < it->created + lifetime)
                    vanished.insert(it.key());
            }
            // Keeps the latest lists for the checks after the loop, along with the time their
            // reading began.
            last = *std::move(list);
            lastStart = start;
            QTest::qWait(10);
        }
        // The loop also ends at its deadline, so this tells a finished run from one that ran out
        // of time.
        QVERIFY(created->size() >= 40);
        QVERIFY2(vanished.isEmpty(), qPrintable(vanished.values().join(u' ')));

        // A project whose new production deployment has surely finished is live at a new one.
        QSet<QString> generated;
        for (const QList<QVariant>& signal : std::as_const(*created))
            generated.insert(signal.first().toString());
        QSet<QString> checked;
        for (const Seen& s : std::as_const(seen)) {
            // The 200 ms are slack for late timers: one made at 1000 is considered only if the
            // last read began after 1600. One such deployment per project is enough.
            if (!s.production || s.created + lifetime + 200 >= lastStart || checked.contains(s.project))
                continue;
            checked.insert(s.project);
            const auto live = std::find_if(last.cbegin(), last.cend(), [&](const Deployment& d) {
                return d.name == s.project && d.isLiveProduction();
            });
            QVERIFY2(live != last.cend(), qPrintable(s.project));
            // The live one need not be the deployment in s, since a newer one may have taken over,
            // but it must not come from the history.
            QVERIFY2(generated.contains(live->uid), qPrintable(s.project));
        }
        // Without a single project checked, the loop above would pass without having shown
        // anything.
        QVERIFY(!checked.isEmpty());
    }

    void defaultTimingShowsABuildSoon()
    {
        // Sets the seed alone, as the default delays and durations are what is being tested.
        startDemo(Timing{.seed = 3});
        if (QTest::currentTestFailed())
            return;
        auto initial = newest();
        QVERIFY2(initial, qPrintable(failure));
        // Holds only if the default first delay outlasts the start and these reads; it shows that
        // a build found below began afterwards.
        QVERIFY(std::none_of(initial->begin(), initial->end(), unfinished));

        // A newcomer sees the icon change within seconds, in the personal account a fresh sign-in shows.
        const QDeadlineTimer deadline(10s);
        bool building = false;
        while (!building && !deadline.hasExpired()) {
            auto response = page(QString());
            QVERIFY2(response, qPrintable(failure));
            building = std::any_of(response->deployments.begin(), response->deployments.end(), unfinished);
            if (!building)
                QTest::qWait(50);
        }
        // Fails when the ten seconds ran out, as the loop then ends with the flag still false.
        QVERIFY(building);
    }
};

QTEST_GUILESS_MAIN(TestDemoBuilds)
#include "tst_demo_builds.moc"
