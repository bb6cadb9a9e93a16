// The service side of the end-to-end run, in one process the script drives: the API simulator
// with a small account, reached through a loopback relay that can be switched off (the server
// down: connections refused), and a desktop notification server that appends every notification
// to a file as one JSON line.
//
// Commands, one per line on standard input; each is answered with one line on standard output:
//   build               a new deployment of the first personal project that queues, builds and fails
//   revoke              the token is refused from now on
//   down | up           the relay refuses connections / accepts them again
//   fault ROUTE KIND    deployments|user|teams|projects: html500, stall, drop, malformed
//   clear               no faults any more
//   requests            how many requests the simulator has answered so far
#include "support/NotificationRecorder.h"
#include "support/Relay.h"

#include "simulator/ApiSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::NotificationRecorder;
using quorvane::testing::Relay;

namespace {

std::optional<ApiSimulator::Route> routeNamed(const QString& name)
{
    if (name == "deployments"_L1)
        return ApiSimulator::Route::Deployments;
    if (name == "user"_L1)
        return ApiSimulator::Route::User;
    if (name == "teams"_L1)
        return ApiSimulator::Route::Teams;
    if (name == "projects"_L1)
        return ApiSimulator::Route::Projects;
    return std::nullopt;
}

std::optional<ApiSimulator::Fault> faultNamed(const QString& name)
{
    if (name == "html500"_L1)
        return ApiSimulator::Fault::respond(500, "<html><body><h1>502 Bad Gateway</h1></body></html>",
                                            "text/html");
    if (name == "stall"_L1)
        return ApiSimulator::Fault::stall();
    if (name == "drop"_L1)
        return ApiSimulator::Fault::drop();
    if (name == "malformed"_L1)
        return ApiSimulator::Fault::respond(200, R"({"deployments":[{"uid":"dpl_x","name":"x","created":"yesterday"}]})");
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption tokenOption(u"token"_s, u"The valid token."_s, u"TOKEN"_s);
    const QCommandLineOption notificationsOption(u"notifications"_s, u"File for the notifications."_s, u"FILE"_s);
    parser.addOption(tokenOption);
    parser.addOption(notificationsOption);
    parser.process(app);
    const QString token = parser.value(tokenOption);

    ApiSimulator simulator;
    simulator.setFollowsWallClock(true);
    simulator.setSingleLiveProduction(true);
    const ApiSimulator::SampleAccount account = simulator.seedSample();
    simulator.addToken(token, ApiSimulator::TokenKind::Valid);
    // The newest deployment is ready, so the icon starts plain and a new build is what colours it.
    {
        ApiSimulator::DeploymentSpec ready;
        ready.projectId = account.personalProjectIds.value(0);
        ready.target = u"production"_s;
        simulator.addDeployment(ready);
    }
    if (!simulator.listen()) {
        std::fprintf(stderr, "e2e_service: the simulator cannot listen\n");
        return 1;
    }
    Relay relay(simulator.port());
    if (!relay.up(0)) {
        std::fprintf(stderr, "e2e_service: the relay cannot listen\n");
        return 1;
    }
    const quint16 port = relay.port();

    QFile notifications(parser.value(notificationsOption));
    NotificationRecorder recorder;
    if (!notifications.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered) || !recorder.start()) {
        std::fprintf(stderr, "e2e_service: cannot record notifications\n");
        return 1;
    }
    QObject::connect(&recorder, &NotificationRecorder::notified, [&] {
        const auto& n = recorder.notifications().constLast();
        const QJsonObject line{{u"summary"_s, n.summary},
                               {u"body"_s, n.body},
                               {u"urgency"_s, n.hints.value(u"urgency"_s).toInt()},
                               {u"id"_s, qint64(n.id)},
                               {u"actions"_s, QJsonArray::fromStringList(n.actions)}};
        notifications.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    });

    auto reply = [](const QByteArray& text) {
        std::fprintf(stdout, "%s\n", text.constData());
        std::fflush(stdout);
    };

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[512];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, n);
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QStringList words = QString::fromUtf8(pending.left(end)).simplified().split(u' ');
            pending.remove(0, end + 1);
            const QString& verb = words.value(0);
            if (verb == "build"_L1) {
                ApiSimulator::DeploymentSpec spec;
                spec.projectId = account.personalProjectIds.value(0);
                spec.target = u"production"_s;
                ApiSimulator::GitMeta git;
                git.sha = u"4f2a9c1e8b7d6a5f4e3d2c1b0a9f8e7d6c5b4a39"_s;
                git.message = u"Fix the checkout total\n\nRounding was off by a cent."_s;
                git.repo = u"storefront"_s;
                git.org = u"ada"_s;
                spec.git = git;
                spec.lifecycle = ApiSimulator::Lifecycle{1000, 12'000, u"ERROR"_s};
                reply(simulator.addDeployment(spec).toUtf8());
            } else if (verb == "revoke"_L1) {
                simulator.setTokenKind(token, ApiSimulator::TokenKind::Revoked);
                reply("ok");
            } else if (verb == "down"_L1) {
                relay.down();
                reply("ok");
            } else if (verb == "up"_L1) {
                reply(relay.up(port) ? "ok" : "cannot listen again");
            } else if (verb == "fault"_L1) {
                const auto route = routeNamed(words.value(1));
                const auto fault = faultNamed(words.value(2));
                if (route && fault) {
                    simulator.setFault(*route, *fault);
                    reply("ok");
                } else {
                    reply("unknown fault");
                }
            } else if (verb == "clear"_L1) {
                simulator.clearFaults();
                reply("ok");
            } else if (verb == "click"_L1) {
                // The user clicks an action (default: the notification itself) of the newest one.
                if (recorder.notifications().isEmpty()) {
                    reply("no notification");
                } else {
                    const QString key = words.value(1).isEmpty() ? u"default"_s : words.value(1);
                    recorder.invokeAction(recorder.notifications().constLast().id, key);
                    reply("ok");
                }
            } else if (verb == "requests"_L1) {
                reply(QByteArray::number(simulator.requests().size()));
            } else if (!verb.isEmpty()) {
                reply("unknown command");
            }
        }
    });

    reply("http://127.0.0.1:" + QByteArray::number(port));
    return QCoreApplication::exec();
}
