// Serves the sample account on 127.0.0.1 for demos and manual runs of the application.
#include "simulator/ApiSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;
using quorvane::simulator::ApiSimulator;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"quorvane-simulator"_s);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Serves a sample deployment account on 127.0.0.1. The accepted token is read from "
        "QUORVANE_SIMULATOR_TOKEN; without it a random token is generated and printed once."_s);
    parser.addHelpOption();
    const QCommandLineOption portOption(u"port"_s, u"Port to listen on (default 0: any free port)."_s, u"N"_s,
                                        u"0"_s);
    parser.addOption(portOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "Invalid port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    ApiSimulator sim;
    // Real wall time, so the sample's ages read naturally in the application.
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    sim.setNow(start);
    sim.seedSample();
    sim.setRedeployLifecycle(ApiSimulator::Lifecycle{5000, 40000, u"READY"_s});

    QString token = qEnvironmentVariable("QUORVANE_SIMULATOR_TOKEN");
    const bool generated = token.isEmpty();
    if (generated) {
        // The simulator's own generator is seeded for reproducible ids; a token must not be guessable.
        static constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        for (int i = 0; i < 24; ++i)
            token.append(QLatin1Char(alphabet[QRandomGenerator::system()->bounded(62)]));
    }
    sim.addToken(token, ApiSimulator::TokenKind::Valid);

    if (!sim.listen(quint16(port))) {
        std::fprintf(stderr, "Cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }

    std::printf("Base URL: %s\n", qPrintable(sim.baseUrl().toString()));
    if (generated)
        std::printf("Generated token (shown once): %s\n", qPrintable(token));
    std::fflush(stdout);

    QElapsedTimer elapsed;
    elapsed.start();
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, &sim, [&] { sim.setNow(start + elapsed.elapsed()); });
    clock.start(200);
    return QCoreApplication::exec();
}
