// The cost of one refresh tick of the store, with nothing changed at the service, for growing
// lists loaded through older pages. The simulator answers from a thread of its own, so the
// main thread's CPU time is the client's decoding plus the store's merge, change detection and
// production ids.
//
// Under callgrind (bench/refresh-instructions.sh) only the ticks themselves are counted, which
// gives figures that do not move with the machine's load.
#include "BenchUtil.h"
#include "api/VercelAPI.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "storage/MessageCenter.h"
#include "storage/SettingsManager.h"
#include "store/DeploymentStore.h"
#include "store/NotificationManager.h"
#include "simulator/ApiSimulator.h"
#include "support/Coro.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <ctime>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#define RUNNING_ON_VALGRIND 0
#endif

using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::run;

namespace {

double threadCpuMicros()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e6 + double(ts.tv_nsec) / 1e3;
}

struct Figures
{
    double cpuMedian = 0;
    double cpuMin = 0;
    double wallMedian = 0;
};

Figures measureTicks(DeploymentStore& store, int ticks)
{
    std::vector<double> cpu;
    std::vector<double> wall;
    for (int i = 0; i < ticks; ++i) {
        QElapsedTimer elapsed;
        elapsed.start();
        const double before = threadCpuMicros();
        CALLGRIND_TOGGLE_COLLECT;
        run(store.refresh());
        CALLGRIND_TOGGLE_COLLECT;
        cpu.push_back(threadCpuMicros() - before);
        wall.push_back(double(elapsed.nsecsElapsed()) / 1000.0);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wall.begin(), wall.end());
    return {cpu[cpu.size() / 2], cpu.front(), wall[wall.size() / 2]};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString token = QStringLiteral("bench_token_0123456789");
    const QString project = QStringLiteral("prj_bench00000000000000000000000");
    // --size N measures one list size only; --ticks K sets the measured ticks.
    std::vector<int> sizes{20, 1'000, 5'000, 10'000};
    int ticks = 101;
    const QStringList args = QCoreApplication::arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--size")) {
            sizes = {args.at(i + 1).toInt()};
        } else if (args.at(i) == QLatin1String("--ticks")) {
            ticks = std::max(1, args.at(i + 1).toInt());
        }
    }
    const int largest = *std::max_element(sizes.begin(), sizes.end());

    QThread serverThread;
    serverThread.start();
    // Made on its own thread: its server and sockets must live there.
    QObject serverContext;
    serverContext.moveToThread(&serverThread);
    ApiSimulator* sim = nullptr;
    QString baseUrl;
    QMetaObject::invokeMethod(
        &serverContext,
        [&] {
            sim = new ApiSimulator;
            if (!sim->listen()) {
                return;
            }
            sim->addToken(token, ApiSimulator::TokenKind::Valid);
            sim->setUser(QStringLiteral("usr0000000000000000000001"), QStringLiteral("bench@example.com"));
            sim->addProject(QString(), project, QStringLiteral("bench"));
            sim->seedBulk(QString(), project, largest);
            baseUrl = sim->baseUrl().toString();
        },
        Qt::BlockingQueuedConnection);
    if (baseUrl.isEmpty()) {
        return 1;
    }

    QTemporaryDir dir;
    MessageCenter messages;
    SettingsManager settings(
        std::make_unique<QSettings>(dir.filePath(QStringLiteral("bench.conf")), QSettings::IniFormat),
        messages);
    KeychainManager keychain(std::make_unique<MemorySecretBackend>());
    (void)run(keychain.saveToken(token));
    VercelAPI api(keychain, baseUrl);
    NotificationManager notifications(settings, std::nullopt);

    // CPU is the main thread's, median and fastest of the ticks. The last column is the fastest
    // tick's cost above the one-page case, per 1000 loaded deployments: flat when the tick grows
    // linearly with the list.
    std::printf("%-30s %14s %14s %14s %20s\n", "refresh tick, nothing changed", "CPU median", "CPU min",
                "wall median", "extra min per 1000");
    std::optional<double> onePage;
    for (const int size : sizes) {
        DeploymentStore store(api, keychain, notifications, settings, messages);
        if (!QTest::qWaitFor([&] { return store.pendingTasks() == 0 && !store.deployments().isEmpty(); },
                             30'000)) {
            std::printf("the store did not load\n");
            return 1;
        }
        while (store.deployments().size() < size && store.nextPage()) {
            run(store.loadMore());
        }
        if (store.deployments().size() != size) {
            std::printf("could not load %d deployments (have %lld)\n", size,
                        static_cast<long long>(store.deployments().size()));
            continue;
        }
        // Warm connections and caches first.
        if (!RUNNING_ON_VALGRIND) {
            measureTicks(store, 5);
        }
        const Figures figures = measureTicks(store, ticks);
        char label[64];
        std::snprintf(label, sizeof label, "%d deployments loaded", size);
        std::printf("%-30s %11.1f us %11.1f us %11.1f us", label, figures.cpuMedian, figures.cpuMin,
                    figures.wallMedian);
        if (!onePage) {
            onePage = figures.cpuMin;
            std::printf("\n");
        } else {
            std::printf(" %17.1f us\n", (figures.cpuMin - *onePage) * 1000.0 / (size - sizes.front()));
        }
        QCoreApplication::processEvents();
    }

    QMetaObject::invokeMethod(
        &serverContext, [sim] { delete sim; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
