/*
 * Checks the shape of the JSON that the simulator sends when no fault is set: list items, single
 * deployments, projects and teams, with the error envelopes for wrong scopes and tokens. The tests
 * start from the data seeded by the fixture, add special forms where they need them, and read
 * everything back over HTTP. Changes made by cancel, delete and redeploy are checked both in the
 * answer and in what later requests or the simulator's own record report. Several checks rely on
 * the order of the seeded data and on a clock that stands still until a test sets it.
 */
#include "SimulatorFixture.h"

// Each slot gets its own setUp() and tearDown(), so a deployment deleted or a team added in one
// test doesn't show up in another.
class TestSimulatorForms : public QObject, SimulatorFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { setUp(); }

    void cleanup() { tearDown(); }

    // Checks the variants a list item may take, such as missing keys, null values and a field that
    // changes its type. The position in uids identifies a variant, so the numbers below depend on
    // the order in which seedRealForms() returns them.
    void realForms()
    {
        const QStringList uids = m_sim->seedRealForms({}, u"prj_site"_s);
        // The items are indexed by uid because the list's order need not be that of the seeding.
        // The limit of 100 leaves room for the 15 seeded items next to those of the fixture.
        QHash<QString, QJsonObject> byUid;
        for (const QJsonValue& v :
             get(u"/v6/deployments?limit=100&projectId=prj_site"_s).json().value(u"deployments"_s).toArray())
            byUid.insert(v.toObject().value(u"uid"_s).toString(), v.toObject());
        const auto item = [&](int i) { return byUid.value(uids.at(i)); };
        QCOMPARE(uids.size(), 15);
        // value() gives an empty object for an unknown uid, so this loop also proves that each
        // seeded deployment was really listed. Without it, the checks below for absent keys could
        // pass on an item that isn't there.
        for (const QString& uid : uids)
            QVERIFY2(byUid.value(uid).value(u"readyState"_s).isString(), qPrintable(uid));

        QCOMPARE(item(0).value(u"readyState"_s).toString(), u"DEPLOYING"_s);
        // The item has readyState but no state key, so a reader that knows only state would find
        // nothing here.
        QVERIFY(!item(0).contains(u"state"_s));
        QCOMPARE(item(1).value(u"state"_s).toString(), u"ANALYZING"_s);
        QVERIFY(item(2).value(u"aliasAssigned"_s).isDouble()); // the live production one
        QVERIFY(item(3).value(u"aliasAssigned"_s).isDouble()); // a preview with an alias
        // aliasAssigned is a number in the two items above and a boolean in these two. Comparing
        // with a QJsonValue checks the type as well, so a 1 would not pass for true.
        QCOMPARE(item(4).value(u"aliasAssigned"_s), QJsonValue(true));
        QCOMPARE(item(5).value(u"aliasAssigned"_s), QJsonValue(false));
        QVERIFY(!item(6).contains(u"meta"_s));
        // Compares the complete object: this creator has a uid and no other key.
        QCOMPARE(item(7).value(u"creator"_s).toObject(), (QJsonObject{{u"uid"_s, u"system"_s}}));
        // The commit keys carry the git provider's name as a prefix, and keys of another provider
        // must not appear beside them.
        QVERIFY(item(8).value(u"meta"_s).toObject().contains(u"gitlabCommitSha"_s));
        QVERIFY(!item(8).value(u"meta"_s).toObject().contains(u"githubCommitSha"_s));
        QVERIFY(item(9).value(u"meta"_s).toObject().contains(u"bitbucketCommitRef"_s));
        QCOMPARE(item(9).value(u"target"_s).toString(), u"staging"_s);
        QCOMPARE(item(10).value(u"source"_s).toString(), u"cli"_s);
        // The flag is the string "1", not a number or a boolean.
        QCOMPARE(item(10).value(u"meta"_s).toObject().value(u"gitDirty"_s).toString(), u"1"_s);
        QVERIFY(item(10).value(u"meta"_s).toObject().value(u"actor"_s).isString());
        // isNull() is true for a key present with the value null, but false for a missing key, so
        // both keys must have been sent.
        QVERIFY(item(11).value(u"url"_s).isNull());
        QVERIFY(item(11).value(u"inspectorUrl"_s).isNull());
        QCOMPARE(item(11).value(u"errorCode"_s).toString(), u"missing_files"_s);
        QVERIFY(!item(12).value(u"errorMessage"_s).toString().isEmpty());
        QCOMPARE(item(13).value(u"state"_s).toString(), u"DELETED"_s);
        // A newer live production deployment leaves the older one's alias time as it was.
        QVERIFY(item(14).value(u"aliasAssigned"_s).isDouble());
        // Both values are times in number form, and the older production deployment must keep the
        // smaller one.
        QVERIFY(item(14).value(u"aliasAssigned"_s).toInteger() < item(2).value(u"aliasAssigned"_s).toInteger());
        for (const QString& key : {u"buildingAt"_s, u"source"_s, u"isRollbackCandidate"_s, u"checksState"_s,
                                   u"projectSettings"_s, u"aliasError"_s, u"createdAt"_s, u"type"_s})
            QVERIFY2(item(2).contains(key), qPrintable(key));

        // In progress, so cancelable; deleted is final.
        QCOMPARE(send("PATCH", u"/v12/deployments/%1/cancel"_s.arg(uids.at(0))).code(), 200);
        QCOMPARE(send("PATCH", u"/v12/deployments/%1/cancel"_s.arg(uids.at(13))).code(), 400);
    }

    // The single-item routes: each one's main path, by id and by address, the team parameter in
    // both spellings, and the 403/404 envelopes. %1 is the newest personal deployment, %2 its
    // address, %3 the newest team deployment.
    void singleRoutes_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("auth");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code"); // empty: a success
        QTest::addColumn<QString>("key");  // on success: the key naming the item ...
        QTest::addColumn<QString>("value"); // ... and its value

        // Hides the fixture's get() inside this function, which sends no requests itself.
        const QByteArray get = "GET";
        const QString ok;
        // The ids are written as markers because this function runs before init(), when there is
        // no simulator to ask yet. singleRoutes() fills them in, in the target as well as in the
        // expected value.
        QTest::newRow("deployment by id") << get << u"/v13/deployments/%1"_s << kValid << 200 << ok << u"id"_s
                                          << u"%1"_s;
        // Asks by address but expects the id, which shows that both ways lead to the same
        // deployment.
        QTest::newRow("deployment by address")
            << get << u"/v13/deployments/%2"_s << kValid << 200 << ok << u"id"_s << u"%1"_s;
        // Without a team parameter only the personal scope is searched, so a team's deployment is
        // reported as not found rather than forbidden.
        QTest::newRow("deployment of a team, no team parameter")
            << get << u"/v13/deployments/%3"_s << kValid << 404 << u"not_found"_s << ok << ok;
        QTest::newRow("deployment of a team, teamId")
            << get << u"/v13/deployments/%3?teamId=team_alpha"_s << kValid << 200 << ok << u"id"_s << u"%3"_s;
        QTest::newRow("deployment of a team, slug")
            << get << u"/v13/deployments/%3?slug=alpha"_s << kValid << 200 << ok << u"id"_s << u"%3"_s;
        // The scope excludes in the other direction too: with a team given, personal deployments
        // are not found.
        QTest::newRow("personal deployment asked in a team")
            << get << u"/v13/deployments/%1?teamId=team_alpha"_s << kValid << 404 << u"not_found"_s << ok << ok;
        QTest::newRow("deployment, unknown") << get << u"/v13/deployments/dpl_missing"_s << kValid << 404
                                             << u"not_found"_s << ok << ok;
        // A team the account can't use is refused before the deployment is looked up: the id
        // exists in the personal scope, yet the answer is 403. The next row gets the same for a
        // slug.
        QTest::newRow("deployment, team not joined")
            << get << u"/v13/deployments/%1?teamId=team_beta"_s << kValid << 403 << u"forbidden"_s << ok << ok;
        QTest::newRow("deployment, unknown slug")
            << get << u"/v13/deployments/%1?slug=beta"_s << kValid << 403 << u"forbidden"_s << ok << ok;
        QTest::newRow("deployment, revoked token")
            << get << u"/v13/deployments/%1"_s << kRevoked << 403 << u"forbidden"_s << ok << ok;
        // A token scoped to the team needs no team parameter; the same target gave 404 with the
        // ordinary token.
        QTest::newRow("deployment, scoped to its team")
            << get << u"/v13/deployments/%3"_s << kScopedTeam << 200 << ok << u"id"_s << u"%3"_s;

        QTest::newRow("project by id") << get << u"/v9/projects/prj_site"_s << kValid << 200 << ok << u"id"_s
                                       << u"prj_site"_s;
        QTest::newRow("project by name")
            << get << u"/v9/projects/site"_s << kValid << 200 << ok << u"id"_s << u"prj_site"_s;
        QTest::newRow("project of a team, slug")
            << get << u"/v9/projects/app?slug=alpha"_s << kValid << 200 << ok << u"id"_s << u"prj_app"_s;
        QTest::newRow("project of a team, no team parameter")
            << get << u"/v9/projects/prj_app"_s << kValid << 404 << u"not_found"_s << ok << ok;
        QTest::newRow("project, unknown")
            << get << u"/v9/projects/nothing"_s << kValid << 404 << u"not_found"_s << ok << ok;
        QTest::newRow("project, team not joined")
            << get << u"/v9/projects/prj_site?teamId=team_beta"_s << kValid << 403 << u"forbidden"_s << ok << ok;

        // Looks the team up by id and checks its slug, while the next row checks the id with a
        // token scoped to that team.
        QTest::newRow("team") << get << u"/v2/teams/team_alpha"_s << kValid << 200 << ok << u"slug"_s
                              << u"alpha"_s;
        QTest::newRow("team, scoped to it")
            << get << u"/v2/teams/team_alpha"_s << kScopedTeam << 200 << ok << u"id"_s << u"team_alpha"_s;
        QTest::newRow("team, scoped to the personal account")
            << get << u"/v2/teams/team_alpha"_s << kScopedPersonal << 403 << u"forbidden"_s << ok << ok;
        QTest::newRow("team not joined")
            << get << u"/v2/teams/team_beta"_s << kValid << 403 << u"forbidden"_s << ok << ok;
        // An empty value sends no token, and the simulator answers that with 403, as it does for a
        // revoked one.
        QTest::newRow("team, missing token")
            << get << u"/v2/teams/team_alpha"_s << QByteArray() << 403 << u"forbidden"_s << ok << ok;

        QTest::newRow("delete by id") << QByteArray("DELETE") << u"/v13/deployments/%1"_s << kValid << 200 << ok
                                      << u"uid"_s << u"%1"_s;
        // The url parameter wins over the id in the path, which names no deployment here. The
        // answer carries the uid of the deployment at that address.
        QTest::newRow("delete by url, the id ignored")
            << QByteArray("DELETE") << u"/v13/deployments/dpl_ignored?url=%2"_s << kValid << 200 << ok
            << u"uid"_s << u"%1"_s;
        QTest::newRow("delete, unknown")
            << QByteArray("DELETE") << u"/v13/deployments/dpl_missing"_s << kValid << 404 << u"not_found"_s << ok
            << ok;
        // Deleting follows the same scope rule as reading: without the team parameter the
        // deployment isn't found, and so it isn't removed.
        QTest::newRow("delete of a team's, no team parameter")
            << QByteArray("DELETE") << u"/v13/deployments/%3"_s << kValid << 404 << u"not_found"_s << ok << ok;
        QTest::newRow("delete, revoked token")
            << QByteArray("DELETE") << u"/v13/deployments/%1"_s << kRevoked << 403 << u"forbidden"_s << ok << ok;
    }

    // Resolves the markers of a row with two list requests, sends the row's own request, and then
    // checks the answer and what it did to the stored deployments.
    void singleRoutes()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(QByteArray, auth);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, value);

        // Supplies the address for %2. The uid is checked below against m_siteNewest, so that %1
        // and %2 surely mean the same deployment.
        const QJsonObject personal =
            get(u"/v6/deployments?limit=1"_s).json().value(u"deployments"_s).toArray().at(0).toObject();
        const QString teamNewest = get(u"/v6/deployments?limit=1&teamId=team_alpha"_s)
                                       .json()
                                       .value(u"deployments"_s)
                                       .toArray()
                                       .at(0)
                                       .toObject()
                                       .value(u"uid"_s)
                                       .toString();
        QCOMPARE(personal.value(u"uid"_s).toString(), m_siteNewest);
        QVERIFY(!teamNewest.isEmpty());
        // Takes the text by value, because replace() changes the string it is called on and the
        // fetched columns must stay as they are.
        const auto fill = [&](QString text) {
            return text.replace(u"%1"_s, m_siteNewest)
                .replace(u"%2"_s, personal.value(u"url"_s).toString())
                .replace(u"%3"_s, teamNewest);
        };
        const int before = m_sim->deploymentCount();

        const Result r = send(method, fill(target), auth);
        QCOMPARE(r.code(), status);
        // On success both sides are empty, so this also catches an unexpected error code in a row
        // that should succeed.
        QCOMPARE(r.errorCode(), code);
        if (code.isEmpty()) {
            QCOMPARE(r.json().value(key).toString(), fill(value));
            QVERIFY(!r.json().contains(u"error"_s));
        } else {
            QVERIFY(r.json().value(u"error"_s).toObject().value(u"message"_s).isString());
        }
        // The count stays the same even after a successful delete: the deployment is kept and
        // marked DELETED, not removed from the store.
        QCOMPARE(m_sim->deploymentCount(), before);
        // Only a delete that succeeded changes anything.
        const bool deleted = method == "DELETE" && code.isEmpty();
        QCOMPARE(m_sim->deploymentState(m_siteNewest), deleted ? u"DELETED"_s : u"READY"_s);
    }

    // The single deployment object, as the get, cancel and redeploy routes send it: the keys the
    // reference requires, uid renamed to id, a boolean aliasAssigned with its time beside it.
    void fullDeploymentObject()
    {
        // The redeployed deployment waits 1000 ms in the queue and then builds for 5000 ms. The
        // clock doesn't move in this test, so its answer shows the very first stage, QUEUED.
        m_sim->setRedeployLifecycle(ApiSimulator::Lifecycle{1000, 5000, u"READY"_s});
        const QByteArray redeployBody =
            QJsonDocument(QJsonObject{{u"deploymentId"_s, m_siteNewest}, {u"name"_s, u"site"_s}})
                .toJson(QJsonDocument::Compact);
        struct Answer
        {
            const char* what;
            QJsonObject body;
        };
        // Read before the cancel and the redeploy are sent, so the checks of the live deployment
        // see it as neither call has touched it.
        const QJsonObject got = get(u"/v13/deployments/%1"_s.arg(m_siteNewest)).json();
        // Elements in braces are evaluated from left to right, so the cancel is sent before the
        // redeploy. The positions matter below, where 1 is the cancelled deployment and 2 the
        // redeployed one.
        const QList<Answer> answers{
            {"get", got},
            {"cancel", send("PATCH", u"/v12/deployments/%1/cancel"_s.arg(m_building)).json()},
            {"redeploy", send("POST", u"/v13/deployments?forceNew=1"_s, kValid, redeployBody).json()},
        };
        const QStringList required{
            u"aliasAssigned"_s, u"bootedAt"_s, u"build"_s,     u"buildSkipped"_s, u"buildingAt"_s,
            u"createdAt"_s,     u"createdIn"_s, u"creator"_s,  u"env"_s,          u"id"_s,
            u"inspectorUrl"_s,  u"isInConcurrentBuildsQueue"_s, u"isInSystemBuildsQueue"_s,
            u"meta"_s,          u"name"_s,      u"ownerId"_s,  u"plan"_s,         u"projectId"_s,
            u"projectSettings"_s, u"public"_s,  u"readyState"_s, u"regions"_s,    u"routes"_s,
            u"status"_s,        u"type"_s,      u"url"_s,      u"version"_s};
        for (const Answer& a : answers) {
            for (const QString& key : required)
                QVERIFY2(a.body.contains(key), qPrintable(QLatin1StringView(a.what) + u": "_s + key));
            // List items name the deployment uid, this object names it id. Sending both would hide
            // a client that reads the wrong one.
            QVERIFY2(!a.body.contains(u"uid"_s), a.what);
            QVERIFY2(a.body.value(u"aliasAssigned"_s).isBool(), a.what);
            // Both times are numbers in all three answers, even for the redeployed deployment that
            // is still queued; initializingStage() shows which value stands in before the build
            // starts.
            QVERIFY2(a.body.value(u"buildingAt"_s).isDouble() && a.body.value(u"bootedAt"_s).isDouble(), a.what);
            QVERIFY2(a.body.value(u"build"_s).toObject().value(u"env"_s).isArray(), a.what);
            QVERIFY2(a.body.value(u"creator"_s).toObject().value(u"uid"_s).isString(), a.what);
            QVERIFY2(a.body.value(u"regions"_s).toArray().size() == 1, a.what);
            QCOMPARE(a.body.value(u"status"_s), a.body.value(u"readyState"_s));
            QCOMPARE(a.body.value(u"version"_s).toInt(), 2);
            QCOMPARE(a.body.value(u"type"_s).toString(), u"LAMBDAS"_s);
            QCOMPARE(a.body.value(u"projectId"_s).toString(), u"prj_site"_s);
            QCOMPARE(a.body.value(u"ownerId"_s).toString(), u"usr_0123456789abcdefghij"_s);
        }
        // The live production deployment: assigned, with its time, its aliases and its commit.
        QCOMPARE(got.value(u"aliasAssigned"_s), QJsonValue(true));
        QVERIFY(got.value(u"aliasAssignedAt"_s).toInteger() > got.value(u"buildingAt"_s).toInteger());
        QCOMPARE(got.value(u"alias"_s).toArray().at(0).toString(), u"site.vercel.app"_s);
        QCOMPARE(got.value(u"readySubstate"_s).toString(), u"PROMOTED"_s);
        QCOMPARE(got.value(u"gitSource"_s).toObject().value(u"sha"_s).toString(), u"0123abcd"_s);
        QCOMPARE(got.value(u"target"_s).toString(), u"production"_s);
        QCOMPARE(got.value(u"source"_s).toString(), u"git"_s);
        QCOMPARE(answers.at(1).body.value(u"readyState"_s).toString(), u"CANCELED"_s);
        QCOMPARE(answers.at(2).body.value(u"readyState"_s).toString(), u"QUEUED"_s);
        QCOMPARE(answers.at(2).body.value(u"aliasAssigned"_s), QJsonValue(false));
        // The key is sent with null while no alias is assigned. A missing key would fail here,
        // since an undefined value isn't null.
        QVERIFY(answers.at(2).body.value(u"aliasAssignedAt"_s).isNull());
        QVERIFY(answers.at(2).body.value(u"alias"_s).toArray().isEmpty());
    }

    // A deleted deployment: gone for the single routes, reported DELETED by the list a while.
    void deleteThenRead()
    {
        const QString target = u"/v13/deployments/%1"_s.arg(m_siteNewest);
        const Result deleted = send("DELETE", target);
        QCOMPARE(deleted.json(), (QJsonObject{{u"uid"_s, m_siteNewest}, {u"state"_s, u"DELETED"_s}}));
        QCOMPARE(get(target).code(), 404);
        // A second delete isn't accepted quietly: the deployment now counts as unknown and gives
        // 404.
        QCOMPARE(send("DELETE", target).code(), 404);
        // Cancel still finds the deployment and refuses because its state is final, hence 400 and
        // not 404.
        QCOMPARE(send("PATCH", u"/v12/deployments/%1/cancel"_s.arg(m_siteNewest)).code(), 400);
        // With limit=1 the deleted deployment is still the newest entry, so it keeps its place in
        // the list and takes up room in a page.
        const QJsonObject item =
            get(u"/v6/deployments?limit=1"_s).json().value(u"deployments"_s).toArray().at(0).toObject();
        QCOMPARE(item.value(u"uid"_s).toString(), m_siteNewest);
        QCOMPARE(item.value(u"state"_s).toString(), u"DELETED"_s);
    }

    // Projects carry the production target, the repository link with its deploy hooks, the
    // retention and resource settings; the v10 list pages with from.
    void projectObject()
    {
        const QJsonObject site = get(u"/v9/projects/prj_site"_s).json();
        const QJsonObject production = site.value(u"targets"_s).toObject().value(u"production"_s).toObject();
        // The production target is the same deployment that the list reports as the newest of this
        // project.
        QCOMPARE(production.value(u"id"_s).toString(), m_siteNewest);
        QCOMPARE(production.value(u"readyState"_s).toString(), u"READY"_s);
        QCOMPARE(production.value(u"alias"_s).toArray().at(0).toString(), u"site.vercel.app"_s);
        for (const QString& key : {u"createdIn"_s, u"deploymentHostname"_s, u"plan"_s, u"private"_s, u"type"_s,
                                   u"url"_s, u"userId"_s, u"creator"_s, u"name"_s, u"createdAt"_s})
            QVERIFY2(production.contains(key), qPrintable(key));
        const QJsonObject link = site.value(u"link"_s).toObject();
        QCOMPARE(link.value(u"type"_s).toString(), u"github"_s);
        QCOMPARE(link.value(u"repo"_s).toString(), u"site"_s);
        QVERIFY(link.value(u"deployHooks"_s).isArray());
        QVERIFY(site.value(u"deploymentExpiration"_s).toObject().value(u"expirationDays"_s).isDouble());
        QVERIFY(site.value(u"resourceConfig"_s).toObject().value(u"functionDefaultRegions"_s).isArray());
        QVERIFY(site.value(u"defaultResourceConfig"_s).isObject());
        QCOMPARE(site.value(u"directoryListing"_s), QJsonValue(false));
        // A project deployed from the command line has no link and nothing live yet.
        const QJsonObject blog = get(u"/v9/projects/blog"_s).json();
        QVERIFY(!blog.contains(u"link"_s));
        // The expected url is read from the second entry of the project's list, so this check
        // depends on the order in which the fixture seeds the blog's deployments.
        QCOMPARE(blog.value(u"targets"_s).toObject().value(u"production"_s).toObject().value(u"url"_s),
                 get(u"/v6/deployments?limit=100&projectId=prj_blog"_s)
                     .json()
                     .value(u"deployments"_s)
                     .toArray()
                     .at(1)
                     .toObject()
                     .value(u"url"_s));

        // Pages through the two personal projects one at a time: the first page gives prj_site and
        // a numeric next, which is passed as from and leads to prj_blog, where next is null.
        const QJsonObject first = get(u"/v10/projects?limit=1"_s).json();
        QCOMPARE(first.value(u"projects"_s).toArray().at(0).toObject().value(u"id"_s).toString(), u"prj_site"_s);
        const QJsonValue next = first.value(u"pagination"_s).toObject().value(u"next"_s);
        // Checked before use, because toInteger() turns a null into 0 and the second request would
        // then ask from a wrong place.
        QVERIFY(next.isDouble());
        const QJsonObject second = get(u"/v10/projects?limit=1&from=%1"_s.arg(next.toInteger())).json();
        QCOMPARE(second.value(u"projects"_s).toArray().at(0).toObject().value(u"id"_s).toString(), u"prj_blog"_s);
        QVERIFY(second.value(u"pagination"_s).toObject().value(u"next"_s).isNull());
        // from must be a number; a word is refused instead of being ignored.
        QCOMPARE(get(u"/v10/projects?from=soon"_s).code(), 400);
    }

    // A team the token may not act for is listed in the limited form and refuses the rest.
    void limitedTeam()
    {
        // Added to the one team that the token already sees, which makes two. The later checks
        // expect the new team at position 1, after the existing one.
        m_sim->addTeam(u"team_mfa"_s, u"guarded"_s, u"Guarded"_s, {u"mfa"_s}, u"MEMBER"_s);
        const QJsonArray teams = get(u"/v2/teams"_s).json().value(u"teams"_s).toArray();
        QCOMPARE(teams.size(), 2);
        // The ordinary team lacks the key altogether, so a client has to read a missing limited as
        // false.
        QVERIFY(!teams.at(0).toObject().contains(u"limited"_s));
        const QJsonObject limited = teams.at(1).toObject();
        QCOMPARE(limited.value(u"limited"_s), QJsonValue(true));
        QCOMPARE(limited.value(u"limitedBy"_s).toArray(), QJsonArray{u"mfa"_s});
        QCOMPARE(limited.value(u"slug"_s).toString(), u"guarded"_s);
        QCOMPARE(limited.value(u"membership"_s).toObject().value(u"role"_s).toString(), u"MEMBER"_s);
        // Asking for the team itself is still allowed and returns the very object from the list,
        // although it is limited.
        QCOMPARE(get(u"/v2/teams/team_mfa"_s).json(), limited);
        // The refusal must not depend on how the team is named, so both teamId and slug are tried,
        // on lists and on a single project.
        for (const QString& target : {u"/v6/deployments?teamId=team_mfa"_s, u"/v9/projects?slug=guarded"_s,
                                      u"/v9/projects/app?teamId=team_mfa"_s})
            QCOMPARE(get(target).errorCode(), u"forbidden"_s);
    }

    // Steps a new deployment through its stages by setting the clock just before and exactly at
    // the changes, which shows that a stage begins at its boundary and not after it.
    void initializingStage()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = u"prj_blog"_s;
        // The stages follow from these times: queued for 1000 ms, then initializing for 2000 ms,
        // then building for 3000 ms. The changes thus fall at 1000, 1000 + 2000 = 3000 and 3000 +
        // 3000 = 6000 ms after T0, when the deployment is added.
        spec.lifecycle = ApiSimulator::Lifecycle{1000, 3000, u"READY"_s, 0, 2000};
        const QString uid = m_sim->addDeployment(spec);
        // Sets the clock to a fixed offset from T0 rather than moving it on, so the offsets don't
        // add up. The deployment is read again each time, because its stage depends on the current
        // time.
        const auto at = [&](qint64 ms) {
            m_sim->setNow(T0 + ms);
            return get(u"/v13/deployments/%1"_s.arg(uid)).json();
        };
        QCOMPARE(at(999).value(u"readyState"_s).toString(), u"QUEUED"_s);
        const QJsonObject initializing = at(1000);
        QCOMPARE(initializing.value(u"readyState"_s).toString(), u"INITIALIZING"_s);
        // Until the build begins, buildingAt holds the creation time, so its presence alone
        // doesn't mean that building has started.
        QCOMPARE(initializing.value(u"buildingAt"_s).toInteger(), T0); // not yet building
        const QJsonObject building = at(3000);
        QCOMPARE(building.value(u"readyState"_s).toString(), u"BUILDING"_s);
        QCOMPARE(building.value(u"buildingAt"_s).toInteger(), T0 + 3000);
        QCOMPARE(at(5999).value(u"readyState"_s).toString(), u"BUILDING"_s);
        const QJsonObject ready = at(6000);
        QCOMPARE(ready.value(u"readyState"_s).toString(), u"READY"_s);
        // The ready time is the computed end of the build. Here it equals the clock, since the
        // clock was set to exactly that moment.
        QCOMPARE(ready.value(u"ready"_s).toInteger(), T0 + 6000);
    }
};

// Defines this file's own main(), so it has to be built as a separate executable from the fault
// tests, which define one as well.
QTEST_GUILESS_MAIN(TestSimulatorForms)
#include "tst_simulator_forms.moc"
