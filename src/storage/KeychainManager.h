#pragma once

#include "storage/SecretBackend.h"

#include <QCoroTask>
#include <QFuture>
#include <QLatin1String>
#include <QMutex>
#include <QString>
#include <QThreadPool>
#include <cstdint>
#include <memory>
#include <optional>

namespace quorvane {

// The access token and the team id, kept in the secret store and read from it at most once.
//
// The secret store may block for a long time (a hung daemon, an unlock prompt waiting for the
// user), so every store call runs on one worker thread owned by the manager and is awaited; the
// calling event loop keeps running. That worker runs calls in the order they were made, so a
// delete issued before a read reaches the store first.
//
// The coroutines are called on the thread that owns the manager; the cached* peeks from any thread.
// A manager must outlive the tasks it has handed out.
class KeychainManager
{
public:
    static constexpr QLatin1String service{"com.quorvane.app"};
    static constexpr QLatin1String tokenKey{"vercel_access_token"};
    static constexpr QLatin1String teamIdKey{"vercel_team_id"};

    // The process-wide instance over the Secret Service; created on first use, never destroyed.
    static KeychainManager& shared();
    // Puts another backend under the shared instance (the demo's memory-only secrets). Only
    // before the first shared(); later calls change nothing.
    static void setSharedBackend(std::unique_ptr<SecretBackend> backend);

    explicit KeychainManager(std::unique_ptr<SecretBackend> backend);
    ~KeychainManager();
    KeychainManager(const KeychainManager&) = delete;
    KeychainManager& operator=(const KeychainManager&) = delete;

    // None when there is no item, when it is not valid UTF-8 or when the store could not be read;
    // either way the answer is remembered until the next save, delete or clearAll.
    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<std::optional<QString>> getTeamId();

    // Replaces the item; false when the store refused it. The old item is gone either way, and the
    // new value is held in memory for the rest of the run.
    QCoro::Task<bool> saveToken(QString token);
    QCoro::Task<bool> saveTeamId(QString teamId);

    // The value reads as none at once; the item itself is removed in the background.
    QCoro::Task<> deleteToken();
    QCoro::Task<> deleteTeamId();

    // Removes both items and forgets both values, so the next reads ask the store again.
    QCoro::Task<> clearAll();

    // What the cache holds right now, without waiting; a value not read yet is none.
    [[nodiscard]] std::optional<QString> cachedToken() const;
    [[nodiscard]] std::optional<QString> cachedTeamId() const;

private:
    enum class Item
    {
        Token,
        TeamId
    };

    // Results come back asynchronously, so a slow read could land after a later delete and bring
    // the deleted value back. Every save, delete and clearAll bumps the generation when it is
    // called; a read or save writes its result only if the generation is still the one it saw.
    struct Slot
    {
        std::optional<QString> value;
        bool loaded = false;
        std::uint64_t generation = 0;
    };

    static QLatin1String accountOf(Item item);
    Slot& slot(Item item) { return item == Item::Token ? m_token : m_teamId; }
    const Slot& slot(Item item) const { return item == Item::Token ? m_token : m_teamId; }

    QCoro::Task<std::optional<QString>> read(Item item);
    QCoro::Task<bool> save(Item item, QString value);
    static QCoro::Task<bool> awaitStored(QFuture<bool> pending);
    QCoro::Task<> remove(Item item);
    QFuture<SecretLookup> lookupOnWorker(Item item);
    QFuture<bool> replaceOnWorker(Item item, const QByteArray& data);
    QFuture<void> removeOnWorker(Item item);
    // Runs on the worker thread only; true when the item is gone, whether or not it existed.
    bool deleteItem(const QString& account);
    std::optional<QString> cached(Item item) const;

    // Declared before the pool so that the pool, which waits for its running call, goes first.
    std::unique_ptr<SecretBackend> m_backend;
    mutable QMutex m_mutex;
    Slot m_token;
    Slot m_teamId;
    QThreadPool m_worker;
};

} // namespace quorvane
