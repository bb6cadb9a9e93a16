/*
 * Drives the API client against a simulator and checks what it makes of the answers: error
 * statuses and bodies, success bodies that do or don't decode, redirects, and connections that
 * drop, stall or are refused. A typical test sets a fault on one route, makes the client call,
 * then compares the description of the result or its decoded fields. The simulator, keychain,
 * token and client come from ApiTestClient, and a fault or a saved team id has to be in place
 * before the call it should affect.
 */
#include "ApiTestClient.h"

// QObject has to stay first in the base list, as moc requires. ApiTestClient has no access
// specifier, so it is a private base.
class TestVercelAPIAnswers : public QObject, ApiTestClient
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init() and cleanup() around each test function and again around each data row,
    // so every row of a table gets its own setUp() and tearDown().
    void init() { setUp(); }

    void cleanup() { tearDown(); }

    void statusAndEnvelope_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Shared by the rows where the token itself is at fault. A 401 gives this text whatever
        // the body holds, even when the body carries a message of its own.
        const QString invalid = u"Your access token is invalid, expired, or was revoked."_s;
        QTest::newRow("401 empty") << 401 << QByteArray() << invalid;
        QTest::newRow("401 html") << 401 << QByteArray("<html>no</html>") << invalid;
        QTest::newRow("401 with message") << 401 << QByteArray(R"({"error":{"message":"Go away"}})") << invalid;
        // A 403 counts as a bad token only when the body says invalidToken is true. With the flag
        // false or absent, the rows below expect the ordinary error text with the service's
        // message.
        QTest::newRow("403 flagged") << 403 << QByteArray(R"({"error":{"message":"Not authorized","invalidToken":true}})")
                                     << invalid;
        QTest::newRow("403 flag false") << 403 << QByteArray(R"({"error":{"message":"No access","invalidToken":false}})")
                                        << u"Vercel returned an error (403): No access"_s;
        QTest::newRow("403 no flag") << 403 << QByteArray(R"({"error":{"code":"forbidden","message":"No access"}})")
                                     << u"Vercel returned an error (403): No access"_s;
        QTest::newRow("403 missing token")
            << 403
            << QByteArray(
                   R"({"error":{"code":"forbidden","message":"The request is missing an authentication token","missingToken":true}})")
            << u"Vercel returned an error (403): The request is missing an authentication token"_s;
        QTest::newRow("403 no message") << 403 << QByteArray(R"({"error":{}})") << u"Vercel returned an error (403)"_s;
        QTest::newRow("500 html") << 500 << QByteArray("<html><body>Bad gateway</body></html>")
                                  << u"Vercel returned an error (500)"_s;
        QTest::newRow("404 without error key") << 404 << QByteArray(R"({"message":"nope"})")
                                               << u"Vercel returned an error (404)"_s;
        // One field of the wrong type discards the whole error object: the 5 loses the message and
        // also the valid invalidToken beside it, leaving only the status in the text.
        QTest::newRow("mistyped message drops the envelope")
            << 400 << QByteArray(R"({"error":{"message":5,"invalidToken":true}})") << u"Vercel returned an error (400)"_s;
        // The reverse case: the flag is the string "true", so it doesn't mark the token as
        // invalid, and the well-formed message "m" is lost with it.
        QTest::newRow("mistyped flag drops the envelope")
            << 403 << QByteArray(R"({"error":{"message":"m","invalidToken":"true"}})") << u"Vercel returned an error (403)"_s;
        QTest::newRow("error not an object") << 422 << QByteArray(R"({"error":"bad"})") << u"Vercel returned an error (422)"_s;
        // The service's text must come out untouched. If it were inserted before a later arg()
        // call, its %1 and %2 would be taken for placeholders and replaced.
        QTest::newRow("message with format signs") << 409 << QByteArray(R"({"error":{"message":"%1 %2 taken"}})")
                                                    << u"Vercel returned an error (409): %1 %2 taken"_s;
        // This row and the next fix the upper edge of success: 299 goes on to decoding, 300 is an
        // error even with an empty body.
        QTest::newRow("300 is a failure") << 300 << QByteArray() << u"Vercel returned an error (300)"_s;
        QTest::newRow("299 is a success") << 299 << QByteArray(R"({"user":{"id":"u","email":"e"}})") << u"<success>"_s;
        // A success status doesn't suffice for a typed read. The message names the path of the
        // field that failed, here email inside user.
        QTest::newRow("200 that does not decode")
            << 200 << QByteArray(R"({"user":{"id":"u"}})")
            << u"Failed to decode response: user.email: expected a string, key is missing"_s;
        QTest::newRow("200 html") << 200 << QByteArray("<!doctype html>")
                                  << u"Failed to decode response: the body is not valid JSON (illegal value at offset 1)"_s;
    }

    void statusAndEnvelope()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        sim->setFault(Route::User, Fault::respond(status, body));
        QCOMPARE(describe(run(api->fetchUser())), message);
        // Builds the error straight from status and body, without the network, and expects the
        // same text as the client gave. The comparison must hold just for statuses outside 200 to
        // 299: for 401 both sides are true, while for the 299 row the expected text is
        // "<success>", no error text equals it, and both sides are false.
        QCOMPARE(VercelAPI::errorForResponse(status, body).errorDescription() == message, status < 200 || status > 299);
    }

    // Error bodies recorded from the simulator, as the service words them.
    void recordedErrors()
    {
        // Returns an empty array when the file can't be opened, so a missing sample shows up in
        // the checks below and not here. The macro must expand to a string literal, as it is
        // joined to "/" at compile time.
        const auto recorded = [](const char* name) {
            QFile file(QStringLiteral(QUORVANE_TEST_DATA "/") + QLatin1StringView(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray limited = recorded("recorded-error-rate-limited.json");
        QVERIFY(!limited.isEmpty());
        sim->setFault(Route::User, Fault::respond(429, limited).withHeader("Retry-After", "60").times(1));
        auto user = run(api->fetchUser());
        QCOMPARE(describe(user), u"Vercel returned an error (429): Too many requests - try again in 60 seconds "
                                 u"(more than 3, code: \"api-requests\")."_s);
        // QCOMPARE leaves the function when it fails, so error() is reached only after the line
        // above has shown that the call failed.
        QCOMPARE(user.error().apiError()->retryHint().afterSeconds, 60);
        // An unreadable file would send an empty body here; the text would then end after "(403)"
        // and the comparison below would fail.
        sim->setFault(Route::User, Fault::respond(403, recorded("recorded-error-missing-token.json")).times(1));
        auto missing = run(api->fetchUser());
        QCOMPARE(describe(missing), u"Vercel returned an error (403): The request is missing an authentication token"_s);
    }

    // The reference's documented answers (tests/data/reference-*.json), served as they are by the
    // simulator: the client takes each, and the team parameter still goes out with the request.
    void referenceAnswersThroughTheClient()
    {
        const auto referenceSample = [](const char* name) {
            QFile file(QStringLiteral(QUORVANE_TEST_DATA "/") + QLatin1StringView(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        sim->setFault(Route::User, Fault::respond(200, referenceSample("reference-user.json")).times(1));
        auto user = run(api->fetchUser());
        QVERIFY2(user, qPrintable(describe(user)));
        QCOMPARE(user->username, u"jdoe"_s);

        // A token without full access reads the limited user: still a user, not a failure.
        sim->setFault(Route::User, Fault::respond(200, referenceSample("reference-user-limited.json")).times(1));
        // The result has two layers: the call can fail, and a call that succeeds holds an optional
        // user. Both are checked before the user is read through (*checked).
        auto checked = run(api->validateToken(token));
        QVERIFY2(checked, qPrintable(describe(checked)));
        QVERIFY(checked->has_value());
        QCOMPARE((*checked)->email, u"me@example.com"_s);
        QCOMPARE((*checked)->nameText(), QString());

        sim->setFault(Route::Teams, Fault::respond(200, referenceSample("reference-teams.json")).times(1));
        auto teams = run(api->fetchTeams());
        QVERIFY2(teams, qPrintable(describe(teams)));
        QCOMPARE(teams->size(), 2);
        QCOMPARE(teams->at(1).slug, u"saml-team"_s);

        // The client reads the team id from the keychain, so it must be saved before the next two
        // calls. It is the id that the teamId check at the end looks for.
        QVERIFY(run(keychain->saveTeamId(teams->at(0).id)));
        sim->setFault(Route::Projects, Fault::respond(200, referenceSample("reference-projects.json")).times(1));
        auto projects = run(api->fetchProjects(20));
        QVERIFY2(projects, qPrintable(describe(projects)));
        QCOMPARE(projects->size(), 2);
        QCOMPARE(projects->at(0).latestDeployments->at(1).state, u"ERROR"_s);

        sim->setFault(Route::Deployments, Fault::respond(200, referenceSample("reference-deployments.json")).times(1));
        // The project id decoded from the previous answer goes into this request, which ties the
        // two samples together: the projectId check below expects that same id.
        auto page = run(api->fetchDeployments(projects->at(0).id, std::nullopt, 20));
        QVERIFY2(page, qPrintable(describe(page)));
        QCOMPARE(page->deployments.size(), 3);
        QVERIFY(page->deployments.at(0).isLiveProduction());
        // The cursor is in the order of 1.5 trillion, far above the 32-bit limit of 2147483647, so
        // it has to survive decoding as a 64-bit integer.
        QCOMPARE(page->pagination->next, 1540095775951);
        // The deployments call was the last one made, so the last logged request is the one to
        // inspect.
        const QString target = sim->requests().constLast().target;
        QVERIFY2(target.contains(u"teamId=team_nllPyCtREAqxxdyFKbbMDlxd"_s), qPrintable(target));
        QVERIFY2(target.contains(u"projectId=prj_12HKQaOmR5t5Uy6vdcQsNIiZgHGB"_s), qPrintable(target));
    }

    // Cancel and redeploy are judged by status alone. An HTML body with status 200 passes here,
    // while the same kind of body fails a call that has to decode a user.
    void sendIgnoresSuccessBodies()
    {
        sim->setFault(Route::Cancel, Fault::respond(204, QByteArray(), QByteArray()));
        QVERIFY(run(api->cancelDeployment(u"dpl_x"_s)));
        sim->setFault(Route::Redeploy, Fault::respond(200, "<html>ok</html>", "text/html"));
        Deployment deployment;
        deployment.uid = u"dpl_x"_s;
        deployment.name = u"web"_s;
        QVERIFY(run(api->redeploy(deployment)));
        // Takes the place of the 200 fault set on this route above, which has no times() limit of
        // its own.
        sim->setFault(Route::Redeploy, Fault::respond(500, "<html>down</html>", "text/html"));
        QCOMPARE(describe(run(api->redeploy(deployment))), u"Vercel returned an error (500)"_s);
    }

    void malformedFieldInARealBody()
    {
        // Edits the simulator's own answer, so that one field is wrong in an otherwise complete
        // body. Qt's JSON values are copies: the changed object must be put back into the array
        // and the array back into the body, or the edit is lost. The list needs at least three
        // deployments for index 2 to exist.
        sim->setFault(Route::Deployments, Fault::mutateJson([](QJsonObject& body) {
            QJsonArray list = body.value(u"deployments"_s).toArray();
            QJsonObject third = list.at(2).toObject();
            third.insert(u"created"_s, u"yesterday"_s);
            list.replace(2, third);
            body.insert(u"deployments"_s, list);
        }));
        QCOMPARE(describe(run(api->fetchDeployments(std::nullopt, std::nullopt, 20))),
                 u"Failed to decode response: deployments[2].created: expected an integer, found a string"_s);
    }

    void transportFailuresPassThrough_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("idleMs");
        QTest::addColumn<int>("totalMs");
        QTest::addColumn<int>("code");
        QTest::newRow("dropped connection") << int(Fault::Kind::Drop) << 30000 << 60000
                                            << int(QNetworkReply::RemoteHostClosedError);
        // Each timeout row cuts one limit to 300 ms and leaves the other at 30 or 60 seconds, so
        // only the short one can end the call in time. Both limits surface as the same
        // TimeoutError.
        QTest::newRow("no data: idle limit") << int(Fault::Kind::Stall) << 300 << 60000
                                             << int(QNetworkReply::TimeoutError);
        QTest::newRow("half a body: idle limit") << int(Fault::Kind::StallMidBody) << 300 << 60000
                                                 << int(QNetworkReply::TimeoutError);
        QTest::newRow("total limit") << int(Fault::Kind::Stall) << 30000 << 300 << int(QNetworkReply::TimeoutError);
    }

    void transportFailuresPassThrough()
    {
        QFETCH(int, kind);
        QFETCH(int, idleMs);
        QFETCH(int, totalMs);
        QFETCH(int, code);
        // The first value is the idle limit and the second the total limit. The client must be
        // made with them before the call below.
        makeClient({std::chrono::milliseconds(idleMs), std::chrono::milliseconds(totalMs)});
        Fault fault = kind == int(Fault::Kind::Drop)    ? Fault::drop()
                      : kind == int(Fault::Kind::Stall) ? Fault::stall()
                                                        : Fault::stallMidBody();
        sim->setFault(Route::Deployments, fault);
        QElapsedTimer clock;
        clock.start();
        auto result = run(api->fetchDeployments(std::nullopt, std::nullopt, 20));
        QVERIFY(!result);
        // The pointer is null when the error is of another kind, so it is checked before the code
        // is read.
        const TransportError* transport = result.error().transportError();
        QVERIFY2(transport, qPrintable(describe(result)));
        QCOMPARE(int(transport->code), code);
        QVERIFY(!transport->description().isEmpty());
        QVERIFY(!transport->description().startsWith(u"Network error"_s));
        // Ten seconds lies between the 300 ms limit and the 30 second one: a call ended by the
        // wrong limit would fail here.
        QVERIFY(clock.elapsed() < 10000);
    }

    void connectionRefused()
    {
        // Listening without a port lets the system pick a free one; closing again leaves an
        // address where nobody answers. The port has to be read before close(), since serverPort()
        // gives 0 afterwards.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        // Uses the same keychain, because without a token the client would stop before it tried to
        // connect.
        VercelAPI unreachable(*keychain, u"http://127.0.0.1:"_s + QString::number(port));
        auto result = run(unreachable.fetchUser());
        QVERIFY(result.error().transportError());
        QCOMPARE(result.error().transportError()->code, QNetworkReply::ConnectionRefusedError);
        QCOMPARE(describe(result), u"Connection refused"_s);
    }

    void redirects()
    {
        // Same origin: followed, and still authorised.
        sim->setFault(Route::User, Fault::redirect(307, "/v2/user?from=redirect").times(1));
        QVERIFY(run(api->fetchUser()));
        QStringList asked;
        for (const auto& r : sim->requestsAsked())
            asked << r.target;
        // The redirect holds for one request, so the second target gets the ordinary answer.
        // Seeing both targets in order shows that the redirect was followed and not answered from
        // elsewhere.
        QCOMPARE(asked, (QStringList{u"/v2/user"_s, u"/v2/user?from=redirect"_s}));
        for (const auto& r : sim->requests())
            QCOMPARE(r.header("Authorization"), "Bearer " + token.toLatin1());

        // Another origin never sees the token.
        ApiSimulator other;
        // A second simulator listens on a port of its own, and a different port is enough to make
        // a different origin.
        QVERIFY(other.listen());
        sim->setFault(Route::User, Fault::redirect(302, other.baseUrl().toString().toLatin1() + "/v2/user"));
        auto result = run(api->fetchUser());
        QVERIFY(!result);
        // The refused redirect arrives as a transport error, not as an HTTP error with status 302.
        QVERIFY2(result.error().transportError(), qPrintable(describe(result)));
        QVERIFY(other.requests().isEmpty());
    }

    void realShapesDecode()
    {
        // No fault is set in this test, so the simulator's ordinary answers must decode as they
        // are, here with a team selected.
        QVERIFY(run(keychain->saveTeamId(sample.teamIds.first())));
        auto teams = run(api->fetchTeams());
        QVERIFY2(teams, qPrintable(describe(teams)));
        QCOMPARE(teams->size(), sample.teamIds.size());
        auto projects = run(api->fetchProjects(20));
        QVERIFY2(projects, qPrintable(describe(projects)));
        QVERIFY(!projects->isEmpty());
        auto page = run(api->fetchDeployments(std::nullopt, std::nullopt, 20));
        QVERIFY2(page, qPrintable(describe(page)));
        QVERIFY(!page->deployments.isEmpty());
        QVERIFY(page->pagination.has_value());
    }
};

// Runs the tests with a QCoreApplication, which gives the event loop without a GUI. The moc file
// is included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestVercelAPIAnswers)
#include "tst_vercel_api_answers.moc"
