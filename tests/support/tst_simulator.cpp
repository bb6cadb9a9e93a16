#include "simulator/ApiSimulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <map>
#include <memory>

using namespace Qt::StringLiterals;
using quorvane::simulator::ApiSimulator;
using Fault = ApiSimulator::Fault;
using Route = ApiSimulator::Route;

Q_DECLARE_METATYPE(quorvane::simulator::ApiSimulator::Fault)
Q_DECLARE_METATYPE(std::optional<quorvane::simulator::ApiSimulator::Fault>)

namespace {

constexpr qint64 T0 = 1718000000000;
const QByteArray kValid = QByteArrayLiteral("Bearer tok-valid");
const QByteArray kScopedTeam = QByteArrayLiteral("Bearer tok-scoped-team");
const QByteArray kScopedPersonal = QByteArrayLiteral("Bearer tok-scoped-personal");
const QByteArray kRevoked = QByteArrayLiteral("Bearer tok-revoked");

struct Result
{
    bool finished = false;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QVariant status; // invalid when no response head arrived
    QByteArray body;
    QByteArray contentType;
    QByteArray location;
    QList<QNetworkReply::RawHeaderPair> headers;

    [[nodiscard]] QByteArray header(const QByteArray& name) const
    {
        for (const auto& [key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    [[nodiscard]] int code() const { return status.toInt(); }
    [[nodiscard]] QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    [[nodiscard]] QString errorCode() const
    {
        return json().value(u"error"_s).toObject().value(u"code"_s).toString();
    }
};

QList<qint64> createdOf(const QJsonObject& page)
{
    QList<qint64> out;
    for (const QJsonValue& v : page.value(u"deployments"_s).toArray())
        out.append(v.toObject().value(u"created"_s).toInteger());
    return out;
}

} // namespace

class TestSimulator : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiSimulator> m_sim;
    std::unique_ptr<QNetworkAccessManager> m_nam;
    QString m_siteNewest; // production, ready, with git meta
    QString m_blogNewest; // preview from the command line
    QString m_building;   // personal, on its way until T0 + 60 s

    QNetworkReply* start(const QByteArray& method, const QString& target, const QByteArray& auth = kValid,
                         const QByteArray& body = {}, int timeoutMs = 5000, bool follow = false)
    {
        QNetworkRequest req(
            QUrl::fromEncoded(m_sim->baseUrl().toEncoded() + target.toUtf8(), QUrl::StrictMode));
        if (!auth.isEmpty())
            req.setRawHeader("Authorization", auth);
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        req.setTransferTimeout(timeoutMs);
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         follow ? QNetworkRequest::NoLessSafeRedirectPolicy
                                : QNetworkRequest::ManualRedirectPolicy);
        return m_nam->sendCustomRequest(req, method, body);
    }

