#include "api/VercelAPI.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "simulator/ApiSimulator.h"
#include "support/Coro.h"

#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

#include <QCoroTask>

using namespace Qt::Literals::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::run;
using Fault = ApiSimulator::Fault;
using Route = ApiSimulator::Route;

namespace {

const QString token = u"tok_valid_0123456789"_s;
const QString scopedToken = u"tok_scoped_0123456789"_s;


QString describe(const auto& result)
{
    return result ? u"<success>"_s : result.error().description();
}

} // namespace

class TestVercelAPI : public QObject
{
    Q_OBJECT

    std::unique_ptr<ApiSimulator> sim;
    std::unique_ptr<KeychainManager> keychain;
    std::unique_ptr<VercelAPI> api;
    ApiSimulator::SampleAccount sample;

    void makeClient(VercelAPI::Timeouts timeouts = {})
    {
        api = std::make_unique<VercelAPI>(*keychain, sim->baseUrl().toString(), timeouts);
    }

    QStringList targets() const
    {
        QStringList list;
        for (const auto& r : sim->requests())
            list << QString::fromLatin1(r.method) + u' ' + r.target;
        return list;
    }

private Q_SLOTS:
    void init()
    {
        sim = std::make_unique<ApiSimulator>();
        QVERIFY(sim->listen());
        sample = sim->seedSample();
        sim->addToken(token, ApiSimulator::TokenKind::Valid);
        sim->addToken(scopedToken, ApiSimulator::TokenKind::Scoped);
        keychain = std::make_unique<KeychainManager>(std::make_unique<MemorySecretBackend>());
        QVERIFY(run(keychain->saveToken(token)));
        makeClient();
    }

    void cleanup()
    {
        api.reset();
        keychain.reset();
        sim.reset();
    }

    void getCarriesBearerAndItsManners()
    {
        auto user = run(api->fetchUser());
        QVERIFY2(user, qPrintable(describe(user)));
        QCOMPARE(user->id, sample.userId);

        const auto log = sim->requests();
        QCOMPARE(log.size(), 1);
        QCOMPARE(log[0].method, "GET");
        QCOMPARE(log[0].target, u"/v2/user"_s);
        QCOMPARE(log[0].header("Authorization"), "Bearer " + token.toLatin1());
        QCOMPARE(log[0].header("Content-Type"), "application/json");
        QCOMPARE(log[0].header("Accept"), "application/json");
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
        spec.state = u"BUILDING"_s;
        const QString building = sim->addDeployment(spec);
        const QString marker = sim->addDeployment(spec);
        if (warmConnection)
            QVERIFY(run(api->fetchUser()));
        sim->clearLog();
        const int before = sim->deploymentCount();

        sim->setFault(redeploy ? Route::Redeploy : Route::Cancel, Fault::closeAfterApplying().times(1));
        Deployment d;
        d.uid = building;
        d.name = u"portfolio"_s;
        const auto result = redeploy ? run(api->redeploy(d)) : run(api->cancelDeployment(building));
        QVERIFY(!result);
        QVERIFY2(result.error().transportError(), qPrintable(describe(result)));
        QCOMPARE(describe(result), QString(VercelAPI::notRepeatedMessage));
        // A change goes on a fresh connection, as a resend would: once the next one is answered,
        // a resend made before it would have arrived too.
        QVERIFY(run(api->cancelDeployment(marker)));
        const QStringList asked = targets();
        QCOMPARE(asked.size(), 2);
        QVERIFY2(asked.at(1).endsWith(marker + u"/cancel"_s), qPrintable(asked.join(u", "_s)));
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
        QCOMPARE(sim->connectionCount(), before + 1);
        QVERIFY(run(api->cancelDeployment(building.at(0))));
        QVERIFY(run(api->cancelDeployment(building.at(1))));
        QVERIFY(run(api->fetchUser()));
        QCOMPARE(sim->connectionCount(), before + 3);
        QCOMPARE(sim->requests().last().header("Connection"), "Keep-Alive");
        QCOMPARE(sim->requests().at(sim->requests().size() - 2).header("Connection"), "close");
    }

