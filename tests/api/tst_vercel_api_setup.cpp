#include "ApiTestClient.h"

class TestVercelAPISetup : public QObject, ApiTestClient
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }

    void cleanup() { tearDown(); }

    void validateToken_data()
    {
        QTest::addColumn<int>("userStatus");
        QTest::addColumn<int>("projectsStatus"); // 0: the simulator's own answer
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("sent");
        const QString user = u"GET /v2/user"_s;
        const QString projects = u"GET /v9/projects?limit=1"_s;
        QTest::newRow("user") << 0 << 0 << u"user"_s << QStringList{user};
        QTest::newRow("403 then projects: scoped") << 403 << 0 << u"scoped"_s << QStringList{user, projects};
        QTest::newRow("404 then projects: scoped") << 404 << 0 << u"scoped"_s << QStringList{user, projects};
        QTest::newRow("403 then projects 401") << 403 << 401 << u"Your access token is invalid, expired, or was revoked."_s
                                               << QStringList{user, projects};
        QTest::newRow("403 then projects 500") << 403 << 500 << u"Vercel returned an error (500)"_s
                                               << QStringList{user, projects};
        QTest::newRow("401: no second call") << 401 << 0 << u"Your access token is invalid, expired, or was revoked."_s
                                             << QStringList{user};
        QTest::newRow("500: no second call") << 500 << 0 << u"Vercel returned an error (500)"_s << QStringList{user};
    }

    void validateToken()
    {
        QFETCH(int, userStatus);
        QFETCH(int, projectsStatus);
        QFETCH(QString, outcome);
        QFETCH(QStringList, sent);
        if (userStatus)
            sim->setFault(Route::User, Fault::respond(userStatus, "{}"));
        if (projectsStatus)
            sim->setFault(Route::Projects, Fault::respond(projectsStatus, "{}"));
        // A stored token and team id play no part in the check.
        QVERIFY(run(keychain->saveToken(u"tok_stored_other"_s)));
        QVERIFY(run(keychain->saveTeamId(sample.teamIds.first())));

        auto result = run(api->validateToken(token));
        const QString actual = !result ? result.error().description() : result->has_value() ? u"user"_s : u"scoped"_s;
        QCOMPARE(actual, outcome);
        QCOMPARE(targets(), sent);
        for (const auto& r : sim->requests())
            QCOMPARE(r.header("Authorization"), "Bearer " + token.toLatin1());
    }

    void validateTokenWithRealScopedToken()
    {
        run(keychain->clearAll());
        auto result = run(api->validateToken(scopedToken));
        QVERIFY2(result, qPrintable(describe(result)));
        QVERIFY(!result->has_value());
        sim->setTokenKind(scopedToken, ApiSimulator::TokenKind::Revoked);
        QCOMPARE(describe(run(api->validateToken(scopedToken))),
                 u"Your access token is invalid, expired, or was revoked."_s);
    }

    void teamChangeAppliesToLaterRequestsOnly()
    {
        const QString team = sample.teamIds.first();
        sim->setFault(Route::Projects, Fault::hold().times(1));
        auto first = api->fetchProjects(20);
        QTRY_COMPARE(sim->heldCount(), 1);
        QVERIFY(run(keychain->saveTeamId(team)));
        auto second = run(api->fetchProjects(20));
        QVERIFY(second);
        sim->releaseHeld();
        QVERIFY(run(std::move(first)));
        QCOMPARE(targets(), (QStringList{u"GET /v9/projects?limit=20"_s, u"GET /v9/projects?limit=20&teamId="_s + team}));
    }

    void baseURL_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("accepted"); // empty: refused
        QTest::newRow("service") << u"https://api.vercel.com"_s << u"https://api.vercel.com"_s;
        QTest::newRow("https anywhere") << u"https://vercel.example.org/"_s << u"https://vercel.example.org"_s;
        QTest::newRow("loopback v4") << u"http://127.0.0.1:8080"_s << u"http://127.0.0.1:8080"_s;
        QTest::newRow("loopback range") << u"http://127.1.2.3:9"_s << u"http://127.1.2.3:9"_s;
        QTest::newRow("loopback v6") << u"http://[::1]:9000/"_s << u"http://[::1]:9000"_s;
        QTest::newRow("localhost") << u"http://localhost:3000"_s << u"http://localhost:3000"_s;
        QTest::newRow("http elsewhere") << u"http://api.vercel.com"_s << QString();
        QTest::newRow("http private range") << u"http://192.168.1.10:8080"_s << QString();
        QTest::newRow("localhost lookalike") << u"http://localhost.example.com"_s << QString();
        QTest::newRow("other scheme") << u"ftp://127.0.0.1"_s << QString();
        QTest::newRow("credentials") << u"https://user:secret@api.vercel.com"_s << QString();
        QTest::newRow("query") << u"https://api.vercel.com/?teamId=x"_s << QString();
        QTest::newRow("not an address") << u"api.vercel.com"_s << QString();
    }

    void baseURL()
    {
        QFETCH(QString, address);
        QFETCH(QString, accepted);
        auto result = VercelAPI::validateBaseURL(address);
        if (accepted.isEmpty()) {
            QVERIFY(!result);
            QVERIFY(result.error().startsWith(u"QUORVANE_API_URL"_s));
            QVERIFY(!result.error().contains(u"secret"_s));
        } else {
            QVERIFY2(result, qPrintable(result ? QString() : result.error()));
            QCOMPARE(*result, accepted);
        }
    }

    void baseURLFromEnvironment()
    {
        qunsetenv("QUORVANE_API_URL");
        QCOMPARE(*VercelAPI::baseURLFromEnvironment(), u"https://api.vercel.com"_s);
        qputenv("QUORVANE_API_URL", "http://127.0.0.1:4000/");
        QCOMPARE(*VercelAPI::baseURLFromEnvironment(), u"http://127.0.0.1:4000"_s);
        qputenv("QUORVANE_API_URL", "http://deploy-proxy.internal");
        QVERIFY(!VercelAPI::baseURLFromEnvironment());
        qunsetenv("QUORVANE_API_URL");
    }
};

QTEST_GUILESS_MAIN(TestVercelAPISetup)
#include "tst_vercel_api_setup.moc"
