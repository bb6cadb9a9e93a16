#pragma once

#include "api/VercelAPI.h"
#include "components/Appearance.h"
#include "components/Theme.h"
#include "shell/AppDelegate.h"
#include "simulator/ApiSimulator.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "storage/MessageCenter.h"
#include "storage/SettingsManager.h"
#include "store/DeploymentStore.h"
#include "store/NotificationManager.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace quorvane::testing {

// The shell's collaborators, all real: the local simulator behind the client, preferences in a
// file of the test's own, memory-only secrets, no notification bus, and a forced appearance.
// Runs in a private session bus, which the shared appearance watches for a portal.
struct ShellFixture
{
    static constexpr auto token = "shell-test-token";

    // signedIn: a token is stored before the store starts, as after an earlier run.
    explicit ShellFixture(bool signedIn = false)
    {
        if (!sim.listen()) {
            qFatal("the simulator could not listen");
        }
        sim.addToken(QString::fromLatin1(token), simulator::ApiSimulator::TokenKind::Valid);
        sim.seedSample();
        auto secrets = std::make_unique<MemorySecretBackend>();
        if (signedIn) {
            secrets->add(QString(KeychainManager::tokenKey), QByteArray(token));
        }
        keychain = std::make_unique<KeychainManager>(std::move(secrets));
        api = std::make_unique<VercelAPI>(*keychain, sim.baseUrl().toString());
        store = std::make_unique<DeploymentStore>(*api, *keychain, notifications, settings, messages);
        appearance.setForcedScheme(Appearance::Scheme::Light);
    }

    ~ShellFixture()
    {
        // Tasks still waiting on the service would resume into a destroyed store.
        if (!QTest::qWaitFor([this] { return store->pendingTasks() == 0; }, 20'000)) {
            qFatal("the store's background tasks did not finish");
        }
    }

    AppDelegate::Collaborators collaborators()
    {
        return {[this]() -> DeploymentStore& { return *store; }, settings, messages, notifications, appearance, theme};
    }

    QTemporaryDir dir;
    simulator::ApiSimulator sim;
    MessageCenter messages;
    SettingsManager settings{std::make_unique<QSettings>(dir.filePath(QStringLiteral("prefs.conf")), QSettings::IniFormat),
                             messages};
    NotificationManager notifications{settings, std::nullopt};
    // The views read the shared theme, so the test drives the shared appearance.
    Appearance& appearance = Appearance::shared();
    Theme& theme = Theme::shared();
    std::unique_ptr<KeychainManager> keychain;
    std::unique_ptr<VercelAPI> api;
    std::unique_ptr<DeploymentStore> store;
};

} // namespace quorvane::testing
