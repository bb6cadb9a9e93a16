// An endless chunked body on the deployments route, read by the real client from the in-process
// simulator: the resident memory at its peak while the reads run, and once they have ended.
#include "BenchUtil.h"
#include "api/VercelAPI.h"
#include "simulator/ApiSimulator.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "support/Coro.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::run;

namespace {

long statusKiB(const QByteArray& key)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void resetPeak()
{
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString token = u"tok_bench_0123456789"_s;
    ApiSimulator sim;
    sim.listen();
    sim.seedSample();
    sim.addToken(token, ApiSimulator::TokenKind::Valid);
    sim.setRequestLogLimit(0);
    KeychainManager keychain(std::make_unique<MemorySecretBackend>());
    run(keychain.saveToken(token));
    VercelAPI api(keychain, sim.baseUrl().toString());
    (void)run(api.fetchDeployments(std::nullopt, std::nullopt, 20));

    const long before = statusKiB("VmRSS:");
    resetPeak();
    const QByteArray item =
        R"({"uid":"dpl_0000000000000000000000000001","name":"shop","created":1718000000000,"state":"READY"},)";
    sim.setFault(ApiSimulator::Route::Deployments, ApiSimulator::Fault::endlessBody(R"({"deployments":[)", item));
    constexpr int reads = 20;
    QElapsedTimer timer;
    timer.start();
    QString message;
    for (int i = 0; i < reads; ++i) {
        auto result = run(api.fetchDeployments(std::nullopt, std::nullopt, 20));
        message = result ? u"<success>"_s : result.error().description();
    }
    const qint64 took = timer.elapsed();
    const long peak = statusKiB("VmHWM:");
    sim.clearFaults();
    QTest::qWait(1'000);
    const long settled = statusKiB("VmRSS:");
    std::printf("endless body, %d reads: \"%s\"\n", reads, qPrintable(message));
    std::printf("time per read                                  %8.1f ms\n", double(took) / reads);
    std::printf("bytes the stand-in sent per read               %8lld KiB\n",
                static_cast<long long>(sim.endlessBytesSent() / reads / 1024));
    std::printf("resident before                                %8ld KiB\n", before);
    std::printf("resident at the peak                           %8ld KiB\n", peak);
    std::printf("resident settled, 1 s after                    %8ld KiB\n", settled);
    return 0;
}
