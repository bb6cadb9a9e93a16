#include "SimulatorFixture.h"

class TestSimulatorAnswers : public QObject, SimulatorFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }

    void cleanup() { tearDown(); }

    void auth_data()
    {
        QTest::addColumn<QByteArray>("auth");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("revokedStatus");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("invalidToken"); // -1: key absent
        QTest::addColumn<int>("deployments");  // -1: not a deployments page

        const QString deps = u"/v6/deployments?limit=100"_s;
        QTest::newRow("valid user") << kValid << u"/v2/user"_s << 403 << 200 << QString() << -1 << -1;
        QTest::newRow("valid teams") << kValid << u"/v2/teams"_s << 403 << 200 << QString() << -1 << -1;
        QTest::newRow("valid personal") << kValid << deps << 403 << 200 << QString() << -1 << 7;
        QTest::newRow("valid member team")
            << kValid << deps + u"&teamId=team_alpha"_s << 403 << 200 << QString() << -1 << 3;
        QTest::newRow("valid other team")
            << kValid << deps + u"&teamId=team_beta"_s << 403 << 403 << u"forbidden"_s << -1 << -1;
        QTest::newRow("scoped user") << kScopedTeam << u"/v2/user"_s << 403 << 403 << u"forbidden"_s << -1
                                     << -1;
        QTest::newRow("scoped teams")
            << kScopedTeam << u"/v2/teams"_s << 403 << 403 << u"forbidden"_s << -1 << -1;
        QTest::newRow("scoped projects")
            << kScopedTeam << u"/v9/projects?limit=1"_s << 403 << 200 << QString() << -1 << -1;
        QTest::newRow("scoped team, no teamId") << kScopedTeam << deps << 403 << 200 << QString() << -1 << 3;
        QTest::newRow("scoped team, own teamId")
            << kScopedTeam << deps + u"&teamId=team_alpha"_s << 403 << 200 << QString() << -1 << 3;
        QTest::newRow("scoped team, other teamId")
            << kScopedTeam << deps + u"&teamId=team_beta"_s << 403 << 403 << u"forbidden"_s << -1 << -1;
        QTest::newRow("scoped personal") << kScopedPersonal << deps << 403 << 200 << QString() << -1 << 7;
        QTest::newRow("scoped personal, teamId")
            << kScopedPersonal << deps + u"&teamId=team_alpha"_s << 403 << 403 << u"forbidden"_s << -1 << -1;
        QTest::newRow("revoked") << kRevoked << deps << 403 << 403 << u"forbidden"_s << 1 << -1;
        QTest::newRow("unknown token")
            << QByteArray("Bearer nope") << u"/v2/user"_s << 403 << 403 << u"forbidden"_s << 1 << -1;
        QTest::newRow("missing header")
            << QByteArray() << u"/v2/user"_s << 403 << 403 << u"forbidden"_s << -1 << -1;
        QTest::newRow("not bearer") << QByteArray("Token tok-valid") << u"/v2/user"_s << 403 << 403
                                    << u"forbidden"_s << 1 << -1;
        QTest::newRow("lower-case scheme")
            << QByteArray("bearer tok-valid") << u"/v2/user"_s << 403 << 403 << u"forbidden"_s << 1 << -1;
        QTest::newRow("revoked, 401 mode")
            << kRevoked << deps << 401 << 401 << u"not_authenticated"_s << -1 << -1;
        // A missing token is told apart from a refused one, whatever the refusal's status.
        QTest::newRow("missing, 401 mode")
            << QByteArray() << u"/v2/teams"_s << 401 << 403 << u"forbidden"_s << -1 << -1;
        QTest::newRow("cancel, revoked")
            << kRevoked << u"/v12/deployments/%1/cancel"_s << 403 << 403 << u"forbidden"_s << 1 << -1;
    }

    void auth()
    {
        QFETCH(QByteArray, auth);
        QFETCH(QString, target);
        QFETCH(int, revokedStatus);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(int, invalidToken);
        QFETCH(int, deployments);

        m_sim->setRevokedAnswer(revokedStatus);
        const bool cancel = target.contains(u"/cancel"_s);
        const Result r = send(cancel ? "PATCH" : "GET", cancel ? target.arg(m_building) : target, auth);
        QCOMPARE(r.code(), status);
        QCOMPARE(r.errorCode(), code);
        const QJsonValue flag = r.json().value(u"error"_s).toObject().value(u"invalidToken"_s);
        QCOMPARE(flag.isUndefined() ? -1 : int(flag.toBool()), invalidToken);
        const QJsonValue missing = r.json().value(u"error"_s).toObject().value(u"missingToken"_s);
        QCOMPARE(missing.toBool(), auth.isEmpty());
        if (auth.isEmpty())
            QCOMPARE(r.json().value(u"error"_s).toObject().value(u"message"_s).toString(),
                     u"The request is missing an authentication token"_s);
        if (deployments >= 0)
            QCOMPARE(r.json().value(u"deployments"_s).toArray().size(), deployments);
        if (cancel)
            QCOMPARE(m_sim->deploymentState(m_building), u"BUILDING"_s);
    }

    void paging_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<qint64>>("ages");
        QTest::addColumn<qint64>("nextAge"); // -1: null
        QTest::addColumn<qint64>("prevAge"); // -1: null

        using L = QList<qint64>;
        QTest::newRow("first page") << u"limit=2"_s << L{1000, 1500} << qint64(1500) << qint64(1000);
        QTest::newRow("until the cursor")
            << u"limit=2&until=%1"_s.arg(T0 - 1500) << L{2000, 3000} << qint64(3000) << qint64(2000);
        QTest::newRow("project filter")
            << u"limit=2&projectId=prj_site"_s << L{1000, 2000} << qint64(2000) << qint64(1000);
        QTest::newRow("exact fit has no next") << u"limit=4&projectId=prj_site&until=%1"_s.arg(T0 - 1000)
                                               << L{2000, 3000, 4000, 100000} << qint64(-1) << qint64(2000);
        QTest::newRow("last page") << u"limit=5&projectId=prj_blog&until=%1"_s.arg(T0 - 2000) << L{3500}
                                   << qint64(-1) << qint64(3500);
        QTest::newRow("default limit")
            << QString() << L{1000, 1500, 2000, 3000, 3500, 4000, 100000} << qint64(-1) << qint64(1000);
        QTest::newRow("team") << u"limit=2&teamId=team_alpha"_s << L{500, 2500} << qint64(2500)
                              << qint64(500);
        QTest::newRow("nothing older")
            << u"limit=5&until=%1"_s.arg(T0 - 200000) << L{} << qint64(-1) << qint64(-1);
    }

    void paging()
    {
        QFETCH(QString, query);
        QFETCH(QList<qint64>, ages);
        QFETCH(qint64, nextAge);
        QFETCH(qint64, prevAge);

        const Result r = get(u"/v6/deployments"_s + (query.isEmpty() ? QString() : u"?"_s + query));
        QCOMPARE(r.code(), 200);
        QList<qint64> expected;
        for (const qint64 age : ages)
            expected.append(T0 - age);
        const QJsonObject page = r.json();
        QCOMPARE(createdOf(page), expected);
        const QJsonObject pagination = page.value(u"pagination"_s).toObject();
        QCOMPARE(pagination.value(u"count"_s).toInteger(), qint64(ages.size()));
        const auto cursor = [](const QJsonValue& v) { return v.isNull() ? qint64(-1) : T0 - v.toInteger(); };
        QVERIFY(pagination.contains(u"next"_s) && pagination.contains(u"prev"_s));
        QCOMPARE(cursor(pagination.value(u"next"_s)), nextAge);
        QCOMPARE(cursor(pagination.value(u"prev"_s)), prevAge);
    }

    void badQueries_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("limit 0") << u"/v6/deployments?limit=0"_s;
        QTest::newRow("limit 101") << u"/v6/deployments?limit=101"_s;
        QTest::newRow("limit text") << u"/v6/deployments?limit=twenty"_s;
        QTest::newRow("until text") << u"/v6/deployments?limit=20&until=yesterday"_s;
        QTest::newRow("projects limit 0") << u"/v9/projects?limit=0"_s;
    }

    void badQueries()
    {
        QFETCH(QString, target);
        const Result r = get(target);
        QCOMPARE(r.code(), 400);
        QCOMPARE(r.errorCode(), u"bad_request"_s);
        QVERIFY(r.json().value(u"error"_s).toObject().value(u"message"_s).isString());
    }

    void deploymentBodies()
    {
        const Result r = get(u"/v6/deployments?limit=2"_s);
        const QJsonArray list = r.json().value(u"deployments"_s).toArray();
        QCOMPARE(list.size(), 2);
        const QJsonObject git = list.at(0).toObject();
        const QJsonObject cli = list.at(1).toObject();
        QCOMPARE(git.value(u"uid"_s).toString(), m_siteNewest);
        QCOMPARE(cli.value(u"uid"_s).toString(), m_blogNewest);

        QVERIFY(QRegularExpression(u"^dpl_[0-9A-Za-z]{28}$"_s).match(m_siteNewest).hasMatch());
        QCOMPARE(git.value(u"name"_s).toString(), u"site"_s);
        QVERIFY(QRegularExpression(u"^site-[0-9a-z]{9}-tester\\.vercel\\.app$"_s)
                    .match(git.value(u"url"_s).toString())
                    .hasMatch());
        QCOMPARE(git.value(u"createdAt"_s), git.value(u"created"_s));
        QCOMPARE(git.value(u"state"_s).toString(), u"READY"_s);
        QCOMPARE(git.value(u"readyState"_s), git.value(u"state"_s));
        QCOMPARE(git.value(u"target"_s).toString(), u"production"_s);
        QCOMPARE(git.value(u"projectId"_s).toString(), u"prj_site"_s);
        QCOMPARE(git.value(u"type"_s).toString(), u"LAMBDAS"_s);
        QCOMPARE(git.value(u"source"_s).toString(), u"git"_s);
        QCOMPARE(git.value(u"inspectorUrl"_s).toString(),
                 u"https://vercel.com/tester/site/"_s + m_siteNewest.mid(4));
        QVERIFY(git.value(u"ready"_s).toInteger() > git.value(u"buildingAt"_s).toInteger());
        QCOMPARE(git.value(u"aliasAssigned"_s).toInteger(), git.value(u"ready"_s).toInteger());
        QVERIFY(git.value(u"aliasError"_s).isNull());
        QCOMPARE(git.value(u"isRollbackCandidate"_s).toBool(), true);
        const QJsonObject creator = git.value(u"creator"_s).toObject();
        QCOMPARE(creator.value(u"uid"_s).toString(), u"usr_0123456789abcdefghij"_s);
        QCOMPARE(creator.value(u"email"_s).toString(), u"tester@example.com"_s);
        QCOMPARE(creator.value(u"username"_s).toString(), u"tester"_s);
        QVERIFY(creator.contains(u"githubLogin"_s));
        const QJsonObject meta = git.value(u"meta"_s).toObject();
        QCOMPARE(meta.value(u"githubCommitSha"_s).toString(), u"0123abcd"_s);
        QCOMPARE(meta.value(u"githubCommitMessage"_s).toString(), u"Fix it\n\nDetails"_s);
        QCOMPARE(meta.value(u"githubCommitRef"_s).toString(), u"main"_s);
        QCOMPARE(meta.value(u"githubRepo"_s).toString(), u"site"_s);
        QCOMPARE(meta.value(u"githubOrg"_s).toString(), u"tester"_s);
        for (const QString& key :
             {u"githubCommitAuthorName"_s, u"githubCommitAuthorLogin"_s, u"githubDeployment"_s,
              u"githubCommitRepoId"_s, u"githubRepoId"_s, u"githubRepoOwnerType"_s})
            QVERIFY2(meta.value(key).isString(), qPrintable(key));

        // A preview from the command line: no target, no git meta, no alias.
        QVERIFY(cli.value(u"target"_s).isNull());
        QCOMPARE(cli.value(u"source"_s).toString(), u"cli"_s);
        QCOMPARE(cli.value(u"meta"_s).toObject(), QJsonObject());
        QVERIFY(cli.value(u"aliasAssigned"_s).isNull());
        QCOMPARE(cli.value(u"isRollbackCandidate"_s).toBool(), false);
    }

    void accountBodies()
    {
        const QJsonObject user = get(u"/v2/user"_s).json().value(u"user"_s).toObject();
        QCOMPARE(user.value(u"id"_s).toString(), u"usr_0123456789abcdefghij"_s);
        QCOMPARE(user.value(u"email"_s).toString(), u"tester@example.com"_s);
        QCOMPARE(user.value(u"name"_s).toString(), u"Test Er"_s);
        QCOMPARE(user.value(u"username"_s).toString(), u"tester"_s);
        QVERIFY(user.contains(u"avatar"_s) && user.contains(u"defaultTeamId"_s));

        const QJsonObject teams = get(u"/v2/teams"_s).json();
        const QJsonObject team = teams.value(u"teams"_s).toArray().at(0).toObject();
        QCOMPARE(team.value(u"id"_s).toString(), u"team_alpha"_s);
        QCOMPARE(team.value(u"slug"_s).toString(), u"alpha"_s);
        QCOMPARE(team.value(u"name"_s).toString(), u"Alpha Co"_s);
        QVERIFY(team.value(u"membership"_s).isObject());
        QCOMPARE(teams.value(u"pagination"_s).toObject().value(u"count"_s).toInt(), 1);

        // Newest activity first; the page is cut at the limit with a cursor.
        const QJsonObject page = get(u"/v9/projects?limit=1"_s).json();
        const QJsonArray projects = page.value(u"projects"_s).toArray();
        QCOMPARE(projects.size(), 1);
        const QJsonObject site = projects.at(0).toObject();
        QCOMPARE(site.value(u"id"_s).toString(), u"prj_site"_s);
        QCOMPARE(site.value(u"framework"_s).toString(), u"nextjs"_s);
        QCOMPARE(site.value(u"updatedAt"_s).toInteger(), T0 - 1000);
        QVERIFY(!page.value(u"pagination"_s).toObject().value(u"next"_s).isNull());
        const QJsonArray latest = site.value(u"latestDeployments"_s).toArray();
        QCOMPARE(latest.size(), 3);
        QCOMPARE(latest.at(0).toObject().value(u"id"_s).toString(), m_siteNewest);
        QCOMPARE(latest.at(0).toObject().value(u"createdAt"_s).toInteger(), T0 - 1000);
        // As the service sends them: readyState, no state.
        QCOMPARE(latest.at(0).toObject().value(u"readyState"_s).toString(), u"READY"_s);
        QVERIFY(!latest.at(0).toObject().contains(u"state"_s));

        const QJsonArray all = get(u"/v9/projects?limit=20"_s).json().value(u"projects"_s).toArray();
        QCOMPARE(all.size(), 2);
        QVERIFY(all.at(1).toObject().value(u"framework"_s).isNull());
        const QJsonArray team_ =
            get(u"/v9/projects?limit=20&teamId=team_alpha"_s).json().value(u"projects"_s).toArray();
        QCOMPARE(team_.size(), 1);
        QCOMPARE(team_.at(0).toObject().value(u"id"_s).toString(), u"prj_app"_s);
    }

    void unknownRoutes_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::newRow("unknown path") << QByteArray("GET") << u"/v1/user"_s;
        QTest::newRow("trailing slash") << QByteArray("GET") << u"/v2/user/"_s;
        QTest::newRow("wrong method") << QByteArray("DELETE") << u"/v2/user"_s;
        QTest::newRow("post to list") << QByteArray("POST") << u"/v6/deployments?limit=20"_s;
        QTest::newRow("get cancel") << QByteArray("GET") << u"/v12/deployments/dpl_x/cancel"_s;
        QTest::newRow("cancel without uid") << QByteArray("PATCH") << u"/v12/deployments//cancel"_s;
    }

    void unknownRoutes()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        const Result r = send(method, target);
        QCOMPARE(r.code(), 404);
        QCOMPARE(r.errorCode(), u"not_found"_s);
        QCOMPARE(r.json().value(u"error"_s).toObject().value(u"message"_s).toString(),
                 u"The requested API endpoint was not found."_s);
    }
};

QTEST_GUILESS_MAIN(TestSimulatorAnswers)
#include "tst_simulator_answers.moc"
