#pragma once

#include "api/VercelAPI.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "storage/MessageCenter.h"
#include "storage/SettingsManager.h"
#include "store/DeploymentStore.h"
#include "store/NotificationManager.h"
#include "simulator/ApiSimulator.h"
#include "support/Coro.h"
#include "support/NotificationRecorder.h"

#include <QDBusConnection>
#include <QList>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>

// Readable failures for the store's optional texts.
namespace QTest {
template <> inline char* toString(const std::optional<QString>& text)
{
    return text ? QTest::toString(*text) : qstrdup("<none>");
}
} // namespace QTest

namespace quorvane::testing {
using simulator::ApiSimulator;

// Memory-only secrets whose writes a test can make fail, as a locked or absent keyring does.
class FlakySecretBackend : public MemorySecretBackend
{
public:
    bool add(const QString& account, const QByteArray& data) override
    {
        if (addsFail) {
            return false;
        }
        return MemorySecretBackend::add(account, data);
    }

    [[nodiscard]] bool has(const QString& account)
    {
        return lookup(account).status == SecretLookup::Status::Found;
    }

    std::atomic<bool> addsFail = false;
};

// A store wired to the local simulator through the real client, with its own preferences file,
// memory-only secrets and the notification server of the test's private session bus.
struct StoreFixture
{
    explicit StoreFixture(RequestTimeouts timeouts = {})
    {
        if (!sim.listen()) {
            qFatal("the simulator could not listen");
        }
        auto backend = std::make_unique<FlakySecretBackend>();
        secrets = backend.get();
        keychain = std::make_unique<KeychainManager>(std::move(backend));
        api = std::make_unique<VercelAPI>(*keychain, sim.baseUrl().toString(), timeouts);
        settings = std::make_unique<SettingsManager>(
            std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.conf")), QSettings::IniFormat),
            messages);
        if (!recorder.start()) {
            qFatal("the notification recorder could not take its name on the session bus");
        }
        const QDBusConnection bus = QDBusConnection::sessionBus();
        notifications = std::make_unique<NotificationManager>(
            *settings, bus.isConnected() ? std::optional<QDBusConnection>(bus) : std::nullopt);
        QObject::connect(&messages, &MessageCenter::deploymentStatusChanged,
                         [this](MenuBarIconState state) { broadcasts.append(state); });
    }

    ~StoreFixture()
    {
        // Tasks still waiting on the service would resume into a destroyed store.
        sim.releaseHeld();
        if (store && !QTest::qWaitFor([this] { return store->pendingTasks() == 0; }, 20'000)) {
            qFatal("the store's background tasks did not finish");
        }
        store.reset();
        notifications.reset();
        settings.reset();
        api.reset();
        keychain.reset();
    }

    // The token is stored before the store starts, as after an earlier run.
    DeploymentStore& startStore(const std::optional<QString>& storedToken,
                                const std::optional<QString>& storedTeamId = std::nullopt)
    {
        // Written to the secrets behind the token store, so that the store's first read finds them
        // there, as at a real start.
        if (storedToken) {
            secrets->MemorySecretBackend::add(QString(KeychainManager::tokenKey), storedToken->toUtf8());
        }
        if (storedTeamId) {
            secrets->MemorySecretBackend::add(QString(KeychainManager::teamIdKey), storedTeamId->toUtf8());
        }
        store = std::make_unique<DeploymentStore>(*api, *keychain, *notifications, *settings, messages);
        return *store;
    }

    // Waits for the store's background work (start-up, team and project changes, ticks).
    [[nodiscard]] bool settle(int timeoutMs = 10'000) const
    {
        return QTest::qWaitFor([this] { return store->pendingTasks() == 0; }, timeoutMs);
    }

    // Every notification posted so far has reached the recorder: the check travels the same
    // connection behind them.
    void flushNotifications() { run(notifications->checkAuthorization()); }

    // "METHOD target" of every request the client asked for, in order: a request counts twice
    // only when it reached the simulator twice, but for the copy the client sends again after the
    // simulator closed the connection under it.
    [[nodiscard]] QStringList targets() const
    {
        QStringList list;
        for (const auto& request : sim.requestsAsked()) {
            list << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.target;
        }
        return list;
    }

    QTemporaryDir dir;
    ApiSimulator sim;
    MessageCenter messages;
    NotificationRecorder recorder;
    FlakySecretBackend* secrets = nullptr;
    std::unique_ptr<KeychainManager> keychain;
    std::unique_ptr<VercelAPI> api;
    std::unique_ptr<SettingsManager> settings;
    std::unique_ptr<NotificationManager> notifications;
    std::unique_ptr<DeploymentStore> store;
    QList<MenuBarIconState> broadcasts;
};

} // namespace quorvane::testing
