/*
 * Checks how the client reads a deployment's build log: the query it sends, the order of the
 * events it returns, and the errors it passes on. The first test adds a failed deployment to the
 * simulator and reads its log in both directions; the others set a fixed answer on the events
 * route. In each case the client call comes after the simulator has been prepared, and the logged
 * targets or returned events are compared.
 */
#include "ApiTestClient.h"

class TestVercelAPIEvents : public QObject, ApiTestClient
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }

    void cleanup() { tearDown(); }

    // The events route: the query the reference names, in the order the client builds it, and a
    // log read backward comes back oldest first like one read forward.
    void deploymentEvents()
    {
        const QString team = sample.teamIds.first();
        ApiSimulator::DeploymentSpec spec;
        spec.account = team;
        spec.projectId = sample.teamProjectIds.value(team).first();
        spec.state = u"ERROR"_s;
        // Times are in milliseconds, so the deployment was created two minutes before the
        // simulator's present.
        spec.created = sim->now() - 120'000;
        const QString uid = sim->addDeployment(spec);
        QVERIFY(run(keychain->saveTeamId(team)));

        using Query = VercelAPI::EventsQuery;
        // The fields are direction, limit, since and until, in that order. An empty since or until
        // leaves its parameter out of the address, as the expected targets below show.
        auto newest = run(api->fetchDeploymentEvents(uid, Query{Query::Direction::Backward, 5, {}, {}}));
        QVERIFY2(newest, qPrintable(describe(newest)));
        QCOMPARE(newest->size(), 5);
        // The comparison is strict, so events with equal times count as sorted; only a step back
        // in time fails.
        QVERIFY(std::is_sorted(newest->cbegin(), newest->cend(),
                               [](const BuildEvent& a, const BuildEvent& b) { return a.created < b.created; }));
        // The end of a failed build is its error and exit.
        QCOMPARE(newest->at(3).type, u"exit"_s);
        QVERIFY(newest->at(3).text.contains(u"exited with 1"_s));

        // The time of the oldest of the five events becomes the bound for the next two reads.
        const qint64 since = newest->first().created;
        auto forward = run(api->fetchDeploymentEvents(uid, Query{Query::Direction::Forward, 3, since, {}}));
        QVERIFY2(forward, qPrintable(describe(forward)));
        QCOMPARE(forward->size(), 3);
        // since is inclusive: reading forward from that time starts with the very event it was
        // taken from.
        QCOMPARE(forward->first().id, newest->first().id);
        auto until = run(api->fetchDeploymentEvents(uid, Query{Query::Direction::Backward, 2, {}, since}));
        QVERIFY2(until, qPrintable(describe(until)));
        // until is inclusive too. The same event now ends the page, because a backward read is
        // also returned oldest first.
        QCOMPARE(until->last().id, newest->first().id);

        // follow=0 is sent although the query has no field for it, and teamId comes after all the
        // others.
        QCOMPARE(targets(),
                 (QStringList{
                     u"GET /v3/deployments/"_s + uid + u"/events?direction=backward&follow=0&limit=5&teamId="_s + team,
                     u"GET /v3/deployments/"_s + uid + u"/events?direction=forward&follow=0&limit=3&since="_s +
                         QString::number(since) + u"&teamId="_s + team,
                     u"GET /v3/deployments/"_s + uid + u"/events?direction=backward&follow=0&limit=2&until="_s +
                         QString::number(since) + u"&teamId="_s + team,
                 }));

        // An id of outside origin cannot add a query parameter or a path segment.
        sim->clearLog();
        QVERIFY(!run(api->fetchDeploymentEvents(u"x/../../v2/user?limit=1&"_s, Query{})));
        // Slashes, the question mark, equals sign and ampersand are percent-encoded, so the whole
        // id stays one path segment: "x/.." becomes "x%2F..". The lookup fails, but after exactly
        // one request to the events route.
        QCOMPARE(targets().size(), 1);
        QVERIFY(targets().first().startsWith(u"GET /v3/deployments/x%2F..%2F..%2Fv2%2Fuser%3Flimit%3D1%26/events?"_s));
    }

    // Read backward, events of one moment come newest first; the log shows them in the order written.
    void backwardPageOfOneMoment()
    {
        // Sorting by time alone wouldn't do. The body holds third (20), second (10), first (10); a
        // stable sort by created would give second, first, third. The page has to come out as
        // first, second, third.
        const QByteArray body = R"([{"type":"stdout","created":20,"payload":{"text":"third","id":"c","serial":"20:3"}},
            {"type":"stdout","created":10,"payload":{"text":"second","id":"b","serial":"10:2"}},
            {"type":"stdout","created":10,"payload":{"text":"first","id":"a","serial":"10:1"}}])"_ba;
        sim->setFault(Route::Events, Fault::respond(200, body));
        auto events = run(api->fetchDeploymentEvents(u"dpl_any"_s, VercelAPI::EventsQuery{}));
        QVERIFY2(events, qPrintable(describe(events)));
        QStringList texts;
        for (const BuildEvent& e : *events)
            texts << e.text;
        QCOMPARE(texts, (QStringList{u"first"_s, u"second"_s, u"third"_s}));
    }

    // What fails reaches the caller as the client's usual error.
    void deploymentEventsFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");

        QTest::newRow("403 without access to logs")
            << 403 << R"({"error":{"code":"forbidden","message":"Not authorized"}})"_ba
            << u"Vercel returned an error (403): Not authorized"_s;
        QTest::newRow("404") << 404 << R"({"error":{"code":"not_found","message":"Deployment not found"}})"_ba
                             << u"Vercel returned an error (404): Deployment not found"_s;
        // An object where the array of events belongs is an error, not an empty log.
        QTest::newRow("odd body") << 200 << R"({"events":"soon"})"_ba
                                  << u"Failed to decode response: expected an array of events, found an object"_s;
        QTest::newRow("bad element") << 200 << R"([{"type":1,"created":1}])"_ba
                                     << u"Failed to decode response: [0].type: expected a string"_s;
    }

    void deploymentEventsFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        sim->setFault(Route::Events, Fault::respond(status, body));
        auto events = run(api->fetchDeploymentEvents(u"dpl_any"_s, VercelAPI::EventsQuery{}));
        QVERIFY(!events);
        // Only the start is compared, so a row may leave out the end of a message, such as what
        // was found in place of the expected string.
        QVERIFY2(events.error().description().startsWith(message), qPrintable(events.error().description()));
    }
};

QTEST_GUILESS_MAIN(TestVercelAPIEvents)
#include "tst_vercel_api_events.moc"
