#pragma once

#include "api/VercelAPI.h"
#include "simulator/ApiSimulator.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "storage/MessageCenter.h"
#include "storage/SettingsManager.h"
#include "store/DeploymentStore.h"
#include "store/NotificationManager.h"

#include <QDateTime>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace quorvane::testing {

// A signed-in store over the real client and the local simulator, for the list's tests and
// benchmarks: one personal project, memory-only secrets, preferences in a file of its own and no
// notification bus. The simulator's clock starts at the real time, so ages read as from now.
struct ListFixture
{
    using Sim = simulator::ApiSimulator;
    static constexpr auto token = "list-test-token";
    static constexpr auto project = "prj_list00000000000000000000000";
    static constexpr qint64 minute = 60'000;

    ListFixture()
    {
        if (!sim.listen()) {
            qFatal("the simulator could not listen");
        }
        sim.setNow(QDateTime::currentMSecsSinceEpoch());
        sim.addToken(QString::fromLatin1(token), Sim::TokenKind::Valid);
        sim.setUser(QStringLiteral("usr0000000000000000000001"), QStringLiteral("ada@example.com"),
                    QStringLiteral("Ada"), QStringLiteral("ada"));
        sim.addProject({}, QString::fromLatin1(project), QStringLiteral("site"));
    }

    ~ListFixture()
    {
        // Tasks still waiting on the service would resume into a destroyed store.
        sim.releaseHeld();
        sim.clearFaults();
        if (store && !QTest::qWaitFor([this] { return store->pendingTasks() == 0; }, 20'000)) {
            qFatal("the store's background tasks did not finish");
        }
        store.reset();
    }

    // A deployment of the project, created ageMs before the simulator's now.
    QString add(qint64 ageMs, const QString& state = QStringLiteral("READY"),
                std::optional<QString> target = std::nullopt, bool git = true)
    {
        Sim::DeploymentSpec spec;
        spec.projectId = QString::fromLatin1(project);
        spec.created = sim.now() - ageMs;
        spec.state = state;
        spec.target = std::move(target);
        if (git) {
            spec.git = Sim::GitMeta{sim.randomBase62(40).toLower(),
                                    QStringLiteral("Fix the header\nand more"),
                                    QStringLiteral("main"),
                                    QStringLiteral("site"),
                                    QStringLiteral("ada"),
                                    {},
                                    {}};
        }
        return sim.addDeployment(spec);
    }

    // count ready deployments a minute apart, the newest a minute old.
    void seed(int count) { sim.seedBulk({}, QString::fromLatin1(project), count); }

    // Starts the store signed in and waits for its first load; false when it did not finish.
    bool start()
    {
        create();
        return settle() && store->isAuthenticated();
    }

    // Starts the store signed in; its first load runs on.
    void create()
    {
        // A task of the store being replaced (a sign-out's keyring removal) would resume into it.
        if (store && !settle()) {
            qFatal("the store's background tasks did not finish");
        }
        auto secrets = std::make_unique<MemorySecretBackend>();
        secrets->add(QString(KeychainManager::tokenKey), QByteArray(token));
        keychain = std::make_unique<KeychainManager>(std::move(secrets));
        api = std::make_unique<VercelAPI>(*keychain, sim.baseUrl().toString());
        store = std::make_unique<DeploymentStore>(*api, *keychain, notifications, settings, messages);
        // Refreshes come when a test asks for them, not from the timer in the middle of a check.
        store->setRefreshPeriodForTesting(std::chrono::hours(1));
    }

    [[nodiscard]] bool settle(int timeoutMs = 10'000) const
    {
        return QTest::qWaitFor([this] { return store->pendingTasks() == 0; }, timeoutMs);
    }

    QTemporaryDir dir;
    Sim sim;
    MessageCenter messages;
    SettingsManager settings{
        std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.conf")), QSettings::IniFormat),
        messages};
    NotificationManager notifications{settings, std::nullopt};
    std::unique_ptr<KeychainManager> keychain;
    std::unique_ptr<VercelAPI> api;
    std::unique_ptr<DeploymentStore> store;
};

} // namespace quorvane::testing
