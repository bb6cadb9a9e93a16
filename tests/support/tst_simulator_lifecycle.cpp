/*
 * Checks how a simulated deployment service behaves as its clock moves, calling it over HTTP and
 * asking the simulator object directly. A test adds a deployment or picks one the fixture offers,
 * steps time with advance(), then reads the JSON answers back and compares states and timestamps
 * with offsets from T0. Because time moves only by these explicit steps, state changes can be
 * pinned to an exact moment. The cases cover the run from queue to end state, canceling,
 * redeploying, seeding and build logs, along with the error answers for bad ids, bodies, queries
 * and accounts.
 */
#include "SimulatorFixture.h"

// QObject has to come first in the base list, as moc requires. The fixture is inherited privately,
// so its members serve as plain helpers inside the tests.
class TestSimulatorLifecycle : public QObject, SimulatorFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so the "ready" and
    // "error" rows of lifecycle() both begin from their own setUp().
    void init() { setUp(); }

    void cleanup() { tearDown(); }

    void lifecycle_data()
    {
        // The column name and type must match the QFETCH in lifecycle(), which looks the value up
        // by that name at run time.
        QTest::addColumn<QString>("finalState");
        QTest::newRow("ready") << u"READY"_s;
        QTest::newRow("error") << u"ERROR"_s;
    }

    void lifecycle()
    {
        QFETCH(QString, finalState);
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = u"prj_blog"_s;
        spec.target = u"production"_s;
        // The two numbers are lengths, not moments: 10000 in the queue, then 30000 building.
        // Created at T0, the deployment starts building at T0 + 10000 and reaches finalState at T0
        // + 40000.
        spec.lifecycle = ApiSimulator::Lifecycle{10000, 30000, finalState};
        const QString uid = m_sim->addDeployment(spec);
        // Sends a new request on each call, so the result reflects the clock at that moment. An
        // empty list gives an empty object here, which then fails the comparisons instead of
        // crashing.
        const auto newest = [&] {
            return get(u"/v6/deployments?limit=1&projectId=prj_blog"_s)
                .json()
                .value(u"deployments"_s)
                .toArray()
                .at(0)
                .toObject();
        };

        QJsonObject d = newest();
        QCOMPARE(d.value(u"uid"_s).toString(), uid);
        QCOMPARE(d.value(u"created"_s).toInteger(), T0);
        QCOMPARE(d.value(u"state"_s).toString(), u"QUEUED"_s);
        // isNull() is true only for a key that is present and null, as a missing key reads as
        // undefined. So buildingAt must be sent as null before the build starts, while ready must
        // not be sent at all.
        QVERIFY(d.value(u"buildingAt"_s).isNull());
        QVERIFY(!d.contains(u"ready"_s));

        // Stops one step short of the change and then takes that step, which pins the boundary:
        // still QUEUED at 9999, BUILDING at exactly 10000.
        m_sim->advance(9999);
        QCOMPARE(newest().value(u"state"_s).toString(), u"QUEUED"_s);
        m_sim->advance(1);
        d = newest();
        QCOMPARE(d.value(u"state"_s).toString(), u"BUILDING"_s);
        QCOMPARE(d.value(u"readyState"_s).toString(), u"BUILDING"_s);
        QCOMPARE(d.value(u"buildingAt"_s).toInteger(), T0 + 10000);
        QVERIFY(d.value(u"aliasAssigned"_s).isNull());

        // The build time counts from buildingAt, so ready is T0 + 10000 + 30000.
        m_sim->advance(30000);
        d = newest();
        QCOMPARE(d.value(u"state"_s).toString(), finalState);
        QCOMPARE(d.value(u"ready"_s).toInteger(), T0 + 40000);
        // Both rows share this line: for ERROR the alias time must be null, for READY it must not
        // be.
        QCOMPARE(d.value(u"aliasAssigned"_s).isNull(), finalState != u"READY"_s);

        // Projects summarise the same clock.
        const QJsonObject blog =
            get(u"/v9/projects?limit=20"_s).json().value(u"projects"_s).toArray().at(0).toObject();
        // Relies on the project that got the new deployment being first in the list.
        QCOMPARE(blog.value(u"latestDeployments"_s).toArray().at(0).toObject().value(u"readyState"_s).toString(),
                 finalState);
    }

    void cancel()
    {
        const auto cancelTarget = [](const QString& uid) { return u"/v12/deployments/%1/cancel"_s.arg(uid); };
        const Result ok = send("PATCH", cancelTarget(m_building));
        QCOMPARE(ok.code(), 200);
        QCOMPARE(ok.json().value(u"id"_s).toString(), m_building);
        QCOMPARE(ok.json().value(u"readyState"_s).toString(), u"CANCELED"_s);
        QCOMPARE(ok.json().value(u"status"_s).toString(), u"CANCELED"_s);

        // Stays canceled on later pages, however far the clock moves.
        m_sim->advance(3600 * 1000);
        const QJsonArray page = get(u"/v6/deployments?limit=100"_s).json().value(u"deployments"_s).toArray();
        // The canceled build is expected at the end of the page, so canceling must not move it up
        // the list.
        QCOMPARE(page.last().toObject().value(u"uid"_s).toString(), m_building);
        QCOMPARE(page.last().toObject().value(u"state"_s).toString(), u"CANCELED"_s);

        // A canceled deployment can't be canceled again, and the refusal is a 400. An id that
        // doesn't exist gets a 404 instead, so a caller can tell the two apart.
        const Result again = send("PATCH", cancelTarget(m_building));
        QCOMPARE(again.code(), 400);
        QCOMPARE(again.errorCode(), u"bad_request"_s);
        QCOMPARE(send("PATCH", cancelTarget(m_siteNewest)).code(), 400);
        const Result unknown = send("PATCH", cancelTarget(u"dpl_missing"_s));
        QCOMPARE(unknown.code(), 404);
        QCOMPARE(unknown.errorCode(), u"not_found"_s);

        // A team's deployment is found only with its teamId.
        ApiSimulator::DeploymentSpec spec;
        spec.account = u"team_alpha"_s;
        spec.projectId = u"prj_app"_s;
        spec.state = u"BUILDING"_s;
        const QString teamUid = m_sim->addDeployment(spec);
        // The order matters: this refused request must leave the deployment BUILDING, or the next
        // one would meet a finished state and not answer 200.
        QCOMPARE(send("PATCH", cancelTarget(teamUid)).code(), 404);
        QCOMPARE(send("PATCH", cancelTarget(teamUid) + u"?teamId=team_alpha"_s).code(), 200);
        QCOMPARE(m_sim->deploymentState(teamUid), u"CANCELED"_s);
    }

    void redeploy()
    {
        // Sets the timeline for copies made by the POST below; it is what makes the copy reach
        // BUILDING after 1000.
        m_sim->setRedeployLifecycle(ApiSimulator::Lifecycle{1000, 5000, u"READY"_s});
        const QByteArray body = QJsonDocument(QJsonObject{{u"deploymentId"_s, m_siteNewest},
                                                          {u"name"_s, u"site"_s},
                                                          {u"target"_s, u"production"_s}})
                                    .toJson(QJsonDocument::Compact);
        // Moves away from T0 so that the copy's created time shows the moment of the request and
        // puts it at the top of the list.
        m_sim->advance(60000);
        const Result r = send("POST", u"/v13/deployments?forceNew=1"_s, kValid, body);
        QCOMPARE(r.code(), 200);
        const QString uid = r.json().value(u"id"_s).toString();
        QVERIFY(uid.startsWith(u"dpl_"_s) && uid != m_siteNewest);
        QCOMPARE(r.json().value(u"readyState"_s).toString(), u"QUEUED"_s);
        QCOMPARE(r.json().value(u"source"_s).toString(), u"redeploy"_s);

        const QJsonObject newest =
            get(u"/v6/deployments?limit=1"_s).json().value(u"deployments"_s).toArray().at(0).toObject();
        QCOMPARE(newest.value(u"uid"_s).toString(), uid);
        QCOMPARE(newest.value(u"created"_s).toInteger(), T0 + 60000);
        // The request body carries neither a project id nor a commit, so prj_site and the commit
        // hash below must have been taken over from the deployment named by deploymentId.
        QCOMPARE(newest.value(u"projectId"_s).toString(), u"prj_site"_s);
        QCOMPARE(newest.value(u"target"_s).toString(), u"production"_s);
        QCOMPARE(newest.value(u"meta"_s).toObject().value(u"githubCommitSha"_s).toString(), u"0123abcd"_s);
        // The entry at index 1 is the one that follows the copy in the list; the copy must have an
        // address of its own.
        QVERIFY(newest.value(u"url"_s).toString() != get(u"/v6/deployments?limit=2"_s)
                                                         .json()
                                                         .value(u"deployments"_s)
                                                         .toArray()
                                                         .at(1)
                                                         .toObject()
                                                         .value(u"url"_s)
                                                         .toString());
        m_sim->advance(1000);
        QCOMPARE(m_sim->deploymentState(uid), u"BUILDING"_s);

        // Without a target the copy is a preview.
        const QByteArray preview =
            QJsonDocument(QJsonObject{{u"deploymentId"_s, m_siteNewest}, {u"name"_s, u"site"_s}}).toJson();
        const Result p = send("POST", u"/v13/deployments?forceNew=1"_s, kValid, preview);
        QCOMPARE(p.code(), 200);
        // The key has to be present with a null value; leaving it out would fail this check.
        QVERIFY(p.json().value(u"target"_s).isNull());
    }

    void redeployErrors_data()
    {
        // This is the path and query of the request, not the deployment target that redeploy()
        // sends in its body.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        const QString path = u"/v13/deployments?forceNew=1"_s;
        QTest::newRow("not json") << path << QByteArray("deploymentId=x") << 400 << u"bad_request"_s;
        QTest::newRow("empty") << path << QByteArray() << 400 << u"bad_request"_s;
        // Valid JSON that isn't an object is refused just like text that doesn't parse.
        QTest::newRow("array") << path << QByteArray("[]") << 400 << u"bad_request"_s;
        QTest::newRow("no deploymentId")
            << path << QByteArray(R"({"name":"site"})") << 400 << u"bad_request"_s;
        // A deploymentId of the wrong type counts as a malformed request, so the answer is 400 and
        // not the 404 of a failed lookup.
        QTest::newRow("numeric deploymentId")
            << path << QByteArray(R"({"deploymentId":7,"name":"site"})") << 400 << u"bad_request"_s;
        QTest::newRow("unknown deployment")
            << path << QByteArray(R"({"deploymentId":"dpl_nope","name":"site"})") << 404 << u"not_found"_s;
        // Qt Test runs this function before init(), so the real id isn't available yet. The %1
        // stands in its place until redeployErrors() fills it in.
        QTest::newRow("other account")
            << path + u"&teamId=team_alpha"_s << QByteArray(R"({"deploymentId":"%1","name":"site"})") << 404
            << u"not_found"_s;
    }

    void redeployErrors()
    {
        QFETCH(QString, target);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, code);
        // Taken before the request so that the last check can show that a refused redeploy adds no
        // deployment.
        const int before = m_sim->deploymentCount();
        // Only the "other account" row has the placeholder; calling arg() on a text without one
        // would print a Qt warning. With a real id filled in, that row's 404 comes from the teamId
        // and not from an unknown deployment.
        if (body.contains("%1"))
            body = QString::fromUtf8(body).arg(m_siteNewest).toUtf8();
        const Result r = send("POST", target, kValid, body);
        QCOMPARE(r.code(), status);
        QCOMPARE(r.errorCode(), code);
        QCOMPARE(m_sim->deploymentCount(), before);
    }

    void seeding()
    {
        // Replaces the simulator in m_sim, so this one has to be seeded, set listening and given
        // its token before the first get().
        m_sim = std::make_unique<ApiSimulator>();
        const ApiSimulator::SampleAccount sample = m_sim->seedSample();
        QCOMPARE(sample.teamIds.size(), 2);
        QCOMPARE(sample.teamProjectIds.size(), 2);
        QVERIFY(!sample.personalProjectIds.isEmpty());
        const QString team = sample.teamIds.at(0);
        const int before = m_sim->deploymentCount();
        m_sim->seedBulk(team, sample.teamProjectIds.value(team).at(0), 1000);
        QCOMPARE(m_sim->deploymentCount(), before + 1000);
        QVERIFY(m_sim->listen());
        m_sim->addToken(u"tok-valid"_s, ApiSimulator::TokenKind::Valid);

        QCOMPARE(get(u"/v2/user"_s).json().value(u"user"_s).toObject().value(u"id"_s).toString(),
                 sample.userId);
        QCOMPARE(get(u"/v2/teams"_s).json().value(u"teams"_s).toArray().size(), 2);
        // The team holds at least the 1000 bulk deployments, so a page of 100 must be full and
        // must point on to a next one.
        const QJsonObject page = get(u"/v6/deployments?limit=100&teamId=%1"_s.arg(team)).json();
        QCOMPARE(page.value(u"deployments"_s).toArray().size(), 100);
        QVERIFY(!page.value(u"pagination"_s).toObject().value(u"next"_s).isNull());

        // The personal account has something on its way, with and without git meta around it.
        QStringList states;
        // In the loop the conditional picks one of these two variables and assigns to it: a
        // missing or empty meta sets withoutMeta, anything else sets withMeta.
        bool withMeta = false;
        bool withoutMeta = false;
        for (const QJsonValue& v :
             get(u"/v6/deployments?limit=100"_s).json().value(u"deployments"_s).toArray()) {
            const QJsonObject d = v.toObject();
            states.append(d.value(u"state"_s).toString());
            (d.value(u"meta"_s).toObject().isEmpty() ? withoutMeta : withMeta) = true;
        }
        // Either unfinished state will do here, but READY and ERROR must both occur.
        QVERIFY(states.contains(u"QUEUED"_s) || states.contains(u"BUILDING"_s));
        QVERIFY(states.contains(u"READY"_s) && states.contains(u"ERROR"_s));
        QVERIFY(withMeta && withoutMeta);
    }

    // The build log of the events route: a running build's grows as the clock moves, a failed
    // one's ends with its error and exit, and the query reads as the reference has it.
    void buildEvents()
    {
        // The events route answers with a bare array, so the body is parsed here. A body that
        // isn't an array becomes an empty one and fails the size checks.
        const auto events = [](const Result& r) { return QJsonDocument::fromJson(r.body).array(); };
        const QString path = u"/v3/deployments/"_s + m_building + u"/events"_s;
        const Result first = get(path + u"?limit=-1"_s);
        QCOMPARE(first.code(), 200);
        QVERIFY(first.contentType.startsWith("application/json"));
        const QJsonArray early = events(first);
        QVERIFY(!early.isEmpty());
        // Starting at 0 lets the first event pass. After that times may repeat but never go back,
        // and none may lie beyond the clock, which still stands at T0.
        qint64 previous = 0;
        for (const QJsonValue& v : early) {
            const QJsonObject e = v.toObject();
            const QJsonObject payload = e.value(u"payload"_s).toObject();
            QVERIFY(!e.value(u"type"_s).toString().isEmpty());
            QCOMPARE(payload.value(u"deploymentId"_s).toString(), m_building);
            QVERIFY(!payload.value(u"id"_s).toString().isEmpty());
            QVERIFY(!payload.value(u"serial"_s).toString().isEmpty());
            QCOMPARE(payload.value(u"date"_s).toInteger(), e.value(u"created"_s).toInteger());
            QVERIFY(e.value(u"created"_s).toInteger() >= previous);
            QVERIFY(e.value(u"created"_s).toInteger() <= T0);
            previous = e.value(u"created"_s).toInteger();
            QVERIFY(e.value(u"type"_s).toString() != u"exit"_s);
        }
        m_sim->advance(30'000);
        const QJsonArray later = events(get(path + u"?limit=-1"_s));
        QVERIFY(later.size() > early.size());
        // The log only grows at its end: if early held 6 events, the event at index 5 must be the
        // same in both answers.
        QCOMPARE(later.at(early.size() - 1), early.last());

        // Backward: the newest first; limit counts from that end, since and until include their moment.
        const QJsonArray back = events(get(path + u"?direction=backward&limit=3"_s));
        QCOMPARE(back.size(), 3);
        QCOMPARE(back.at(0), later.last());
        QCOMPARE(back.at(2), later.at(later.size() - 3));
        // Needs at least six events, with the one at index 5 not sharing its time with a
        // neighbour. Then since starts at index 5, and until read backward gives 5 and then 4.
        const qint64 t = later.at(5).toObject().value(u"created"_s).toInteger();
        const QJsonArray since = events(get(path + u"?since="_s + QString::number(t) + u"&limit=2"_s));
        QCOMPARE(since.size(), 2);
        QCOMPARE(since.at(0), later.at(5));
        const QJsonArray until = events(get(path + u"?direction=backward&until="_s + QString::number(t) + u"&limit=2"_s));
        QCOMPARE(until.at(0), later.at(5));
        QCOMPARE(until.at(1), later.at(4));

        // A failed build, asked for by its address.
        ApiSimulator::DeploymentSpec failed;
        failed.projectId = u"prj_site"_s;
        // Set well before T0 so that the build has already failed and its log is complete when it
        // is requested.
        failed.created = T0 - 600'000;
        failed.state = u"ERROR"_s;
        failed.url = u"site-broken-alpha.vercel.app"_s;
        const QString failedUid = m_sim->addDeployment(failed);
        const QJsonArray tail = events(get(u"/v3/deployments/site-broken-alpha.vercel.app/events?direction=backward&limit=2"_s));
        QCOMPARE(tail.size(), 2);
        // Read backward, the closing state event comes first and the exit second, so in time order
        // the exit is logged before the ERROR state.
        QCOMPARE(tail.at(0).toObject().value(u"type"_s).toString(), u"deployment-state"_s);
        QCOMPARE(tail.at(0).toObject().value(u"payload"_s).toObject().value(u"info"_s).toObject()
                     .value(u"readyState"_s).toString(), u"ERROR"_s);
        QCOMPARE(tail.at(1).toObject().value(u"type"_s).toString(), u"exit"_s);
        QVERIFY(tail.at(1).toObject().value(u"payload"_s).toObject().value(u"text"_s).toString()
                    .contains(u"exited with 1"_s));
        const QByteArray whole = get(u"/v3/deployments/"_s + failedUid + u"/events?limit=-1"_s).body;
        QVERIFY(whole.contains(R"("type":"command")"));
        QVERIFY(whole.contains(R"("type":"stderr")"));
        QVERIFY(whole.contains("npm install"));
        QVERIFY(whole.contains("\\u001b[33mnpm warn"));

        // Only the account's own deployments, and the query's forms are checked.
        const QString team = m_sim->addDeployment([] {
            ApiSimulator::DeploymentSpec spec;
            spec.account = u"team_alpha"_s;
            spec.projectId = u"prj_app"_s;
            spec.created = T0 - 60'000;
            return spec;
        }());
        QCOMPARE(get(u"/v3/deployments/"_s + team + u"/events"_s).code(), 404);
        QCOMPARE(get(u"/v3/deployments/"_s + team + u"/events?teamId=team_alpha"_s).code(), 200);
        QCOMPARE(get(u"/v3/deployments/dpl_unknown/events"_s).code(), 404);
        // The same path answered 200 above, so the changed direction, limit or token alone
        // accounts for each refusal.
        QCOMPARE(get(path + u"?direction=sideways"_s).code(), 400);
        QCOMPARE(get(path + u"?limit=many"_s).code(), 400);
        QCOMPARE(get(path, kRevoked).code(), 403);
    }
};

// Creates main() with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSimulatorLifecycle)
#include "tst_simulator_lifecycle.moc"