    // Reads may be repeated by the network layer; the fault still reaches the client as a failure.
    void closedReadFails()
    {
        QVERIFY(run(api->fetchUser()));
        sim->setFault(Route::Teams, Fault::closeAfterApplying());
        auto teams = run(api->fetchTeams());
        QVERIFY(!teams);
        QVERIFY2(teams.error().transportError(), qPrintable(describe(teams)));
        qInfo() << "GET /v2/teams reached the simulator" << targets().count(u"GET /v2/teams"_s) << "times";
        // Every copy but the first came after the simulator had closed the connection under it.
        int asked = 0;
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
        QTest::newRow("429 Retry-After wins") << 429 << H{"Retry-After", "42", "X-RateLimit-Reset", "1718000100"}
                                              << qint64(42) << qint64(-1);
        QTest::newRow("429 reset only") << 429 << H{"X-RateLimit-Reset", "1718000100"} << qint64(-1)
                                        << qint64(1718000100000);
        QTest::newRow("503 HTTP date") << 503 << H{"Retry-After", "Mon, 10 Jun 2024 06:15:00 GMT"} << qint64(-1)
                                       << qint64(1718000100000);
        QTest::newRow("503 without") << 503 << H{} << qint64(-1) << qint64(-1);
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
        for (qsizetype i = 0; i + 1 < headers.size(); i += 2)
            fault.withHeader(headers[i], headers[i + 1]);
        sim->setFault(Route::User, fault);
        auto user = run(api->fetchUser());
        QVERIFY(!user);
        QCOMPARE(describe(user), u"Vercel returned an error (%1): Slow down"_s.arg(status));
        const RetryHint& hint = user.error().apiError()->retryHint();
        QCOMPARE(hint.afterSeconds.value_or(-1), afterSeconds);
        QCOMPARE(hint.atMs.value_or(-1), atMs);
        QCOMPARE(user.error().asksToWait(), status == 429 || !hint.isEmpty());
    }

    void pathsAndQueries()
    {
        const QString team = sample.teamIds.first();
        const QString project = sample.teamProjectIds.value(team).first();

        // Without a team id nothing is appended.
        QVERIFY(run(api->fetchDeployments(std::nullopt, std::nullopt, 20)));
        QVERIFY(run(api->fetchProjects(20)));

        QVERIFY(run(keychain->saveTeamId(team)));
        auto page = run(api->fetchDeployments(project, 1766000000000, 20));
        QVERIFY2(page, qPrintable(describe(page)));
        QVERIFY(run(api->fetchProjects(20)));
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
        spec.state = u"READY"_s;
        spec.target = u"production"_s;
        const QString ready = sim->addDeployment(spec);

        QVERIFY(run(keychain->saveTeamId(team)));
        auto canceled = run(api->cancelDeployment(building));
        QVERIFY2(canceled, qPrintable(describe(canceled)));
        QCOMPARE(sim->deploymentState(building), u"CANCELED"_s);

        // The service's own message comes through.
        auto refused = run(api->cancelDeployment(ready));
        QVERIFY(!refused);
        QVERIFY2(describe(refused).startsWith(u"Vercel returned an error (400): "_s), qPrintable(describe(refused)));

        Deployment preview;
        preview.uid = building;
        preview.name = u"web"_s;
        const int before = sim->deploymentCount();
        auto redeployed = run(api->redeploy(preview));
        QVERIFY2(redeployed, qPrintable(describe(redeployed)));
        QCOMPARE(sim->deploymentCount(), before + 1);

        Deployment production = preview;
        production.uid = ready;
        production.target = u"production"_s;
        QVERIFY(run(api->redeploy(production)));

        run(keychain->deleteTeamId());
        QVERIFY(!run(api->cancelDeployment(u"dpl_missing"_s)));

        const auto log = sim->requests();
        QCOMPARE(log.size(), 5);
        QCOMPARE(log[0].method, "PATCH");
        QCOMPARE(log[0].target, u"/v12/deployments/"_s + building + u"/cancel?teamId="_s + team);
        QVERIFY(log[0].body.isEmpty());
        QCOMPARE(log[2].method, "POST");
        QCOMPARE(log[2].target, u"/v13/deployments?forceNew=1&teamId="_s + team);
        QCOMPARE(QJsonDocument::fromJson(log[2].body).object(),
                 (QJsonObject{{u"deploymentId"_s, building}, {u"name"_s, u"web"_s}}));
        QCOMPARE(log[2].header("Content-Type"), "application/json");
        QCOMPARE(QJsonDocument::fromJson(log[3].body).object(),
                 (QJsonObject{{u"deploymentId"_s, ready}, {u"name"_s, u"web"_s}, {u"target"_s, u"production"_s}}));
        QCOMPARE(log[4].target, u"/v12/deployments/dpl_missing/cancel"_s);
    }