    static Result finish(QNetworkReply* reply, int waitMs = 5000)
    {
        QSignalSpy spy(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            spy.wait(waitMs);
        Result r;
        r.finished = reply->isFinished();
        r.error = reply->error();
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (reply->isOpen())
            r.body = reply->readAll();
        r.contentType = reply->rawHeader("Content-Type");
        r.location = reply->rawHeader("Location");
        r.headers = reply->rawHeaderPairs();
        reply->deleteLater();
        return r;
    }

    Result send(const QByteArray& method, const QString& target, const QByteArray& auth = kValid,
                const QByteArray& body = {})
    {
        return finish(start(method, target, auth, body));
    }

    Result get(const QString& target, const QByteArray& auth = kValid) { return send("GET", target, auth); }

    QString add(const QString& account, const QString& project, qint64 age, std::optional<QString> target,
                const QString& state, bool git)
    {
        ApiSimulator::DeploymentSpec spec;
        spec.account = account;
        spec.projectId = project;
        spec.created = T0 - age;
        spec.target = std::move(target);
        spec.state = state;
        if (git)
            spec.git = ApiSimulator::GitMeta{
                u"0123abcd"_s, u"Fix it\n\nDetails"_s, u"main"_s, u"site"_s, u"tester"_s, {}, {}};
        return m_sim->addDeployment(spec);
    }

private Q_SLOTS:
    void init()
    {
        m_sim = std::make_unique<ApiSimulator>();
        QVERIFY(m_sim->listen());
        QVERIFY(m_sim->port() != 0);
        m_nam = std::make_unique<QNetworkAccessManager>();
        m_sim->setNow(T0);
        m_sim->addToken(u"tok-valid"_s, ApiSimulator::TokenKind::Valid);
        m_sim->addToken(u"tok-scoped-team"_s, ApiSimulator::TokenKind::Scoped, u"team_alpha"_s);
        m_sim->addToken(u"tok-scoped-personal"_s, ApiSimulator::TokenKind::Scoped);
        m_sim->addToken(u"tok-revoked"_s, ApiSimulator::TokenKind::Valid);
        m_sim->setTokenKind(u"tok-revoked"_s, ApiSimulator::TokenKind::Revoked);
        m_sim->setUser(u"usr_0123456789abcdefghij"_s, u"tester@example.com"_s, u"Test Er"_s, u"tester"_s);
        m_sim->addTeam(u"team_alpha"_s, u"alpha"_s, u"Alpha Co"_s);
        m_sim->addProject({}, u"prj_site"_s, u"site"_s, u"nextjs"_s);
        m_sim->addProject({}, u"prj_blog"_s, u"blog"_s);
        m_sim->addProject(u"team_alpha"_s, u"prj_app"_s, u"app"_s, u"vite"_s);

        const auto production = std::optional<QString>(u"production"_s);
        m_siteNewest = add({}, u"prj_site"_s, 1000, production, u"READY"_s, true);
        add({}, u"prj_site"_s, 2000, std::nullopt, u"READY"_s, true);
        add({}, u"prj_site"_s, 3000, std::nullopt, u"ERROR"_s, true);
        add({}, u"prj_site"_s, 4000, production, u"READY"_s, true);
        m_blogNewest = add({}, u"prj_blog"_s, 1500, std::nullopt, u"READY"_s, false);
        add({}, u"prj_blog"_s, 3500, production, u"READY"_s, false);
        for (const qint64 age : {500, 2500, 5000})
            add(u"team_alpha"_s, u"prj_app"_s, age, production, u"READY"_s, true);

        ApiSimulator::DeploymentSpec building;
        building.projectId = u"prj_site"_s;
        building.created = T0 - 100000; // older than every page above, so pages stay as listed
        building.lifecycle = ApiSimulator::Lifecycle{10000, 150000, u"READY"_s};
        m_building = m_sim->addDeployment(building);
    }

    void cleanup()
    {
        m_nam.reset();
        m_sim.reset();
    }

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

    void lifecycle_data()
    {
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
        spec.lifecycle = ApiSimulator::Lifecycle{10000, 30000, finalState};
        const QString uid = m_sim->addDeployment(spec);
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
        QVERIFY(d.value(u"buildingAt"_s).isNull());
        QVERIFY(!d.contains(u"ready"_s));

        m_sim->advance(9999);
        QCOMPARE(newest().value(u"state"_s).toString(), u"QUEUED"_s);
        m_sim->advance(1);
        d = newest();
        QCOMPARE(d.value(u"state"_s).toString(), u"BUILDING"_s);
        QCOMPARE(d.value(u"readyState"_s).toString(), u"BUILDING"_s);
        QCOMPARE(d.value(u"buildingAt"_s).toInteger(), T0 + 10000);
        QVERIFY(d.value(u"aliasAssigned"_s).isNull());

        m_sim->advance(30000);
        d = newest();
        QCOMPARE(d.value(u"state"_s).toString(), finalState);
        QCOMPARE(d.value(u"ready"_s).toInteger(), T0 + 40000);
        QCOMPARE(d.value(u"aliasAssigned"_s).isNull(), finalState != u"READY"_s);

        // Projects summarise the same clock.
        const QJsonObject blog =
            get(u"/v9/projects?limit=20"_s).json().value(u"projects"_s).toArray().at(0).toObject();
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
        QCOMPARE(page.last().toObject().value(u"uid"_s).toString(), m_building);
        QCOMPARE(page.last().toObject().value(u"state"_s).toString(), u"CANCELED"_s);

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
        QCOMPARE(send("PATCH", cancelTarget(teamUid)).code(), 404);
        QCOMPARE(send("PATCH", cancelTarget(teamUid) + u"?teamId=team_alpha"_s).code(), 200);
        QCOMPARE(m_sim->deploymentState(teamUid), u"CANCELED"_s);
    }

    void redeploy()
    {
        m_sim->setRedeployLifecycle(ApiSimulator::Lifecycle{1000, 5000, u"READY"_s});
        const QByteArray body = QJsonDocument(QJsonObject{{u"deploymentId"_s, m_siteNewest},
                                                          {u"name"_s, u"site"_s},
                                                          {u"target"_s, u"production"_s}})
                                    .toJson(QJsonDocument::Compact);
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
        QCOMPARE(newest.value(u"projectId"_s).toString(), u"prj_site"_s);
        QCOMPARE(newest.value(u"target"_s).toString(), u"production"_s);
        QCOMPARE(newest.value(u"meta"_s).toObject().value(u"githubCommitSha"_s).toString(), u"0123abcd"_s);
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
        QVERIFY(p.json().value(u"target"_s).isNull());
    }

    void redeployErrors_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");

        const QString path = u"/v13/deployments?forceNew=1"_s;
        QTest::newRow("not json") << path << QByteArray("deploymentId=x") << 400 << u"bad_request"_s;
        QTest::newRow("empty") << path << QByteArray() << 400 << u"bad_request"_s;
        QTest::newRow("array") << path << QByteArray("[]") << 400 << u"bad_request"_s;
        QTest::newRow("no deploymentId")
            << path << QByteArray(R"({"name":"site"})") << 400 << u"bad_request"_s;
        QTest::newRow("numeric deploymentId")
            << path << QByteArray(R"({"deploymentId":7,"name":"site"})") << 400 << u"bad_request"_s;
        QTest::newRow("unknown deployment")
            << path << QByteArray(R"({"deploymentId":"dpl_nope","name":"site"})") << 404 << u"not_found"_s;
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
        const int before = m_sim->deploymentCount();
        if (body.contains("%1"))
            body = QString::fromUtf8(body).arg(m_siteNewest).toUtf8();
        const Result r = send("POST", target, kValid, body);
        QCOMPARE(r.code(), status);
        QCOMPARE(r.errorCode(), code);
        QCOMPARE(m_sim->deploymentCount(), before);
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

    void answeringFaults_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("location");

        const QByteArray html = "<html><body>Bad gateway</body></html>";
        QTest::newRow("html 500") << Fault::respond(500, html, "text/html") << 500 << html
                                  << QByteArray("text/html") << QByteArray();
        QTest::newRow("empty 502") << Fault::respond(502, {}, {}) << 502 << QByteArray() << QByteArray()
                                   << QByteArray();
        QTest::newRow("200 not json")
            << Fault::respond(200, "{\"deployments\":") << 200 << QByteArray("{\"deployments\":")
            << QByteArray("application/json; charset=utf-8") << QByteArray();
        QTest::newRow("mutated field") << Fault::mutateJson([](QJsonObject& o) {
            QJsonArray list = o[u"deployments"_s].toArray();
            QJsonObject first = list.at(0).toObject();
            first[u"created"_s] = u"yesterday"_s;
            list[0] = first;
            o[u"deployments"_s] = list;
            o.remove(u"pagination"_s);
        }) << 200 << QByteArray("{\"created\":\"yesterday\"}")
                                       << QByteArray("application/json; charset=utf-8") << QByteArray();
        QTest::newRow("redirect 307") << Fault::redirect(307, "/v2/teams") << 307 << QByteArray()
                                      << QByteArray() << QByteArray("/v2/teams");
        QTest::newRow("redirect 302") << Fault::redirect(302, "http://127.0.0.1:1/x") << 302 << QByteArray()
                                      << QByteArray() << QByteArray("http://127.0.0.1:1/x");
    }

    void answeringFaults()
    {
        QFETCH(Fault, fault);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, location);

