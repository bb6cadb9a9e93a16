/*
 * Checks what the client puts on the wire: methods, targets, headers and bodies, how often a
 * request arrives, and on which connection. The tests make client calls and then read the
 * simulator's request log, its connection count or the state of its deployments. Since those
 * accumulate, a test clears the log or notes a count before the step it measures. Others check
 * that a missing token or an unusable address or token stops a call before anything is sent.
 */
#include "ApiTestClient.h"

class TestVercelAPIRequests : public QObject, ApiTestClient
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }

    void cleanup() { tearDown(); }

    void getCarriesBearerAndItsManners()
    {
        auto user = run(api->fetchUser());
        QVERIFY2(user, qPrintable(describe(user)));
        QCOMPARE(user->id, sample.userId);

        const auto log = sim->requests();
        // One call must make exactly one request, and the indexing below relies on that entry
        // being there.
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].method, "GET");
        QCOMPARE(log[0].target, u"/v2/user"_s);
        QCOMPARE(log[0].header("Authorization"), "Bearer " + token.toLatin1());
        QCOMPARE(log[0].header("Content-Type"), "application/json");
        QCOMPARE(log[0].header("Accept"), "application/json");
        // The version macro has to be a string literal, because it is joined to the prefix at
        // compile time.
        QCOMPARE(log[0].header("User-Agent"), QByteArray("Quorvane/" QUORVANE_VERSION));
        QVERIFY(log[0].body.isEmpty());
        QVERIFY(log[0].header("Cookie").isEmpty());
    }

    // A connection that closes after the service acted, but before it answered, must not make the
    // client ask again: a second redeploy is a second build. The GET before it leaves a kept-alive
    // connection for the change to go out on, the case in which the network layer resends.
    void changesReachTheServiceAtMostOnce_data()
    {
        QTest::addColumn<bool>("redeploy");
        QTest::addColumn<bool>("warmConnection");
        QTest::newRow("cancel, new connection") << false << false;
        QTest::newRow("cancel, kept-alive connection") << false << true;
        QTest::newRow("redeploy, new connection") << true << false;
        QTest::newRow("redeploy, kept-alive connection") << true << true;
    }

    void changesReachTheServiceAtMostOnce()
    {
        QFETCH(bool, redeploy);
        QFETCH(bool, warmConnection);
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = sample.personalProjectIds.first();
        // The deployment must still be building: the simulator refuses to cancel one that is
        // READY.
        spec.state = u"BUILDING"_s;
        const QString building = sim->addDeployment(spec);
        // A second deployment whose cancellation marks the end of the log. It is separate from the
        // first, so the two requests can be told apart by their ids.
        const QString marker = sim->addDeployment(spec);
        if (warmConnection)
            QVERIFY(run(api->fetchUser()));
        // Drops the warming GET from the log, so that the counts below cover only the change and
        // the marker.
        sim->clearLog();
        // Taken after both deployments were added, so any later growth comes from the redeploy.
        const int before = sim->deploymentCount();

        // The simulator carries out the change and then closes without an answer. The fault holds
        // for one request, so a resend would be answered normally and show up in the log.
        sim->setFault(redeploy ? Route::Redeploy : Route::Cancel, Fault::closeAfterApplying().times(1));
        Deployment d;
        d.uid = building;
        d.name = u"portfolio"_s;
        const auto result = redeploy ? run(api->redeploy(d)) : run(api->cancelDeployment(building));
        QVERIFY(!result);
        QVERIFY2(result.error().transportError(), qPrintable(describe(result)));
        // The caller gets a message of its own for this case instead of the plain transport error
        // text.
        QCOMPARE(describe(result), QString(VercelAPI::notRepeatedMessage));
        // A change goes on a fresh connection, as a resend would: once the next one is answered,
        // a resend made before it would have arrived too.
        QVERIFY(run(api->cancelDeployment(marker)));
        const QStringList asked = targets();
        // One change and one marker. A resent change would make three.
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked.at(1).endsWith(marker + u"/cancel"_s), qPrintable(asked.join(u", "_s)));
        // The change did take effect even though the client saw a failure: a redeploy adds exactly
        // one deployment, and a cancel adds none but leaves the state CANCELED.
        QCOMPARE(sim->deploymentCount(), before + (redeploy ? 1 : 0));
        if (!redeploy)
            QCOMPARE(sim->deploymentState(building), u"CANCELED"_s);
    }

    // Each change has a connection of its own, so none can meet a kept-alive connection that the
    // service is closing just then; reads share theirs.
    void changesGoOnFreshConnections()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = sample.personalProjectIds.first();
        spec.state = u"BUILDING"_s;
        QStringList building;
        for (int i = 0; i < 2; ++i)
            building << sim->addDeployment(spec);
        const int before = sim->connectionCount();
        QVERIFY(run(api->fetchUser()));
        QVERIFY(run(api->fetchTeams()));
        // Both reads went over one connection, so the count rises by one and not by two.
        QCOMPARE(sim->connectionCount(), before + 1);
        QVERIFY(run(api->cancelDeployment(building.at(0))));
        QVERIFY(run(api->cancelDeployment(building.at(1))));
        QVERIFY(run(api->fetchUser()));
        // One connection for the reads and one for each cancel makes three. The last read opens no
        // fourth: it goes back to the connection of the first two.
        QCOMPARE(sim->connectionCount(), before + 3);
        QCOMPARE(sim->requests().last().header("Connection"), "Keep-Alive");
        // Five requests were made, so the last but one is the second cancel. It asks for its
        // connection to be closed, while the read after it asks to keep its own.
        QCOMPARE(sim->requests().at(sim->requests().size() - 2).header("Connection"), "close");
    }

    // Reads may be repeated by the network layer; the fault still reaches the client as a failure.
    void closedReadFails()
    {
        QVERIFY(run(api->fetchUser()));
        // Set without times(), so the fault also meets any repeat the network layer makes, and the
        // call can't succeed on a second try.
        sim->setFault(Route::Teams, Fault::closeAfterApplying());
        auto teams = run(api->fetchTeams());
        QVERIFY(!teams);
        QVERIFY2(teams.error().transportError(), qPrintable(describe(teams)));
        // The number of copies is only printed, not checked, because repeating a read is up to the
        // network layer.
        qInfo() << "GET /v2/teams reached the simulator" << targets().count(u"GET /v2/teams"_s) << "times";
        // Every copy but the first came after the simulator had closed the connection under it.
        int asked = 0;
        // Counts just the requests the simulator lists as asked, so repeats don't disturb the
        // expected 1.
        for (const auto& r : sim->requestsAsked())
            asked += r.target == u"/v2/teams"_s ? 1 : 0;
        QCOMPARE(asked, 1);
    }

    void retryHintOfRateLimitsAndOutages_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QList<QByteArray>>("headers"); // name, value, name, value ...
        QTest::addColumn<qint64>("afterSeconds");       // -1: none
        QTest::addColumn<qint64>("atMs");               // -1: none
        using H = QList<QByteArray>;
        // With both headers present, Retry-After decides and the reset time is ignored: atMs stays
        // unset.
        QTest::newRow("429 Retry-After wins") << 429 << H{"Retry-After", "42", "X-RateLimit-Reset", "1718000100"}
                                              << qint64(42) << qint64(-1);
        // The reset header is in seconds since the epoch and the hint in milliseconds: 1718000100
        // becomes 1718000100000.
        QTest::newRow("429 reset only") << 429 << H{"X-RateLimit-Reset", "1718000100"} << qint64(-1)
                                        << qint64(1718000100000);
        // Retry-After may also be an HTTP date. This one names the same instant as the row above,
        // so it must give the same atMs and no afterSeconds.
        QTest::newRow("503 HTTP date") << 503 << H{"Retry-After", "Mon, 10 Jun 2024 06:15:00 GMT"} << qint64(-1)
                                       << qint64(1718000100000);
        QTest::newRow("503 without") << 503 << H{} << qint64(-1) << qint64(-1);
        // A word that is neither a number nor a date, and a negative reset time, are both dropped.
        // The hint is then empty, but the error itself still comes through.
        QTest::newRow("garbage") << 429 << H{"Retry-After", "soon", "X-RateLimit-Reset", "-5"} << qint64(-1)
                                 << qint64(-1);
    }

    void retryHintOfRateLimitsAndOutages()
    {
        QFETCH(int, status);
        QFETCH(QList<QByteArray>, headers);
        QFETCH(qint64, afterSeconds);
        QFETCH(qint64, atMs);
        Fault fault = Fault::respond(status, R"({"error":{"code":"x","message":"Slow down"}})");
        // Takes the list two at a time, name then value. The i + 1 test keeps the last read inside
        // the list and passes over a name left without a value.
        for (qsizetype i = 0; i + 1 < headers.size(); i += 2)
            fault.withHeader(headers[i], headers[i + 1]);
        sim->setFault(Route::User, fault);
        auto user = run(api->fetchUser());
        QVERIFY(!user);
        QCOMPARE(describe(user), u"Vercel returned an error (%1): Slow down"_s.arg(status));
        const RetryHint& hint = user.error().apiError()->retryHint();
        // The -1 in the rows stands for an unset value, so an absent hint and an expected -1
        // compare equal.
        QCOMPARE(hint.afterSeconds.value_or(-1), afterSeconds);
        QCOMPARE(hint.atMs.value_or(-1), atMs);
        // A 429 asks to wait even without a usable header, as in the "garbage" row. A 503 does so
        // only with a hint, so "503 without" expects false.
        QCOMPARE(user.error().asksToWait(), status == 429 || !hint.isEmpty());
    }

    void pathsAndQueries()
    {
        const QString team = sample.teamIds.first();
        const QString project = sample.teamProjectIds.value(team).first();

        // Without a team id nothing is appended.
        QVERIFY(run(api->fetchDeployments(std::nullopt, std::nullopt, 20)));
        QVERIFY(run(api->fetchProjects(20)));

        // Saved after the first two reads on purpose: they must go out without teamId and the
        // later ones with it.
        QVERIFY(run(keychain->saveTeamId(team)));
        auto page = run(api->fetchDeployments(project, 1766000000000, 20));
        QVERIFY2(page, qPrintable(describe(page)));
        QVERIFY(run(api->fetchProjects(20)));
        // The user and team lists don't belong to one team, so these two targets stay bare
        // although a team id is now saved.
        QVERIFY(run(api->fetchUser()));
        QVERIFY(run(api->fetchTeams()));

        QCOMPARE(targets(), (QStringList{
                                u"GET /v6/deployments?limit=20"_s,
                                u"GET /v9/projects?limit=20"_s,
                                u"GET /v6/deployments?limit=20&projectId="_s + project +
                                    u"&until=1766000000000&teamId="_s + team,
                                u"GET /v9/projects?limit=20&teamId="_s + team,
                                u"GET /v2/user"_s,
                                u"GET /v2/teams"_s,
                            }));
    }

    void cancelAndRedeploy()
    {
        const QString team = sample.teamIds.first();
        ApiSimulator::DeploymentSpec spec;
        spec.account = team;
        spec.projectId = sample.teamProjectIds.value(team).first();
        spec.state = u"BUILDING"_s;
        const QString building = sim->addDeployment(spec);
        // The same spec is reused with a new state and target; account and project carry over, so
        // both deployments belong to the team.
        spec.state = u"READY"_s;
        spec.target = u"production"_s;
        const QString ready = sim->addDeployment(spec);

        QVERIFY(run(keychain->saveTeamId(team)));
        auto canceled = run(api->cancelDeployment(building));
        QVERIFY2(canceled, qPrintable(describe(canceled)));
        QCOMPARE(sim->deploymentState(building), u"CANCELED"_s);

        // The service's own message comes through.
        auto refused = run(api->cancelDeployment(ready));
        // A finished deployment can't be canceled; the simulator answers 400 and the client must
        // report it as a failure.
        QVERIFY(!refused);
        QVERIFY2(describe(refused).startsWith(u"Vercel returned an error (400): "_s), qPrintable(describe(refused)));

        // No target is set here, which the body check below relies on: the key must then be left
        // out, not sent empty.
        Deployment preview;
        preview.uid = building;
        preview.name = u"web"_s;
        const int before = sim->deploymentCount();
        auto redeployed = run(api->redeploy(preview));
        QVERIFY2(redeployed, qPrintable(describe(redeployed)));
        QCOMPARE(sim->deploymentCount(), before + 1);

        // Copies the name and replaces the id and target, so the two redeploy bodies differ in
        // just those.
        Deployment production = preview;
        production.uid = ready;
        production.target = u"production"_s;
        QVERIFY(run(api->redeploy(production)));

        // With the team id gone, the last request must carry no teamId. The deployment doesn't
        // exist, so the call fails, yet the request is still logged.
        run(keychain->deleteTeamId());
        QVERIFY(!run(api->cancelDeployment(u"dpl_missing"_s)));

        const auto log = sim->requests();
        // In order: the cancel, the refused cancel, the preview redeploy, the production redeploy
        // and the cancel of the missing id. The indexes below depend on this order.
        QCOMPARE(log.size(), 5);
        QCOMPARE(log[0].method, "PATCH");
        QCOMPARE(log[0].target, u"/v12/deployments/"_s + building + u"/cancel?teamId="_s + team);
        QVERIFY(log[0].body.isEmpty());
        QCOMPARE(log[2].method, "POST");
        QCOMPARE(log[2].target, u"/v13/deployments?forceNew=1&teamId="_s + team);
        // Compared as parsed objects, so key order and spacing don't matter, but an extra key such
        // as target would fail.
        QCOMPARE(QJsonDocument::fromJson(log[2].body).object(),
                 (QJsonObject{{u"deploymentId"_s, building}, {u"name"_s, u"web"_s}}));
        QCOMPARE(log[2].header("Content-Type"), "application/json");
        QCOMPARE(QJsonDocument::fromJson(log[3].body).object(),
                 (QJsonObject{{u"deploymentId"_s, ready}, {u"name"_s, u"web"_s}, {u"target"_s, u"production"_s}}));
        QCOMPARE(log[4].target, u"/v12/deployments/dpl_missing/cancel"_s);
    }

    void outsideValuesCannotReshapeTheRequest()
    {
        // The saved team id, the project id and the deployment id each hold characters that would
        // change the address if sent as they are.
        QVERIFY(run(keychain->saveTeamId(u"team_1&limit=100"_s)));
        (void)run(api->fetchDeployments(u"prj_1&until=5#x"_s, std::nullopt, 20));
        (void)run(api->cancelDeployment(u"../../v2/user?x="_s));
        // Each value stays a single parameter or path segment: "&" becomes %26, "=" %3D, "#" %23,
        // "/" %2F and "?" %3F. A bare "#" would start a fragment and cut off the rest, teamId
        // included.
        QCOMPARE(targets(), (QStringList{
                                u"GET /v6/deployments?limit=20&projectId=prj_1%26until%3D5%23x&teamId=team_1%26limit%3D100"_s,
                                u"PATCH /v12/deployments/..%2F..%2Fv2%2Fuser%3Fx%3D/cancel?teamId=team_1%26limit%3D100"_s,
                            }));
    }

    void noTokenSendsNothing()
    {
        // Removes the token that the other tests rely on; each call must then give the same
        // message, whatever its arguments.
        run(keychain->clearAll());
        const QString message = u"No access token configured"_s;
        QCOMPARE(describe(run(api->fetchUser())), message);
        QCOMPARE(describe(run(api->fetchTeams())), message);
        QCOMPARE(describe(run(api->fetchProjects(20))), message);
        QCOMPARE(describe(run(api->fetchDeployments(u"p"_s, 1, 20))), message);
        QCOMPARE(describe(run(api->cancelDeployment(u"d"_s))), message);
        QCOMPARE(describe(run(api->redeploy(Deployment{}))), message);
        // The token check comes before the address check.
        QCOMPARE(describe(run(api->request<UserResponse>(u"/v2/ user"_s, "GET"))), message);
        QVERIFY(sim->requests().isEmpty());
    }

    void invalidAddressSendsNothing()
    {
        // A path handed to request() directly must already be valid. Spaces aren't encoded for the
        // caller, unlike the ids above, but rejected.
        auto result = run(api->request<UserResponse>(u"/v2/user with spaces"_s, "GET"));
        QVERIFY(result.error().is(APIError::Kind::InvalidURL));
        QCOMPARE(describe(result), u"Invalid URL"_s);
        QVERIFY(sim->requests().isEmpty());
    }

    void unsendableTokenIsRefused()
    {
        // A carriage return and line feed would end the Authorization line and turn the rest of
        // the token into a header of its own. The token is refused as invalid before any request
        // is made.
        auto result = run(api->validateToken(u"abc\r\nX-Injected: 1"_s));
        QVERIFY(result.error().is(APIError::Kind::InvalidToken));
        QVERIFY(sim->requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVercelAPIRequests)
#include "tst_vercel_api_requests.moc"