    void outsideValuesCannotReshapeTheRequest()
    {
        QVERIFY(run(keychain->saveTeamId(u"team_1&limit=100"_s)));
        (void)run(api->fetchDeployments(u"prj_1&until=5#x"_s, std::nullopt, 20));
        (void)run(api->cancelDeployment(u"../../v2/user?x="_s));
        QCOMPARE(targets(), (QStringList{
                                u"GET /v6/deployments?limit=20&projectId=prj_1%26until%3D5%23x&teamId=team_1%26limit%3D100"_s,
                                u"PATCH /v12/deployments/..%2F..%2Fv2%2Fuser%3Fx%3D/cancel?teamId=team_1%26limit%3D100"_s,
                            }));
    }

    void noTokenSendsNothing()
    {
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
        auto result = run(api->request<UserResponse>(u"/v2/user with spaces"_s, "GET"));
        QVERIFY(result.error().is(APIError::Kind::InvalidURL));
        QCOMPARE(describe(result), u"Invalid URL"_s);
        QVERIFY(sim->requests().isEmpty());
    }

    void unsendableTokenIsRefused()
    {
        auto result = run(api->validateToken(u"abc\r\nX-Injected: 1"_s));
        QVERIFY(result.error().is(APIError::Kind::InvalidToken));
        QVERIFY(sim->requests().isEmpty());
    }

