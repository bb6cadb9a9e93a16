// One fetchDeployments round trip (20 deployments) against the local simulator on loopback.
#include "BenchUtil.h"
#include "api/VercelAPI.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "simulator/ApiSimulator.h"
#include "support/Coro.h"

#include <QCoreApplication>

#include <QCoroTask>

using namespace quorvane;
using quorvane::simulator::ApiSimulator;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ApiSimulator sim;
    if (!sim.listen())
        return 1;
    const auto sample = sim.seedSample();
    sim.seedBulk(QString(), sample.personalProjectIds.value(0), 200);
    const QString token = QStringLiteral("bench_token_0123456789");
    sim.addToken(token, ApiSimulator::TokenKind::Valid);

    KeychainManager keychain(std::make_unique<MemorySecretBackend>());
    (void)quorvane::testing::run(keychain.saveToken(token));
    VercelAPI api(keychain, sim.baseUrl().toString());

    int failures = 0;
    measure("fetchDeployments round trip, 20 per page", [&] {
        auto page = quorvane::testing::run(api.fetchDeployments(std::nullopt, std::nullopt, 20));
        if (!page || page->deployments.size() != 20)
            ++failures;
        sim.clearLog();
    });
    if (failures)
        std::printf("%d round trips failed\n", failures);
    return 0;
}