        m_sim->setFault(Route::Deployments, fault);
        const Result r = get(u"/v6/deployments?limit=1"_s);
        QCOMPARE(r.code(), status);
        QCOMPARE(r.contentType, contentType);
        QCOMPARE(r.location, location);
        if (fault.kind == Fault::Kind::Mutate) {
            const QJsonObject o = r.json();
            QVERIFY(!o.contains(u"pagination"_s));
            QCOMPARE(o.value(u"deployments"_s).toArray().at(0).toObject().value(u"created"_s).toString(),
                     u"yesterday"_s);
            QCOMPARE(o.value(u"deployments"_s).toArray().at(0).toObject().value(u"uid"_s).toString(),
                     m_siteNewest);
        } else {
            QCOMPARE(r.body, body);
        }
        // Other routes are untouched.
        QCOMPARE(get(u"/v2/user"_s).code(), 200);
    }

    void faultScope()
    {
        // Counted: applies to the next request only.
        m_sim->setFault(Route::Deployments, Fault::respond(500, "boom", "text/plain").times(1));
        QCOMPARE(get(u"/v6/deployments"_s).code(), 500);
        QCOMPARE(get(u"/v6/deployments"_s).code(), 200);

        // The token check runs first and does not use up the fault.
        m_sim->setFault(Route::Deployments, Fault::respond(503, {}).times(2));
        QCOMPARE(get(u"/v6/deployments"_s, kRevoked).code(), 403);
        QCOMPARE(get(u"/v6/deployments"_s).code(), 503);
        QCOMPARE(get(u"/v6/deployments"_s).code(), 503);
        QCOMPARE(get(u"/v6/deployments"_s).code(), 200);

        m_sim->setFault(Route::User, Fault::respond(503, {}).ignoringAuth());
        QCOMPARE(get(u"/v2/user"_s, kRevoked).code(), 503);
        m_sim->setFault(Route::User,
                        Fault::mutateJson([](QJsonObject& o) { o[u"seen"_s] = true; }).ignoringAuth());
        const Result mutatedError = get(u"/v2/user"_s, kRevoked);
        QCOMPARE(mutatedError.code(), 403);
        QCOMPARE(mutatedError.json().value(u"seen"_s).toBool(), true);
        m_sim->clearFaults();
        QCOMPARE(get(u"/v2/user"_s).code(), 200);

        // A replacing answer skips the route; a mutated one runs it.
        const QString cancel = u"/v12/deployments/%1/cancel"_s.arg(m_building);
        m_sim->setFault(Route::Cancel, Fault::respond(500, {}));
        QCOMPARE(send("PATCH", cancel).code(), 500);
        QCOMPARE(m_sim->deploymentState(m_building), u"BUILDING"_s);
        m_sim->setFault(Route::Cancel, Fault::mutateJson([](QJsonObject& o) { o.remove(u"readyState"_s); }));
        const Result mutated = send("PATCH", cancel);
        QCOMPARE(mutated.code(), 200);
        QVERIFY(!mutated.json().contains(u"readyState"_s));
        QCOMPARE(mutated.json().value(u"status"_s).toString(), u"CANCELED"_s);
        QCOMPARE(m_sim->deploymentState(m_building), u"CANCELED"_s);
    }

    void redirectIsFollowed()
    {
        m_sim->setFault(Route::Deployments, Fault::redirect(307, "/v2/teams?from=redirect").times(1));
        const Result r = finish(start("GET", u"/v6/deployments?limit=1"_s, kValid, {}, 5000, true));
        QCOMPARE(r.code(), 200);
        QVERIFY(r.json().contains(u"teams"_s));
        QStringList asked;
        for (const auto& request : m_sim->requestsAsked())
            asked << request.target;
        QCOMPARE(asked, (QStringList{u"/v6/deployments?limit=1"_s, u"/v2/teams?from=redirect"_s}));
    }

    // Qt's client, following a redirect, at times starts the redirected exchange once more
    // (QNetworkReplyHttpImpl's start signal still reaches the previous exchange's delegate, which
    // sends its request again on the connection the redirect came on). Raw connections play that
    // copy and its look-alikes here: only the copy itself is left out of what was asked.
    void requestsAskedLeaveOutTheRedirectedCopyOnly_data()
    {
        QTest::addColumn<QByteArray>("location");
        // "<connection> <request>": R the redirected request, R+ the same with one more header,
        // B the redirect's target.
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QList<bool>>("marked"); // carries sameAsRedirectedTo, per request sent
        const QByteArray elsewhere = "/v2/teams?from=redirect";
        QTest::newRow("sent again on its connection while the redirect is followed")
            << elsewhere << QStringList{u"1 R"_s, u"1 R"_s, u"2 B"_s} << QStringList{u"R"_s, u"B"_s}
            << QList<bool>{false, true, false};
        QTest::newRow("followed on the same connection after the copy")
            << elsewhere << QStringList{u"1 R"_s, u"1 R"_s, u"1 B"_s} << QStringList{u"R"_s, u"B"_s}
            << QList<bool>{false, true, false};
        QTest::newRow("sent again, the redirect not followed")
            << elsewhere << QStringList{u"1 R"_s, u"1 R"_s} << QStringList{u"R"_s, u"R"_s}
            << QList<bool>{false, true};
        QTest::newRow("asked again on another connection")
            << elsewhere << QStringList{u"1 R"_s, u"2 R"_s, u"3 B"_s} << QStringList{u"R"_s, u"R"_s, u"B"_s}
            << QList<bool>{false, false, false};
        QTest::newRow("asked again after the follow")
            << elsewhere << QStringList{u"1 R"_s, u"1 B"_s, u"1 R"_s} << QStringList{u"R"_s, u"B"_s, u"R"_s}
            << QList<bool>{false, false, false};
        QTest::newRow("asked again with another header")
            << elsewhere << QStringList{u"1 R"_s, u"1 R+"_s, u"2 B"_s} << QStringList{u"R"_s, u"R+"_s, u"B"_s}
            << QList<bool>{false, false, false};
        QTest::newRow("a redirect to itself")
            << QByteArray("/v6/deployments?limit=1") << QStringList{u"1 R"_s, u"1 R"_s, u"2 R"_s}
            << QStringList{u"R"_s, u"R"_s, u"R"_s} << QList<bool>{false, false, false};
        QTest::newRow("a redirect to another origin")
            << QByteArray("http://127.0.0.1:1/v2/teams?from=redirect") << QStringList{u"1 R"_s, u"1 R"_s}
            << QStringList{u"R"_s, u"R"_s} << QList<bool>{false, false};
    }