    void statusAndEnvelope_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QString invalid = u"Your access token is invalid, expired, or was revoked."_s;
        QTest::newRow("401 empty") << 401 << QByteArray() << invalid;
        QTest::newRow("401 html") << 401 << QByteArray("<html>no</html>") << invalid;
        QTest::newRow("401 with message") << 401 << QByteArray(R"({"error":{"message":"Go away"}})") << invalid;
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
        QTest::newRow("mistyped message drops the envelope")
            << 400 << QByteArray(R"({"error":{"message":5,"invalidToken":true}})") << u"Vercel returned an error (400)"_s;
        QTest::newRow("mistyped flag drops the envelope")
            << 403 << QByteArray(R"({"error":{"message":"m","invalidToken":"true"}})") << u"Vercel returned an error (403)"_s;
        QTest::newRow("error not an object") << 422 << QByteArray(R"({"error":"bad"})") << u"Vercel returned an error (422)"_s;
        QTest::newRow("message with format signs") << 409 << QByteArray(R"({"error":{"message":"%1 %2 taken"}})")
                                                    << u"Vercel returned an error (409): %1 %2 taken"_s;
        QTest::newRow("300 is a failure") << 300 << QByteArray() << u"Vercel returned an error (300)"_s;
        QTest::newRow("299 is a success") << 299 << QByteArray(R"({"user":{"id":"u","email":"e"}})") << u"<success>"_s;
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
        QCOMPARE(VercelAPI::errorForResponse(status, body).errorDescription() == message, status < 200 || status > 299);
    }

    // Error bodies recorded from the simulator, as the service words them.
    void recordedErrors()
    {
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
        QCOMPARE(user.error().apiError()->retryHint().afterSeconds, 60);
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

        QVERIFY(run(keychain->saveTeamId(teams->at(0).id)));
        sim->setFault(Route::Projects, Fault::respond(200, referenceSample("reference-projects.json")).times(1));
        auto projects = run(api->fetchProjects(20));
        QVERIFY2(projects, qPrintable(describe(projects)));
        QCOMPARE(projects->size(), 2);
        QCOMPARE(projects->at(0).latestDeployments->at(1).state, u"ERROR"_s);

        sim->setFault(Route::Deployments, Fault::respond(200, referenceSample("reference-deployments.json")).times(1));
        auto page = run(api->fetchDeployments(projects->at(0).id, std::nullopt, 20));
        QVERIFY2(page, qPrintable(describe(page)));
        QCOMPARE(page->deployments.size(), 3);
        QVERIFY(page->deployments.at(0).isLiveProduction());
        QCOMPARE(page->pagination->next, 1540095775951);
        const QString target = sim->requests().constLast().target;
        QVERIFY2(target.contains(u"teamId=team_nllPyCtREAqxxdyFKbbMDlxd"_s), qPrintable(target));
        QVERIFY2(target.contains(u"projectId=prj_12HKQaOmR5t5Uy6vdcQsNIiZgHGB"_s), qPrintable(target));
    }

    void sendIgnoresSuccessBodies()
    {
        sim->setFault(Route::Cancel, Fault::respond(204, QByteArray(), QByteArray()));
        QVERIFY(run(api->cancelDeployment(u"dpl_x"_s)));
        sim->setFault(Route::Redeploy, Fault::respond(200, "<html>ok</html>", "text/html"));
        Deployment deployment;
        deployment.uid = u"dpl_x"_s;
        deployment.name = u"web"_s;
        QVERIFY(run(api->redeploy(deployment)));
        sim->setFault(Route::Redeploy, Fault::respond(500, "<html>down</html>", "text/html"));
        QCOMPARE(describe(run(api->redeploy(deployment))), u"Vercel returned an error (500)"_s);
    }

    void malformedFieldInARealBody()
    {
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
        makeClient({std::chrono::milliseconds(idleMs), std::chrono::milliseconds(totalMs)});
        Fault fault = kind == int(Fault::Kind::Drop)    ? Fault::drop()
                      : kind == int(Fault::Kind::Stall) ? Fault::stall()
                                                        : Fault::stallMidBody();
        sim->setFault(Route::Deployments, fault);
        QElapsedTimer clock;
        clock.start();
        auto result = run(api->fetchDeployments(std::nullopt, std::nullopt, 20));
        QVERIFY(!result);
        const TransportError* transport = result.error().transportError();
        QVERIFY2(transport, qPrintable(describe(result)));
        QCOMPARE(int(transport->code), code);
        QVERIFY(!transport->description().isEmpty());
        QVERIFY(!transport->description().startsWith(u"Network error"_s));
        QVERIFY(clock.elapsed() < 10000);
    }

    void connectionRefused()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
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
        QCOMPARE(asked, (QStringList{u"/v2/user"_s, u"/v2/user?from=redirect"_s}));
        for (const auto& r : sim->requests())
            QCOMPARE(r.header("Authorization"), "Bearer " + token.toLatin1());

        // Another origin never sees the token.
        ApiSimulator other;
        QVERIFY(other.listen());
        sim->setFault(Route::User, Fault::redirect(302, other.baseUrl().toString().toLatin1() + "/v2/user"));
        auto result = run(api->fetchUser());
        QVERIFY(!result);
        QVERIFY2(result.error().transportError(), qPrintable(describe(result)));
        QVERIFY(other.requests().isEmpty());
    }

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

    // The events route: the query the reference names, in the order the client builds it, and a
    // log read backward comes back oldest first like one read forward.
    void deploymentEvents()
    {
        const QString team = sample.teamIds.first();
        ApiSimulator::DeploymentSpec spec;
        spec.account = team;
        spec.projectId = sample.teamProjectIds.value(team).first();
        spec.state = u"ERROR"_s;
        spec.created = sim->now() - 120'000;
        const QString uid = sim->addDeployment(spec);
        QVERIFY(run(keychain->saveTeamId(team)));

        using Query = VercelAPI::EventsQuery;
        auto newest = run(api->fetchDeploymentEvents(uid, Query{Query::Direction::Backward, 5, {}, {}}));
        QVERIFY2(newest, qPrintable(describe(newest)));
        QCOMPARE(newest->size(), 5);
        QVERIFY(std::is_sorted(newest->cbegin(), newest->cend(),
                               [](const BuildEvent& a, const BuildEvent& b) { return a.created < b.created; }));
        // The end of a failed build is its error and exit.
        QCOMPARE(newest->at(3).type, u"exit"_s);
        QVERIFY(newest->at(3).text.contains(u"exited with 1"_s));

        const qint64 since = newest->first().created;
        auto forward = run(api->fetchDeploymentEvents(uid, Query{Query::Direction::Forward, 3, since, {}}));
        QVERIFY2(forward, qPrintable(describe(forward)));
        QCOMPARE(forward->size(), 3);
        QCOMPARE(forward->first().id, newest->first().id);
        auto until = run(api->fetchDeploymentEvents(uid, Query{Query::Direction::Backward, 2, {}, since}));
        QVERIFY2(until, qPrintable(describe(until)));
        QCOMPARE(until->last().id, newest->first().id);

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
        QCOMPARE(targets().size(), 1);
        QVERIFY(targets().first().startsWith(u"GET /v3/deployments/x%2F..%2F..%2Fv2%2Fuser%3Flimit%3D1%26/events?"_s));
    }

    // Read backward, events of one moment come newest first; the log shows them in the order written.
    void backwardPageOfOneMoment()
    {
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
        QVERIFY2(events.error().description().startsWith(message), qPrintable(events.error().description()));
    }

    void realShapesDecode()
    {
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

QTEST_GUILESS_MAIN(TestVercelAPI)
#include "tst_vercel_api.moc"
