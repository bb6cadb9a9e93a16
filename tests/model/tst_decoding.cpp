#include "model/Account.h"
#include "model/Deployment.h"

#include <QFile>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace quorvane;

namespace {

const QList<DeploymentState> allStates{DeploymentState::Building, DeploymentState::Error,
                                       DeploymentState::Initializing, DeploymentState::Queued,
                                       DeploymentState::Ready, DeploymentState::Canceled,
                                       DeploymentState::Blocked};

// One deployment object inside a page, with the given fragment of keys after uid and name.
QByteArray page(const QByteArray& fields)
{
    return R"({"deployments":[{"uid":"dpl_1","name":"web","created":1700000000000)" +
           (fields.isEmpty() ? QByteArray() : "," + fields) + "}]}";
}

// The one deployment of such a page; a page that does not decode to exactly one fails the test.
Deployment decodeOne(const QByteArray& fields)
{
    auto response = DeploymentsResponse::fromJson(page(fields));
    if (!response) {
        QTest::qFail(qPrintable(u"the page was rejected: "_s + response.error().reason), __FILE__, __LINE__);
        return {};
    }
    if (response->deployments.size() != 1) {
        QTest::qFail("the page did not decode to one deployment", __FILE__, __LINE__);
        return {};
    }
    return response->deployments.constFirst();
}

QString failureOf(const auto& decoded)
{
    return decoded ? u"<decoded>"_s : decoded.error().reason;
}

QByteArray referenceSample(const QString& name)
{
    QFile file(QStringLiteral(QUORVANE_TEST_DATA "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestDecoding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordedPage()
    {
        QFile file(QStringLiteral(QUORVANE_TEST_DATA "/deployments-page.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        auto response = DeploymentsResponse::fromJson(file.readAll());
        QVERIFY2(response, qPrintable(failureOf(response)));
        QCOMPARE(response->deployments.size(), 2);

        const Deployment& first = response->deployments[0];
        QCOMPARE(first.uid, u"dpl_8hJ2kQ9wXz4mN7pR3sT6vY1aB5cD"_s);
        QCOMPARE(first.created, 1766203200123);
        QCOMPARE(first.state, DeploymentState::Ready);
        QCOMPARE(first.target, u"production"_s);
        QCOMPARE(first.aliasAssigned, true); // a timestamp stands for "assigned"
        QVERIFY(first.isLiveProduction());
        QCOMPARE(first.meta->githubCommitRef, u"main"_s);
        QCOMPARE(first.meta->githubCommitMessage, u"Fix checkout rounding\n\nTotals were off by a cent."_s);
        QCOMPARE(first.creator->email, u"ada@acme.dev"_s);
        QCOMPARE(first.createdSeconds(), 1766203200.123);

        // No "state" key: the service's "readyState" stands in.
        const Deployment& second = response->deployments[1];
        QCOMPARE(second.state, DeploymentState::Building);
        QCOMPARE(second.url, QString());
        QCOMPARE(second.target, std::nullopt);
        QCOMPARE(second.inspectorUrl, std::nullopt);
        QCOMPARE(second.meta, DeploymentMeta{});
        QCOMPARE(second.creator->email, std::nullopt);

        QCOMPARE(response->pagination, (Pagination{2, 1766203100000, 1766203200123}));
    }

    void state_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<DeploymentState>("expected");
        QTest::newRow("each raw string") << QByteArray(R"("state":"CANCELED")") << DeploymentState::Canceled;
        QTest::newRow("blocked") << QByteArray(R"("state":"BLOCKED")") << DeploymentState::Blocked;
        QTest::newRow("lower case is unknown") << QByteArray(R"("state":"ready")") << DeploymentState::Queued;
        QTest::newRow("unknown text") << QByteArray(R"("state":"PROMOTING")") << DeploymentState::Queued;
        QTest::newRow("number") << QByteArray(R"("state":3)") << DeploymentState::Queued;
        QTest::newRow("missing") << QByteArray() << DeploymentState::Queued;
        QTest::newRow("null") << QByteArray(R"("state":null)") << DeploymentState::Queued;
        QTest::newRow("missing, readyState") << QByteArray(R"("readyState":"ERROR")") << DeploymentState::Error;
        QTest::newRow("null, readyState") << QByteArray(R"("state":null,"readyState":"READY")")
                                          << DeploymentState::Ready;
        QTest::newRow("state wins over readyState")
            << QByteArray(R"("state":"QUEUED","readyState":"READY")") << DeploymentState::Queued;
        QTest::newRow("unknown state ignores readyState")
            << QByteArray(R"("state":"bogus","readyState":"READY")") << DeploymentState::Queued;
        QTest::newRow("mistyped state ignores readyState")
            << QByteArray(R"("state":7,"readyState":"READY")") << DeploymentState::Queued;
        QTest::newRow("unknown readyState") << QByteArray(R"("readyState":"building")") << DeploymentState::Queued;
        QTest::newRow("mistyped readyState") << QByteArray(R"("readyState":{})") << DeploymentState::Queued;
    }

    void state()
    {
        QFETCH(QByteArray, fields);
        QFETCH(DeploymentState, expected);
        QCOMPARE(decodeOne(fields).state, expected);
    }

    // "DELETED" read by the same rule as the state: such items are kept apart from the list, and a
    // malformed one still fails the page.
    void deletedItems_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<int>("deleted"); // -1: the page fails
        QTest::newRow("state") << QByteArray(R"("state":"DELETED","readyState":"DELETED")") << 1;
        QTest::newRow("readyState only") << QByteArray(R"("readyState":"DELETED")") << 1;
        QTest::newRow("state wins") << QByteArray(R"("state":"READY","readyState":"DELETED")") << 0;
        QTest::newRow("lower case is unknown") << QByteArray(R"("state":"deleted")") << 0;
        QTest::newRow("in progress") << QByteArray(R"("readyState":"DEPLOYING")") << 0;
        QTest::newRow("malformed") << QByteArray(R"("state":"DELETED","url":5)") << -1;
    }

    void deletedItems()
    {
        QFETCH(QByteArray, fields);
        QFETCH(int, deleted);
        const QByteArray body = R"({"deployments":[{"uid":"a","name":"n","created":2,)" + fields +
                                R"(},{"uid":"b","name":"n","created":1,"state":"READY"}]})";
        const auto response = DeploymentsResponse::fromJson(body);
        QCOMPARE(bool(response), deleted >= 0);
        if (!response)
            return;
        QCOMPARE(response->deleted.size(), deleted);
        QCOMPARE(response->deployments.size(), 2 - deleted);
        QCOMPARE(response->deployments.last().uid, u"b"_s);
        if (deleted)
            QCOMPARE(response->deleted.first().uid, u"a"_s);
    }

    void aliasAssigned_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<std::optional<bool>>("expected");
        QTest::newRow("true") << QByteArray(R"("aliasAssigned":true)") << std::optional(true);
        QTest::newRow("false") << QByteArray(R"("aliasAssigned":false)") << std::optional(false);
        QTest::newRow("positive") << QByteArray(R"("aliasAssigned":1700000000000)") << std::optional(true);
        QTest::newRow("zero") << QByteArray(R"("aliasAssigned":0)") << std::optional(false);
        QTest::newRow("negative") << QByteArray(R"("aliasAssigned":-4)") << std::optional(false);
        QTest::newRow("fraction") << QByteArray(R"("aliasAssigned":0.5)") << std::optional<bool>();
        QTest::newRow("null") << QByteArray(R"("aliasAssigned":null)") << std::optional<bool>();
        QTest::newRow("missing") << QByteArray() << std::optional<bool>();
        QTest::newRow("text") << QByteArray(R"("aliasAssigned":"yes")") << std::optional<bool>();
    }

    void aliasAssigned()
    {
        QFETCH(QByteArray, fields);
        QFETCH(std::optional<bool>, expected);
        QCOMPARE(decodeOne(fields).aliasAssigned, expected);
    }

    void liveProduction_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<bool>("live");
        QTest::newRow("ready production alias")
            << QByteArray(R"("target":"production","state":"READY","aliasAssigned":3)") << true;
        QTest::newRow("alias missing") << QByteArray(R"("target":"production","state":"READY")") << false;
        QTest::newRow("alias false")
            << QByteArray(R"("target":"production","state":"READY","aliasAssigned":false)") << false;
        QTest::newRow("no target") << QByteArray(R"("state":"READY","aliasAssigned":true)") << false;
        QTest::newRow("preview target")
            << QByteArray(R"("target":"preview","state":"READY","aliasAssigned":true)") << false;
        QTest::newRow("building")
            << QByteArray(R"("target":"production","state":"BUILDING","aliasAssigned":true)") << false;
    }

    void liveProduction()
    {
        QFETCH(QByteArray, fields);
        QFETCH(bool, live);
        QCOMPARE(decodeOne(fields).isLiveProduction(), live);
    }

    void optionalsAndUnknownKeys()
    {
        const Deployment d = decodeOne(R"("url":null,"meta":{"githubCommitSha":null,"extra":5},"creator":null,"x":[1])");
        QCOMPARE(d.url, QString());
        QCOMPARE(d.meta, DeploymentMeta{});
        QCOMPARE(d.creator, std::nullopt);

        auto noPagination = DeploymentsResponse::fromJson(R"({"deployments":[]})");
        QVERIFY(noPagination);
        QVERIFY(noPagination->deployments.isEmpty());
        QCOMPARE(noPagination->pagination, std::nullopt);

        auto lastPage = DeploymentsResponse::fromJson(R"({"deployments":[],"pagination":{"count":0,"next":null}})");
        QVERIFY(lastPage);
        QCOMPARE(lastPage->pagination, (Pagination{0, std::nullopt, std::nullopt}));
    }

    void integersStayExact()
    {
        // Beyond 2^53 a double would round; the timestamps and cursors must not.
        auto response = DeploymentsResponse::fromJson(
            R"({"deployments":[{"uid":"a","name":"b","created":9007199254740993}],"pagination":{"count":1,"next":-9223372036854775808}})");
        QVERIFY2(response, qPrintable(failureOf(response)));
        QCOMPARE(response->deployments[0].created, Q_INT64_C(9007199254740993));
        QCOMPARE(response->pagination->next, std::numeric_limits<qint64>::min());
        // A whole number written with an exponent is still an integer.
        QCOMPARE(decodeOne(R"("created":1.7e12)").created, Q_INT64_C(1700000000000));
    }

    void pageFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        const QByteArray ok = R"({"uid":"a","name":"b","created":1})";
        QTest::newRow("not json") << QByteArray("<html>502</html>")
                                  << u"the body is not valid JSON (illegal value at offset 1)"_s;
        QTest::newRow("empty body") << QByteArray() << u"the body is not valid JSON (illegal value at offset 0)"_s;
        QTest::newRow("array at top") << QByteArray("[]") << u"expected a JSON object at the top level"_s;
        QTest::newRow("no deployments") << QByteArray("{}") << u"deployments: expected an array, key is missing"_s;
        QTest::newRow("null deployments") << QByteArray(R"({"deployments":null})")
                                          << u"deployments: expected an array, found null"_s;
        QTest::newRow("deployments object") << QByteArray(R"({"deployments":{}})")
                                            << u"deployments: expected an array, found an object"_s;
        QTest::newRow("element not object") << QByteArray(R"({"deployments":[)" + ok + R"(,7]})")
                                            << u"deployments[1]: expected an object, found a number"_s;
        QTest::newRow("created text, other elements fine")
            << QByteArray(R"({"deployments":[)" + ok + "," + ok + "," + ok +
                          R"(,{"uid":"a","name":"b","created":"1700000000000"}]})")
            << u"deployments[3].created: expected an integer, found a string"_s;
        QTest::newRow("created fraction") << page(R"("created":1.5)").replace(R"("created":1700000000000,)", "")
                                          << u"deployments[0].created: expected an integer, found a number"_s;
        QTest::newRow("uid missing") << QByteArray(R"({"deployments":[{"name":"b","created":1}]})")
                                     << u"deployments[0].uid: expected a string, key is missing"_s;
        QTest::newRow("name null") << QByteArray(R"({"deployments":[{"uid":"a","name":null,"created":1}]})")
                                   << u"deployments[0].name: expected a string, found null"_s;
        QTest::newRow("created missing") << QByteArray(R"({"deployments":[{"uid":"a","name":"b"}]})")
                                         << u"deployments[0].created: expected an integer, key is missing"_s;
        QTest::newRow("url number") << page(R"("url":5)") << u"deployments[0].url: expected a string, found a number"_s;
        QTest::newRow("target bool") << page(R"("target":true)")
                                     << u"deployments[0].target: expected a string, found a boolean"_s;
        QTest::newRow("inspectorUrl object") << page(R"("inspectorUrl":{})")
                                             << u"deployments[0].inspectorUrl: expected a string, found an object"_s;
        QTest::newRow("meta sha number") << page(R"("meta":{"githubCommitSha":12})")
                                         << u"deployments[0].meta.githubCommitSha: expected a string, found a number"_s;
        QTest::newRow("meta text") << page(R"("meta":"main")")
                                   << u"deployments[0].meta: expected an object, found a string"_s;
        QTest::newRow("creator email array") << page(R"("creator":{"email":[]})")
                                             << u"deployments[0].creator.email: expected a string, found an array"_s;
        QTest::newRow("pagination number") << QByteArray(R"({"deployments":[],"pagination":3})")
                                           << u"pagination: expected an object, found a number"_s;
        QTest::newRow("pagination without count") << QByteArray(R"({"deployments":[],"pagination":{"next":1}})")
                                                  << u"pagination.count: expected an integer, key is missing"_s;
        QTest::newRow("pagination next text") << QByteArray(R"({"deployments":[],"pagination":{"count":0,"next":"x"}})")
                                              << u"pagination.next: expected an integer, found a string"_s;
        QTest::newRow("pagination prev fraction")
            << QByteArray(R"({"deployments":[],"pagination":{"count":0,"prev":2.5}})")
            << u"pagination.prev: expected an integer, found a number"_s;
    }