    void requestsAskedLeaveOutTheRedirectedCopyOnly()
    {
        QFETCH(QByteArray, location);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, asked);
        QFETCH(QList<bool>, marked);
        const QHash<QString, QString> targets{{u"R"_s, u"/v6/deployments?limit=1"_s},
                                              {u"R+"_s, u"/v6/deployments?limit=1"_s},
                                              {u"B"_s, u"/v2/teams?from=redirect"_s}};
        m_sim->setFault(Route::Deployments, Fault::redirect(307, location).times(1));
        std::map<int, std::unique_ptr<QTcpSocket>> connections;
        for (const QString& step : sent) {
            const int n = step.section(u' ', 0, 0).toInt();
            const QString what = step.section(u' ', 1);
            auto& socket = connections[n];
            if (!socket) {
                socket = std::make_unique<QTcpSocket>();
                socket->connectToHost(QHostAddress::LocalHost, m_sim->port());
                QVERIFY(socket->waitForConnected(5000));
            }
            const qsizetype before = m_sim->requests().size();
            socket->write("GET " + targets.value(what).toLatin1() + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                          QByteArray::number(m_sim->port()) + "\r\nAuthorization: Bearer tok-valid\r\n" +
                          (what == u"R+"_s ? "Accept: */*\r\n" : "") + "\r\n");
            QTRY_COMPARE(m_sim->requests().size(), before + 1);
            // Read the whole answer, so the next request on this connection comes after it.
            QByteArray answer;
            QVERIFY(QTest::qWaitFor([&] {
                answer += socket->readAll();
                const qsizetype end = answer.indexOf("\r\n\r\n");
                if (end < 0)
                    return false;
                const QRegularExpression length(u"(?i)content-length: *(\\d+)"_s);
                const auto m = length.match(QString::fromLatin1(answer.left(end)));
                return m.hasMatch() && answer.size() >= end + 4 + m.captured(1).toInt();
            }, 5000));
        }
        const auto log = m_sim->requests();
        QCOMPARE(log.size(), sent.size());
        for (qsizetype i = 0; i < log.size(); ++i) {
            QCOMPARE(log.at(i).connection - log.at(0).connection + 1, sent.at(i).section(u' ', 0, 0).toInt());
            QCOMPARE(!log.at(i).sameAsRedirectedTo.isEmpty(), marked.at(i));
        }
        QStringList got;
        for (const auto& r : m_sim->requestsAsked()) {
            if (r.target == targets.value(u"B"_s))
                got << u"B"_s;
            else
                got << (r.header("Accept").isEmpty() ? u"R"_s : u"R+"_s);
        }
        QCOMPARE(got, asked);
    }

    void holdAndRelease()
    {
        m_sim->setFault(Route::Deployments, Fault::hold());
        QSignalSpy held(m_sim.get(), &ApiSimulator::requestHeld);
        QNetworkReply* first = start("GET", u"/v6/deployments?limit=100"_s);
        QNetworkReply* second = start("GET", u"/v6/deployments?limit=1"_s);
        QTRY_COMPARE(held.size(), 2);
        QCOMPARE(m_sim->heldCount(), 2);

        // The answer was computed on arrival: moving the clock now does not change it.
        m_sim->advance(3600 * 1000);
        QTest::qWait(50);
        QVERIFY(!first->isFinished() && !second->isFinished());
        m_sim->releaseHeld();
        QCOMPARE(m_sim->heldCount(), 0);
        const Result r1 = finish(first);
        const Result r2 = finish(second);
        QCOMPARE(r1.code(), 200);
        QCOMPARE(r2.code(), 200);
        QCOMPARE(r1.json().value(u"deployments"_s).toArray().last().toObject().value(u"state"_s).toString(),
                 u"BUILDING"_s);
        QCOMPARE(r2.json().value(u"deployments"_s).toArray().size(), 1);
        QCOMPARE(m_sim->deploymentState(m_building), u"READY"_s);
    }

    // One held answer goes out alone, whichever came first; the others stay held.
    void releaseOneHeldAnswer()
    {
        m_sim->setFault(Route::Deployments, Fault::hold());
        QSignalSpy held(m_sim.get(), &ApiSimulator::requestHeld);
        QNetworkReply* first = start("GET", u"/v6/deployments?limit=2"_s);
        QTRY_COMPARE(held.size(), 1);
        QNetworkReply* second = start("GET", u"/v6/deployments?limit=1"_s);
        QTRY_COMPARE(held.size(), 2);

        QVERIFY(m_sim->releaseHeldAt(1));
        const Result r2 = finish(second);
        QCOMPARE(r2.code(), 200);
        QCOMPARE(r2.json().value(u"deployments"_s).toArray().size(), 1);
        QCOMPARE(m_sim->heldCount(), 1);
        QVERIFY(!first->isFinished());
        QVERIFY(!m_sim->releaseHeldAt(1));
        QVERIFY(m_sim->releaseHeldAt(0));
        const Result r1 = finish(first);
        QCOMPARE(r1.code(), 200);
        QCOMPARE(r1.json().value(u"deployments"_s).toArray().size(), 2);
        QCOMPARE(m_sim->heldCount(), 0);
    }

    // What the client asked for: the copy it sends again after the simulator closed the
    // connection under a request is left out; a request asked twice stays twice.
    void requestsAskedLeaveOutResendsOnly_data()
    {
        QTest::addColumn<std::optional<Fault>>("firstFault"); // for the first request only
        QTest::addColumn<int>("asks");
        QTest::addColumn<int>("received");
        QTest::addColumn<int>("asked");
        QTest::newRow("dropped, sent again") << std::optional(Fault::drop()) << 1 << 2 << 1;
        QTest::newRow("closed after applying, sent again")
            << std::optional(Fault::closeAfterApplying()) << 1 << 2 << 1;
        QTest::newRow("asked twice") << std::optional<Fault>() << 2 << 2 << 2;
        QTest::newRow("asked twice, the first dropped") << std::optional(Fault::drop()) << 2 << 3 << 2;
    }

    void requestsAskedLeaveOutResendsOnly()
    {
        QFETCH(std::optional<Fault>, firstFault);
        QFETCH(int, asks);
        QFETCH(int, received);
        QFETCH(int, asked);
        if (firstFault)
            m_sim->setFault(Route::User, firstFault->times(1));
        for (int i = 0; i < asks; ++i)
            QCOMPARE(get(u"/v2/user"_s).code(), 200);
        const auto log = m_sim->requests();
        QCOMPARE(log.size(), received);
        QCOMPARE(log.constFirst().closedUnanswered, firstFault.has_value());
        QCOMPARE(m_sim->requestsAsked().size(), asked);
        for (const auto& r : m_sim->requestsAsked())
            QCOMPARE(r.target, u"/v2/user"_s);
    }

    void silentFaults_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("headArrives");
        QTest::newRow("stall") << Fault::stall() << false;
        QTest::newRow("stall mid-body") << Fault::stallMidBody() << true;
        QTest::newRow("drop") << Fault::drop() << false;
    }

    void silentFaults()
    {
        QFETCH(Fault, fault);
        QFETCH(bool, headArrives);
        m_sim->setFault(Route::Deployments, fault);
        QSignalSpy received(m_sim.get(), &ApiSimulator::requestReceived);
        const Result r = finish(start("GET", u"/v6/deployments?limit=5"_s, kValid, {}, 400), 5000);
        QVERIFY(r.finished);
        QVERIFY(r.error != QNetworkReply::NoError);
        QCOMPARE(r.status.isValid(), headArrives);
        if (headArrives)
            QCOMPARE(r.code(), 200);
        if (fault.kind == Fault::Kind::Drop)
            QCOMPARE(r.error, QNetworkReply::RemoteHostClosedError);
        else
            QCOMPARE(r.error, QNetworkReply::OperationCanceledError);
        QVERIFY(received.size() >= 1);
        QCOMPARE(m_sim->requests().at(0).target, u"/v6/deployments?limit=5"_s);

        // The server keeps answering other requests.
        m_sim->clearFaults();
        QCOMPARE(get(u"/v6/deployments?limit=1"_s).code(), 200);
    }

    void requestLog()
    {
        QSignalSpy received(m_sim.get(), &ApiSimulator::requestReceived);
        const QString target =
            u"/v6/deployments?limit=5&until=%1&projectId=prj%20site&teamId=team_alpha"_s.arg(T0);
        QCOMPARE(get(target).code(), 200);
        const QByteArray body = R"({"deploymentId":"dpl_nope","name":"site"})";
        QNetworkRequest req(QUrl::fromEncoded(m_sim->baseUrl().toEncoded() + "/v13/deployments?forceNew=1"));
        req.setRawHeader("Authorization", kValid);
        req.setRawHeader("Content-Type", "application/json");
        req.setRawHeader("X-Quorvane-Probe", "one");
        QCOMPARE(finish(m_nam->post(req, body)).code(), 404);
        QCOMPARE(send("GET", u"/nowhere?x=1"_s, {}).code(), 404);

        const QList<ApiSimulator::LoggedRequest> log = m_sim->requests();
        QCOMPARE(received.size(), 3);
        QCOMPARE(log.size(), 3);
        QCOMPARE(log.at(0).method, QByteArray("GET"));
        QCOMPARE(log.at(0).target, target);
        QVERIFY(log.at(0).header("authorization") == kValid);
        QCOMPARE(log.at(0).header("CONTENT-TYPE"), QByteArray("application/json"));
        QVERIFY(log.at(0).body.isEmpty());

        QCOMPARE(log.at(1).method, QByteArray("POST"));
        QCOMPARE(log.at(1).target, u"/v13/deployments?forceNew=1"_s);
        QCOMPARE(log.at(1).body, body);
        const auto& headers = log.at(1).headers;
        QVERIFY(std::any_of(headers.begin(), headers.end(), [](const auto& h) {
            return h.first == "X-Quorvane-Probe" && h.second == "one";
        }));

        QCOMPARE(log.at(2).target, u"/nowhere?x=1"_s);
        QVERIFY(log.at(2).header("Authorization").isEmpty());

        m_sim->clearLog();
        QVERIFY(m_sim->requests().isEmpty());

        // Bytes that a URL parser would normalise (%70 is "p", %2f would become %2F) stay as sent,
        // and so do header spelling and order.
        QTcpSocket raw;
        raw.connectToHost(QHostAddress::LocalHost, m_sim->port());
        QVERIFY(raw.waitForConnected(5000));
        raw.write("GET /v6/deployments?projectId=%70rj_site&limit=1&x=%2f HTTP/1.1\r\n"
                  "Host: 127.0.0.1\r\nx-first: 1\r\nAuthorization: Bearer tok-valid\r\nX-Second: 2\r\n\r\n");
        QTRY_COMPARE(m_sim->requests().size(), 1);
        const ApiSimulator::LoggedRequest exact = m_sim->requests().at(0);
        QCOMPARE(exact.target, u"/v6/deployments?projectId=%70rj_site&limit=1&x=%2f"_s);
        const QList<std::pair<QByteArray, QByteArray>> expectedHeaders{{"Host", "127.0.0.1"},
                                                                       {"x-first", "1"},
                                                                       {"Authorization", "Bearer tok-valid"},
                                                                       {"X-Second", "2"}};
        QVERIFY(exact.headers == expectedHeaders);
        QTRY_VERIFY(raw.bytesAvailable() > 0);
        QVERIFY(raw.readAll().contains(m_siteNewest.toUtf8())); // the decoded projectId filtered the page
    }

    void requestLogFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"requests.jsonl"_s);
        QVERIFY(m_sim->setRequestLogFile(path));
        QCOMPARE(get(u"/v2/user"_s).code(), 200);
        QCOMPARE(send("POST", u"/v13/deployments?forceNew=1"_s, kValid, R"({"deploymentId":"dpl_x","name":"site"})")
                     .code(),
                 404);
        QCOMPARE(get(u"/v2/user"_s, {}).code(), 403);
        QVERIFY(m_sim->setRequestLogFile({}));
        QCOMPARE(get(u"/v2/teams"_s).code(), 200); // after stopping: not written

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY2(!content.contains("tok-valid"), content.constData());
        const QList<QByteArray> lines = content.trimmed().split('\n');
        QCOMPARE(lines.size(), 3);
        const auto headerOf = [](const QJsonObject& line, const QString& name) {
            for (const QJsonValue& h : line.value(u"headers"_s).toArray()) {
                if (h.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
                    return h.toArray().at(1).toString();
            }
            return QString();
        };
        const QJsonObject first = QJsonDocument::fromJson(lines.at(0)).object();
        QCOMPARE(first.value(u"method"_s).toString(), u"GET"_s);
        QCOMPARE(first.value(u"target"_s).toString(), u"/v2/user"_s);
        QCOMPARE(headerOf(first, u"Authorization"_s), u"Bearer ********"_s);
        const QJsonObject post = QJsonDocument::fromJson(lines.at(1)).object();
        QCOMPARE(post.value(u"body"_s).toString(), uR"({"deploymentId":"dpl_x","name":"site"})"_s);
        QCOMPARE(headerOf(post, u"Content-Type"_s), u"application/json"_s);
        QCOMPARE(headerOf(QJsonDocument::fromJson(lines.at(2)).object(), u"Authorization"_s), QString());
        QVERIFY(!m_sim->setRequestLogFile(dir.filePath(u"missing/dir/log"_s)));
    }

    void rateLimit()
    {
        m_sim->setRateLimit(Route::Deployments, 2, 60000);
        const QString deps = u"/v6/deployments?limit=1"_s;
        const Result one = get(deps);
        QCOMPARE(one.code(), 200);
        QCOMPARE(one.header("X-RateLimit-Limit"), "2");
        QCOMPARE(one.header("X-RateLimit-Remaining"), "1");
        QCOMPARE(one.header("X-RateLimit-Reset"), QByteArray::number(T0 / 1000 + 60));
        m_sim->advance(20000);
        QCOMPARE(get(deps).header("X-RateLimit-Remaining"), "0");
        m_sim->advance(10000);

        const Result limited = get(deps);
        QCOMPARE(limited.code(), 429);
        QCOMPARE(limited.header("Retry-After"), "30");
        QCOMPARE(limited.header("X-RateLimit-Limit"), "2");
        QCOMPARE(limited.header("X-RateLimit-Remaining"), "0");
        QCOMPARE(limited.header("X-RateLimit-Reset"), QByteArray::number(T0 / 1000 + 60));
        const QJsonObject error = limited.json().value(u"error"_s).toObject();
        QCOMPARE(error.value(u"code"_s).toString(), u"rate_limited"_s);
        QVERIFY2(error.value(u"message"_s).toString().startsWith(u"Too many requests - try again in 30 seconds"_s),
                 qPrintable(error.value(u"message"_s).toString()));
        QCOMPARE(error.value(u"limit"_s).toObject(), (QJsonObject{{u"remaining"_s, 0},
                                                                  {u"reset"_s, T0 / 1000 + 60},
                                                                  {u"resetMs"_s, T0 + 60000},
                                                                  {u"total"_s, 2}}));
        // Other routes have their own budget; a refused token spends none.
        QCOMPARE(get(u"/v2/user"_s).code(), 200);
        QVERIFY(get(u"/v2/user"_s).header("X-RateLimit-Limit").isEmpty());
        QCOMPARE(get(deps, kRevoked).code(), 403);

        m_sim->advance(30000);
        QCOMPARE(get(deps).header("X-RateLimit-Remaining"), "1");
        m_sim->setRateLimit(Route::Deployments, 0, 0);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(get(deps).code(), 200);
    }

    void realForms()
    {
        const QStringList uids = m_sim->seedRealForms({}, u"prj_site"_s);
        QHash<QString, QJsonObject> byUid;
        for (const QJsonValue& v :
             get(u"/v6/deployments?limit=100&projectId=prj_site"_s).json().value(u"deployments"_s).toArray())
            byUid.insert(v.toObject().value(u"uid"_s).toString(), v.toObject());
        const auto item = [&](int i) { return byUid.value(uids.at(i)); };
        QCOMPARE(uids.size(), 15);
        for (const QString& uid : uids)
            QVERIFY2(byUid.value(uid).value(u"readyState"_s).isString(), qPrintable(uid));

        QCOMPARE(item(0).value(u"readyState"_s).toString(), u"DEPLOYING"_s);
        QVERIFY(!item(0).contains(u"state"_s));
        QCOMPARE(item(1).value(u"state"_s).toString(), u"ANALYZING"_s);
        QVERIFY(item(2).value(u"aliasAssigned"_s).isDouble()); // the live production one
        QVERIFY(item(3).value(u"aliasAssigned"_s).isDouble()); // a preview with an alias
        QCOMPARE(item(4).value(u"aliasAssigned"_s), QJsonValue(true));
        QCOMPARE(item(5).value(u"aliasAssigned"_s), QJsonValue(false));
        QVERIFY(!item(6).contains(u"meta"_s));
        QCOMPARE(item(7).value(u"creator"_s).toObject(), (QJsonObject{{u"uid"_s, u"system"_s}}));
        QVERIFY(item(8).value(u"meta"_s).toObject().contains(u"gitlabCommitSha"_s));
        QVERIFY(!item(8).value(u"meta"_s).toObject().contains(u"githubCommitSha"_s));
        QVERIFY(item(9).value(u"meta"_s).toObject().contains(u"bitbucketCommitRef"_s));
        QCOMPARE(item(9).value(u"target"_s).toString(), u"staging"_s);
        QCOMPARE(item(10).value(u"source"_s).toString(), u"cli"_s);
        QCOMPARE(item(10).value(u"meta"_s).toObject().value(u"gitDirty"_s).toString(), u"1"_s);
        QVERIFY(item(10).value(u"meta"_s).toObject().value(u"actor"_s).isString());
        QVERIFY(item(11).value(u"url"_s).isNull());
        QVERIFY(item(11).value(u"inspectorUrl"_s).isNull());
        QCOMPARE(item(11).value(u"errorCode"_s).toString(), u"missing_files"_s);
        QVERIFY(!item(12).value(u"errorMessage"_s).toString().isEmpty());
        QCOMPARE(item(13).value(u"state"_s).toString(), u"DELETED"_s);
        // A newer live production deployment leaves the older one's alias time as it was.
        QVERIFY(item(14).value(u"aliasAssigned"_s).isDouble());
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

        const QByteArray get = "GET";
        const QString ok;
        QTest::newRow("deployment by id") << get << u"/v13/deployments/%1"_s << kValid << 200 << ok << u"id"_s
                                          << u"%1"_s;
        QTest::newRow("deployment by address")
            << get << u"/v13/deployments/%2"_s << kValid << 200 << ok << u"id"_s << u"%1"_s;
        QTest::newRow("deployment of a team, no team parameter")
            << get << u"/v13/deployments/%3"_s << kValid << 404 << u"not_found"_s << ok << ok;
        QTest::newRow("deployment of a team, teamId")
            << get << u"/v13/deployments/%3?teamId=team_alpha"_s << kValid << 200 << ok << u"id"_s << u"%3"_s;
        QTest::newRow("deployment of a team, slug")
            << get << u"/v13/deployments/%3?slug=alpha"_s << kValid << 200 << ok << u"id"_s << u"%3"_s;
        QTest::newRow("personal deployment asked in a team")
            << get << u"/v13/deployments/%1?teamId=team_alpha"_s << kValid << 404 << u"not_found"_s << ok << ok;
        QTest::newRow("deployment, unknown") << get << u"/v13/deployments/dpl_missing"_s << kValid << 404
                                             << u"not_found"_s << ok << ok;
        QTest::newRow("deployment, team not joined")
            << get << u"/v13/deployments/%1?teamId=team_beta"_s << kValid << 403 << u"forbidden"_s << ok << ok;
        QTest::newRow("deployment, unknown slug")
            << get << u"/v13/deployments/%1?slug=beta"_s << kValid << 403 << u"forbidden"_s << ok << ok;
        QTest::newRow("deployment, revoked token")
            << get << u"/v13/deployments/%1"_s << kRevoked << 403 << u"forbidden"_s << ok << ok;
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

        QTest::newRow("team") << get << u"/v2/teams/team_alpha"_s << kValid << 200 << ok << u"slug"_s
                              << u"alpha"_s;
        QTest::newRow("team, scoped to it")
            << get << u"/v2/teams/team_alpha"_s << kScopedTeam << 200 << ok << u"id"_s << u"team_alpha"_s;
        QTest::newRow("team, scoped to the personal account")
            << get << u"/v2/teams/team_alpha"_s << kScopedPersonal << 403 << u"forbidden"_s << ok << ok;
        QTest::newRow("team not joined")
            << get << u"/v2/teams/team_beta"_s << kValid << 403 << u"forbidden"_s << ok << ok;
        QTest::newRow("team, missing token")
            << get << u"/v2/teams/team_alpha"_s << QByteArray() << 403 << u"forbidden"_s << ok << ok;

        QTest::newRow("delete by id") << QByteArray("DELETE") << u"/v13/deployments/%1"_s << kValid << 200 << ok
                                      << u"uid"_s << u"%1"_s;
        QTest::newRow("delete by url, the id ignored")
            << QByteArray("DELETE") << u"/v13/deployments/dpl_ignored?url=%2"_s << kValid << 200 << ok
            << u"uid"_s << u"%1"_s;
        QTest::newRow("delete, unknown")
            << QByteArray("DELETE") << u"/v13/deployments/dpl_missing"_s << kValid << 404 << u"not_found"_s << ok
            << ok;
        QTest::newRow("delete of a team's, no team parameter")
            << QByteArray("DELETE") << u"/v13/deployments/%3"_s << kValid << 404 << u"not_found"_s << ok << ok;
        QTest::newRow("delete, revoked token")
            << QByteArray("DELETE") << u"/v13/deployments/%1"_s << kRevoked << 403 << u"forbidden"_s << ok << ok;
    }

    void singleRoutes()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, target);
        QFETCH(QByteArray, auth);
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, key);
        QFETCH(QString, value);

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
        const auto fill = [&](QString text) {
            return text.replace(u"%1"_s, m_siteNewest)
                .replace(u"%2"_s, personal.value(u"url"_s).toString())
                .replace(u"%3"_s, teamNewest);
        };
        const int before = m_sim->deploymentCount();

        const Result r = send(method, fill(target), auth);
        QCOMPARE(r.code(), status);
        QCOMPARE(r.errorCode(), code);
        if (code.isEmpty()) {
            QCOMPARE(r.json().value(key).toString(), fill(value));
            QVERIFY(!r.json().contains(u"error"_s));
        } else {
            QVERIFY(r.json().value(u"error"_s).toObject().value(u"message"_s).isString());
        }
        QCOMPARE(m_sim->deploymentCount(), before);
        // Only a delete that succeeded changes anything.
        const bool deleted = method == "DELETE" && code.isEmpty();
        QCOMPARE(m_sim->deploymentState(m_siteNewest), deleted ? u"DELETED"_s : u"READY"_s);
    }

    // The single deployment object, as the get, cancel and redeploy routes send it: the keys the
    // reference requires, uid renamed to id, a boolean aliasAssigned with its time beside it.
    void fullDeploymentObject()
    {
        m_sim->setRedeployLifecycle(ApiSimulator::Lifecycle{1000, 5000, u"READY"_s});
        const QByteArray redeployBody =
            QJsonDocument(QJsonObject{{u"deploymentId"_s, m_siteNewest}, {u"name"_s, u"site"_s}})
                .toJson(QJsonDocument::Compact);
        struct Answer
        {
            const char* what;
            QJsonObject body;
        };
        const QJsonObject got = get(u"/v13/deployments/%1"_s.arg(m_siteNewest)).json();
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
            QVERIFY2(!a.body.contains(u"uid"_s), a.what);
            QVERIFY2(a.body.value(u"aliasAssigned"_s).isBool(), a.what);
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
        QCOMPARE(send("DELETE", target).code(), 404);
        QCOMPARE(send("PATCH", u"/v12/deployments/%1/cancel"_s.arg(m_siteNewest)).code(), 400);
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
        QCOMPARE(blog.value(u"targets"_s).toObject().value(u"production"_s).toObject().value(u"url"_s),
                 get(u"/v6/deployments?limit=100&projectId=prj_blog"_s)
                     .json()
                     .value(u"deployments"_s)
                     .toArray()
                     .at(1)
                     .toObject()
                     .value(u"url"_s));

        const QJsonObject first = get(u"/v10/projects?limit=1"_s).json();
        QCOMPARE(first.value(u"projects"_s).toArray().at(0).toObject().value(u"id"_s).toString(), u"prj_site"_s);
        const QJsonValue next = first.value(u"pagination"_s).toObject().value(u"next"_s);
        QVERIFY(next.isDouble());
        const QJsonObject second = get(u"/v10/projects?limit=1&from=%1"_s.arg(next.toInteger())).json();
        QCOMPARE(second.value(u"projects"_s).toArray().at(0).toObject().value(u"id"_s).toString(), u"prj_blog"_s);
        QVERIFY(second.value(u"pagination"_s).toObject().value(u"next"_s).isNull());
        QCOMPARE(get(u"/v10/projects?from=soon"_s).code(), 400);
    }

    // A team the token may not act for is listed in the limited form and refuses the rest.
    void limitedTeam()
    {
        m_sim->addTeam(u"team_mfa"_s, u"guarded"_s, u"Guarded"_s, {u"mfa"_s}, u"MEMBER"_s);
        const QJsonArray teams = get(u"/v2/teams"_s).json().value(u"teams"_s).toArray();
        QCOMPARE(teams.size(), 2);
        QVERIFY(!teams.at(0).toObject().contains(u"limited"_s));
        const QJsonObject limited = teams.at(1).toObject();
        QCOMPARE(limited.value(u"limited"_s), QJsonValue(true));
        QCOMPARE(limited.value(u"limitedBy"_s).toArray(), QJsonArray{u"mfa"_s});
        QCOMPARE(limited.value(u"slug"_s).toString(), u"guarded"_s);
        QCOMPARE(limited.value(u"membership"_s).toObject().value(u"role"_s).toString(), u"MEMBER"_s);
        QCOMPARE(get(u"/v2/teams/team_mfa"_s).json(), limited);
        for (const QString& target : {u"/v6/deployments?teamId=team_mfa"_s, u"/v9/projects?slug=guarded"_s,
                                      u"/v9/projects/app?teamId=team_mfa"_s})
            QCOMPARE(get(target).errorCode(), u"forbidden"_s);
    }

    void initializingStage()
    {
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = u"prj_blog"_s;
        spec.lifecycle = ApiSimulator::Lifecycle{1000, 3000, u"READY"_s, 0, 2000};
        const QString uid = m_sim->addDeployment(spec);
        const auto at = [&](qint64 ms) {
            m_sim->setNow(T0 + ms);
            return get(u"/v13/deployments/%1"_s.arg(uid)).json();
        };
        QCOMPARE(at(999).value(u"readyState"_s).toString(), u"QUEUED"_s);
        const QJsonObject initializing = at(1000);
        QCOMPARE(initializing.value(u"readyState"_s).toString(), u"INITIALIZING"_s);
        QCOMPARE(initializing.value(u"buildingAt"_s).toInteger(), T0); // not yet building
        const QJsonObject building = at(3000);
        QCOMPARE(building.value(u"readyState"_s).toString(), u"BUILDING"_s);
        QCOMPARE(building.value(u"buildingAt"_s).toInteger(), T0 + 3000);
        QCOMPARE(at(5999).value(u"readyState"_s).toString(), u"BUILDING"_s);
        const QJsonObject ready = at(6000);
        QCOMPARE(ready.value(u"readyState"_s).toString(), u"READY"_s);
        QCOMPARE(ready.value(u"ready"_s).toInteger(), T0 + 6000);
    }

    void seeding()
    {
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
        const QJsonObject page = get(u"/v6/deployments?limit=100&teamId=%1"_s.arg(team)).json();
        QCOMPARE(page.value(u"deployments"_s).toArray().size(), 100);
        QVERIFY(!page.value(u"pagination"_s).toObject().value(u"next"_s).isNull());

        // The personal account has something on its way, with and without git meta around it.
        QStringList states;
        bool withMeta = false;
        bool withoutMeta = false;
        for (const QJsonValue& v :
             get(u"/v6/deployments?limit=100"_s).json().value(u"deployments"_s).toArray()) {
            const QJsonObject d = v.toObject();
            states.append(d.value(u"state"_s).toString());
            (d.value(u"meta"_s).toObject().isEmpty() ? withoutMeta : withMeta) = true;
        }
        QVERIFY(states.contains(u"QUEUED"_s) || states.contains(u"BUILDING"_s));
        QVERIFY(states.contains(u"READY"_s) && states.contains(u"ERROR"_s));
        QVERIFY(withMeta && withoutMeta);
    }

    // The build log of the events route: a running build's grows as the clock moves, a failed
    // one's ends with its error and exit, and the query reads as the reference has it.
    void buildEvents()
    {
        const auto events = [](const Result& r) { return QJsonDocument::fromJson(r.body).array(); };
        const QString path = u"/v3/deployments/"_s + m_building + u"/events"_s;
        const Result first = get(path + u"?limit=-1"_s);
        QCOMPARE(first.code(), 200);
        QVERIFY(first.contentType.startsWith("application/json"));
        const QJsonArray early = events(first);
        QVERIFY(!early.isEmpty());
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
        QCOMPARE(later.at(early.size() - 1), early.last());

        // Backward: the newest first; limit counts from that end, since and until include their moment.
        const QJsonArray back = events(get(path + u"?direction=backward&limit=3"_s));
        QCOMPARE(back.size(), 3);
        QCOMPARE(back.at(0), later.last());
        QCOMPARE(back.at(2), later.at(later.size() - 3));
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
        failed.created = T0 - 600'000;
        failed.state = u"ERROR"_s;
        failed.url = u"site-broken-alpha.vercel.app"_s;
        const QString failedUid = m_sim->addDeployment(failed);
        const QJsonArray tail = events(get(u"/v3/deployments/site-broken-alpha.vercel.app/events?direction=backward&limit=2"_s));
        QCOMPARE(tail.size(), 2);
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
        QCOMPARE(get(path + u"?direction=sideways"_s).code(), 400);
        QCOMPARE(get(path + u"?limit=many"_s).code(), 400);
        QCOMPARE(get(path, kRevoked).code(), 403);
    }
};

QTEST_GUILESS_MAIN(TestSimulator)
#include "tst_simulator.moc"
