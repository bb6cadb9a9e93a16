// Serves the demo account on 127.0.0.1, for manual runs of the application against it.
#include "demo/DemoService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

using namespace Qt::StringLiterals;
using quorvane::DemoService;
using quorvane::simulator::ApiSimulator;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"quorvane-simulator"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Serves a demo deployment account on 127.0.0.1, with a new deployment every minute or so. "
        "It accepts the demo token, and also the token in QUORVANE_SIMULATOR_TOKEN when that is set."_s);
    parser.addHelpOption();
    const QCommandLineOption portOption(u"port"_s, u"Port to listen on (default 0: any free port)."_s, u"N"_s,
                                        u"0"_s);
    const QCommandLineOption seedOption(u"seed"_s, u"Seed of the scenario, for the same account every run."_s,
                                        u"N"_s);
    const QCommandLineOption logOption(
        u"log"_s,
        u"Append every request (method, target, headers with the token masked, body) to FILE, one JSON object a line."_s,
        u"FILE"_s);
    QStringList limited;
    for (const ApiSimulator::RouteSpec& route : ApiSimulator::routes()) {
        if (route.rateLimited)
            limited << route.method + u' ' + route.path;
    }
    const QCommandLineOption rateOption(
        u"rate-limit"_s,
        u"Allow each of these routes N requests a minute, then answer 429 as the service does: "_s +
            limited.join(u", "_s) + u'.',
        u"N"_s);
    parser.addOption(portOption);
    parser.addOption(seedOption);
    parser.addOption(logOption);
    parser.addOption(rateOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "Invalid port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    DemoService::Timing timing;
    if (parser.isSet(seedOption)) {
        bool seedOk = false;
        timing.seed = parser.value(seedOption).toUInt(&seedOk);
        if (!seedOk) {
            std::fprintf(stderr, "Invalid seed: %s\n", qPrintable(parser.value(seedOption)));
            return 2;
        }
    }

    DemoService demo(timing);
    const QString extraToken = qEnvironmentVariable("QUORVANE_SIMULATOR_TOKEN");
    if (!extraToken.isEmpty())
        demo.simulator().addToken(extraToken, ApiSimulator::TokenKind::Valid);
    if (parser.isSet(logOption) && !demo.simulator().setRequestLogFile(parser.value(logOption))) {
        std::fprintf(stderr, "Cannot write the request log %s\n", qPrintable(parser.value(logOption)));
        return 1;
    }
    if (parser.isSet(rateOption)) {
        bool rateOk = false;
        const int perMinute = parser.value(rateOption).toInt(&rateOk);
        if (!rateOk || perMinute < 1) {
            std::fprintf(stderr, "Invalid rate limit: %s\n", qPrintable(parser.value(rateOption)));
            return 2;
        }
        for (const ApiSimulator::RouteSpec& route : ApiSimulator::routes()) {
            if (route.rateLimited)
                demo.simulator().setRateLimit(route.route, perMinute, 60'000);
        }
    }
    if (!demo.start(quint16(port))) {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }

    std::printf("Base URL: %s\n", qPrintable(demo.baseURL()));
    std::printf("Token: %s\n", DemoService::token.data());
    std::fflush(stdout);
    return QCoreApplication::exec();
}
