// Watching 1, 5 and 20 scopes at once (ScopeWatch over the simulator, which answers from a thread
// of its own): the main thread's CPU per refresh tick (one scope's first page asked, decoded,
// compared and merged with the others), with 20 deployments per scope and with 1,000 loaded in
// all; the requests per minute the turns make on a clock of the bench's own; and the resident
// memory each scope adds.
#include "BenchUtil.h"
#include "api/VercelAPI.h"
#include "simulator/ApiSimulator.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "storage/MessageCenter.h"
#include "storage/SettingsManager.h"
#include "store/NotificationManager.h"
#include "store/ScopeWatch.h"
#include "support/Coro.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <ctime>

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

QString teamId(int i)
{
    return QStringLiteral("team_bench%1").arg(i, 15, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString token = QStringLiteral("bench_token_0123456789");
    constexpr int most = 20;

    QThread serverThread;
    serverThread.start();
    QObject serverContext;
    serverContext.moveToThread(&serverThread);
    ApiSimulator* sim = nullptr;
    QString baseUrl;
    QMetaObject::invokeMethod(
        &serverContext,
        [&] {
            sim = new ApiSimulator;
            if (!sim->listen())
                return;
            sim->addToken(token, ApiSimulator::TokenKind::Valid);
            sim->setUser(QStringLiteral("usr0000000000000000000001"), QStringLiteral("bench@example.com"));
            for (int i = 0; i < most; ++i) {
                const QString account = i == 0 ? QString() : teamId(i);
                if (i > 0)
                    sim->addTeam(account, QStringLiteral("bench-%1").arg(i));
                const QString project = QStringLiteral("prj_bench%1").arg(i, 23, 10, QLatin1Char('0'));
                sim->addProject(account, project, QStringLiteral("bench-%1").arg(i));
                // Enough for 1,000 loaded across one scope's worth of pages at 1 scope.
                sim->seedBulk(account, project, i == 0 ? 1'000 : 1'000 / 5 + 20);
            }
            baseUrl = sim->baseUrl().toString();
        },
        Qt::BlockingQueuedConnection);
    if (baseUrl.isEmpty())
        return 1;

    QTemporaryDir dir;
    MessageCenter messages;
    SettingsManager settings(
        std::make_unique<QSettings>(dir.filePath(QStringLiteral("bench.conf")), QSettings::IniFormat), messages);
    KeychainManager keychain(std::make_unique<MemorySecretBackend>());
    (void)run(keychain.saveToken(token));
    VercelAPI api(keychain, baseUrl);
    NotificationManager notifications(settings, std::nullopt);

    std::printf("%-8s %-10s %16s %16s %14s %16s %14s\n", "scopes", "loaded", "tick CPU median", "tick CPU min",
                "merge CPU", "requests/min", "RSS per scope");
    for (const int scopes : {1, 5, 20}) {
        for (const int loaded : {20, 1'000}) {
            const long rssBefore = residentKiB();
            qint64 clock = QDateTime::currentMSecsSinceEpoch();
            ScopeWatch watch(api, settings, notifications);
            watch.setClock([&clock] { return clock; });
            QList<ScopeWatch::Watched> list;
            for (int i = 0; i < scopes; ++i)
                list.append({i == 0 ? Scope{} : Scope{teamId(i)}, QStringLiteral("bench-%1").arg(i)});
            watch.setScopes(list);
            watch.start();
            const auto drain = [&] { return QTest::qWaitFor([&] { return watch.pendingTasks() == 0; }, 30'000); };
            // Every scope's first page, then older pages until the merged list holds `loaded`.
            for (int i = 0; i < scopes; ++i) {
                clock += ScopeTurns::periodFor(scopes).count() / scopes + 1;
                watch.fire();
                (void)drain();
            }
            while (watch.merged().rows.size() < loaded && !watch.merged().frontier.isEmpty())
                run(watch.loadMore());
            const qsizetype shown = watch.merged().rows.size();
            const long rssAfter = residentKiB();

            // One tick: the next scope's first page, answered and merged.
            std::vector<double> cpu;
            int asked = 0;
            const qint64 start = clock;
            for (int tick = 0; tick < 60; ++tick) {
                clock += ScopeTurns::periodFor(scopes).count() / scopes + 1;
                const double before = threadCpuMicros();
                watch.fire();
                (void)drain();
                (void)watch.merged();
                cpu.push_back(threadCpuMicros() - before);
                ++asked;
            }
            const double minutes = double(clock - start) / 60'000.0;
            std::sort(cpu.begin(), cpu.end());
            const double mergeBefore = threadCpuMicros();
            for (int i = 0; i < 20; ++i)
                (void)watch.merged();
            const double mergeCpu = (threadCpuMicros() - mergeBefore) / 20;
            watch.stop();
            std::printf("%-8d %-10lld %13.1f us %13.1f us %11.1f us %16.1f %11.1f KiB\n", scopes,
                        static_cast<long long>(shown), cpu[cpu.size() / 2], cpu.front(), mergeCpu,
                        double(asked) / minutes, double(rssAfter - rssBefore) / scopes);
        }
    }
    QMetaObject::invokeMethod(&serverContext, [&] { delete sim; }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