    void pageFailures()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        QCOMPARE(failureOf(DeploymentsResponse::fromJson(body)), reason);
    }

    void deploymentEquality()
    {
        const Deployment a = decodeOne(R"("state":"BUILDING","meta":{"githubCommitRef":"main"})");
        Deployment b = a;
        QCOMPARE(a, b);
        b.state = DeploymentState::Ready;
        QVERIFY(a != b);
        b = a;
        b.meta->githubCommitRef = std::nullopt;
        QVERIFY(a != b);
        b = a;
        b.aliasAssigned = false; // absent is equal only to absent
        QVERIFY(a != b);
        // States are keys of hashes: each hashes apart from the others, and the seed counts.
        QSet<size_t> hashes;
        for (const DeploymentState s : allStates) {
            hashes.insert(qHash(s));
            QVERIFY(qHash(s, 1) != qHash(s, 2));
        }
        QCOMPARE(hashes.size(), allStates.size());
    }

    void rawStrings()
    {
        QStringList raws;
        for (DeploymentState s : allStates) {
            raws << rawString(s);
            QCOMPARE(deploymentStateFromRaw(rawString(s)), s);
        }
        QCOMPARE(raws, (QStringList{u"BUILDING"_s, u"ERROR"_s, u"INITIALIZING"_s, u"QUEUED"_s, u"READY"_s,
                                    u"CANCELED"_s, u"BLOCKED"_s}));
    }

    void accountRecords()
    {
        auto user = UserResponse::fromJson(R"({"user":{"id":"u1","email":"a@b.c","name":null,"avatar":"x"}})");
        QVERIFY2(user, qPrintable(failureOf(user)));
        QCOMPARE(user->user.name, std::nullopt);
        QCOMPARE(user->user.username, std::nullopt);

        auto teams = TeamsResponse::fromJson(R"({"teams":[]})");
        QVERIFY(teams);
        QVERIFY(teams->teams.isEmpty());
        // limited: absent or null is the full form; a limited team differs from the same team in full.
        teams = TeamsResponse::fromJson(R"({"teams":[{"id":"t","slug":"s"},{"id":"t","slug":"s","limited":null},
            {"id":"t","slug":"s","limited":true},{"id":"t","slug":"s","limited":false}]})");
        QVERIFY2(teams, qPrintable(failureOf(teams)));
        QCOMPARE(teams->teams.size(), 4);
        QVERIFY(!teams->teams[0].limited && !teams->teams[1].limited && !teams->teams[3].limited);
        QVERIFY(teams->teams[2].limited);
        QVERIFY(teams->teams[0] != teams->teams[2]);
        QCOMPARE(qHash(teams->teams[0]), qHash(teams->teams[2]));

        auto projects = ProjectsResponse::fromJson(R"({"projects":[
            {"id":"p1","name":"web"},
            {"id":"p1","name":"web","latestDeployments":[]},
            {"id":"p1","name":"site","latestDeployments":[{"id":"d1","state":"PROMOTED","createdAt":5}]}
        ],"pagination":null})");
        QVERIFY2(projects, qPrintable(failureOf(projects)));
        const auto& list = projects->projects;
        QCOMPARE(list[0].latestDeployments, std::nullopt);
        QCOMPARE(list[1].latestDeployments, QList<LatestDeployment>{});
        QVERIFY(list[0] != list[1]);
        QVERIFY(list[1] != list[2]);
        QCOMPARE(qHash(list[1]), qHash(list[2]));
        QCOMPARE(list[2].latestDeployments->at(0).state, u"PROMOTED"_s);
        QCOMPARE(projects->pagination, std::nullopt);
    }

    void accountFailures_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("reason");
        QTest::newRow("user without email") << QByteArray("user") << QByteArray(R"({"user":{"id":"u1"}})")
                                            << u"user.email: expected a string, key is missing"_s;
        QTest::newRow("user not object") << QByteArray("user") << QByteArray(R"({"user":"u1"})")
                                         << u"user: expected an object, found a string"_s;
        QTest::newRow("no user") << QByteArray("user") << QByteArray("{}")
                                 << u"user: expected an object, key is missing"_s;
        QTest::newRow("no teams") << QByteArray("teams") << QByteArray(R"({"pagination":null})")
                                  << u"teams: expected an array, key is missing"_s;
        QTest::newRow("team without slug") << QByteArray("teams") << QByteArray(R"({"teams":[{"id":"t1"}]})")
                                           << u"teams[0].slug: expected a string, key is missing"_s;
        QTest::newRow("limited as text") << QByteArray("teams")
                                         << QByteArray(R"({"teams":[{"id":"t1","slug":"s","limited":"yes"}]})")
                                         << u"teams[0].limited: expected a boolean, found a string"_s;
        QTest::newRow("updatedAt text") << QByteArray("projects")
                                        << QByteArray(R"({"projects":[{"id":"p","name":"n","updatedAt":"today"}]})")
                                        << u"projects[0].updatedAt: expected an integer, found a string"_s;
        QTest::newRow("latest without id")
            << QByteArray("projects") << QByteArray(R"({"projects":[{"id":"p","name":"n","latestDeployments":[{}]}]})")
            << u"projects[0].latestDeployments[0].id: expected a string, key is missing"_s;
        QTest::newRow("latestDeployments object")
            << QByteArray("projects") << QByteArray(R"({"projects":[{"id":"p","name":"n","latestDeployments":{}}]})")
            << u"projects[0].latestDeployments: expected an array, found an object"_s;
        QTest::newRow("pagination number") << QByteArray("projects") << QByteArray(R"({"projects":[],"pagination":1})")
                                           << u"pagination: expected an object, found a number"_s;
        QTest::newRow("teams pagination without count")
            << QByteArray("teams") << QByteArray(R"({"teams":[],"pagination":{}})")
            << u"pagination.count: expected an integer, key is missing"_s;
    }

    void accountFailures()
    {
        QFETCH(QByteArray, kind);
        QFETCH(QByteArray, body);
        QFETCH(QString, reason);
        QString actual;
        if (kind == "user")
            actual = failureOf(UserResponse::fromJson(body));
        else if (kind == "teams")
            actual = failureOf(TeamsResponse::fromJson(body));
        else
            actual = failureOf(ProjectsResponse::fromJson(body));
        QCOMPARE(actual, reason);
    }

    // Answers built from the service's reference (tests/data/reference-*.json), so the decoders are
    // held to the service's documented forms, not to what our simulator happens to send.
    void referenceDeployments()
    {
        const QByteArray body = referenceSample(u"reference-deployments.json"_s);
        QVERIFY(!body.isEmpty());
        auto page = DeploymentsResponse::fromJson(body);
        QVERIFY2(page, qPrintable(failureOf(page)));
        QCOMPARE(page->deployments.size(), 3);
        QVERIFY(page->deleted.isEmpty());
        QCOMPARE(page->pagination, (Pagination{3, 1540095775951, 1540095775951}));

        // The documented example: an alias time stands for assigned, so it is live.
        const Deployment& documented = page->deployments[0];
        QCOMPARE(documented.uid, u"dpl_2euZBFqxYdDMDG1jTrHFnNZ2eUVa"_s);
        QCOMPARE(documented.name, u"docs"_s);
        QCOMPARE(documented.url, u"docs-9jaeg38me.vercel.app"_s);
        QCOMPARE(documented.created, 1609492210000);
        QCOMPARE(documented.state, DeploymentState::Ready);
        QCOMPARE(documented.target, u"production"_s);
        QCOMPARE(documented.aliasAssigned, true);
        QVERIFY(documented.isLiveProduction());
        QCOMPARE(documented.meta, DeploymentMeta{});
        QCOMPARE(documented.creatorName(), u"johndoe"_s);
        QCOMPARE(documented.creator->email, u"example@example.com"_s);
        QCOMPARE(documented.inspectorUrlText(), u"https://vercel.com/acme/nextjs/J1hXN00qjUeoYfpEEf7dnDtpSiVq"_s);

        // Still uploading: no address yet, every nullable field null, readyState alone.
        const Deployment& uploading = page->deployments[1];
        QCOMPARE(uploading.url, QString());
        QCOMPARE(uploading.state, DeploymentState::Initializing);
        QVERIFY(isUnfinished(uploading.state));
        QCOMPARE(uploading.target, std::nullopt);
        QCOMPARE(uploading.aliasAssigned, std::nullopt);
        QCOMPARE(uploading.inspectorUrl, std::nullopt);
        QCOMPARE(uploading.commitSha(), QString());
        QCOMPARE(uploading.creator->uid, u"eLrCnEgbKhsHyfbiNR7E8496"_s);
        QCOMPARE(uploading.creatorName(), QString());

        const Deployment& failed = page->deployments[2];
        QCOMPARE(failed.state, DeploymentState::Error);
        QCOMPARE(failed.aliasAssigned, false);
        QVERIFY(!failed.isLiveProduction());
        QCOMPARE(failed.meta, std::nullopt);
    }

    void referenceAccountRecords()
    {
        auto user = UserResponse::fromJson(referenceSample(u"reference-user.json"_s));
        QVERIFY2(user, qPrintable(failureOf(user)));
        QCOMPARE(user->user, (User{u"AEIIDYVk59zbFF2Sxfyxxmua"_s, u"me@example.com"_s, u"John Doe"_s, u"jdoe"_s}));
        // A token without full access reads the limited user, whose name may be null.
        auto limitedUser = UserResponse::fromJson(referenceSample(u"reference-user-limited.json"_s));
        QVERIFY2(limitedUser, qPrintable(failureOf(limitedUser)));
        QCOMPARE(limitedUser->user, (User{u"AEIIDYVk59zbFF2Sxfyxxmua"_s, u"me@example.com"_s, std::nullopt, u"jdoe"_s}));

        auto teams = TeamsResponse::fromJson(referenceSample(u"reference-teams.json"_s));
        QVERIFY2(teams, qPrintable(failureOf(teams)));
        QCOMPARE(teams->teams,
                 (QList<Team>{{u"team_nllPyCtREAqxxdyFKbbMDlxd"_s, u"my-team"_s, u"My Team"_s, false},
                              {u"team_3b4Wq8TjZ2mQ9xVh7KcRs1nD"_s, u"saml-team"_s, std::nullopt, true}}));
        QCOMPARE(teams->teams[1].nameText(), QString());
        QCOMPARE(teams->pagination, (Pagination{2, std::nullopt, std::nullopt}));

        auto projects = ProjectsResponse::fromJson(referenceSample(u"reference-projects.json"_s));
        QVERIFY2(projects, qPrintable(failureOf(projects)));
        QCOMPARE(projects->projects.size(), 2);
        const Project& docs = projects->projects[0];
        QCOMPARE(docs.id, u"prj_12HKQaOmR5t5Uy6vdcQsNIiZgHGB"_s);
        QCOMPARE(docs.name, u"docs"_s);
        QCOMPARE(docs.framework, u"blitzjs"_s);
        QCOMPARE(docs.updatedAt, 1609492210000);
        // The items of latestDeployments name their state readyState.
        QCOMPARE(docs.latestDeployments,
                 (QList<LatestDeployment>{{u"dpl_2euZBFqxYdDMDG1jTrHFnNZ2eUVa"_s, 1609492210000, u"READY"_s},
                                          {u"dpl_89qyp1cskzkLrVicDaZoDbjyHuDJ"_s, 1609492100000, u"ERROR"_s}}));
        const Project& notes = projects->projects[1];
        QCOMPARE(notes.framework, std::nullopt);
        QCOMPARE(notes.frameworkText(), QString());
        QCOMPARE(notes.latestDeployments, std::nullopt);
    }

    // A project's latest deployments: state, else readyState, as text; an odd readyState is no
    // reason to reject the page.
    void latestDeploymentState_data()
    {
        QTest::addColumn<QByteArray>("fields");
        QTest::addColumn<std::optional<QString>>("state");
        QTest::newRow("readyState") << QByteArray(R"("readyState":"BUILDING")") << std::optional(u"BUILDING"_s);
        QTest::newRow("state") << QByteArray(R"("state":"READY")") << std::optional(u"READY"_s);
        QTest::newRow("state wins") << QByteArray(R"("state":"READY","readyState":"ERROR")")
                                    << std::optional(u"READY"_s);
        QTest::newRow("state null") << QByteArray(R"("state":null,"readyState":"ERROR")")
                                    << std::optional(u"ERROR"_s);
        QTest::newRow("readyState number") << QByteArray(R"("readyState":3)") << std::optional<QString>();
        QTest::newRow("neither") << QByteArray() << std::optional<QString>();
    }

    void latestDeploymentState()
    {
        QFETCH(QByteArray, fields);
        QFETCH(std::optional<QString>, state);
        const QByteArray body = R"({"projects":[{"id":"p","name":"n","latestDeployments":[{"id":"d")" +
                                (fields.isEmpty() ? QByteArray() : "," + fields) + "}]}]}";
        auto projects = ProjectsResponse::fromJson(body);
        QVERIFY2(projects, qPrintable(failureOf(projects)));
        QCOMPARE(projects->projects.at(0).latestDeployments->at(0).state, state);
    }

    void deeplyNestedBodyIsRefused()
    {
        const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
        QVERIFY(!DeploymentsResponse::fromJson(deep));
        const QByteArray deepMeta = page(R"("meta":{"githubCommitSha":)" + QByteArray(5000, '[') +
                                         QByteArray(5000, ']') + "}");
        QVERIFY(!DeploymentsResponse::fromJson(deepMeta));
    }
};

QTEST_GUILESS_MAIN(TestDecoding)
#include "tst_decoding.moc"
