#include "storage/KeychainManager.h"

#include "storage/LibsecretBackend.h"

#include <QCoroFuture>
#include <QMutexLocker>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentRun>

namespace quorvane {
namespace {

// Strict: a stray byte, an overlong form or a sequence cut off at the end all make the item
// unreadable rather than a text with replacement characters in it.
std::optional<QString> decodeUtf8(const QByteArray& data)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(data);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

namespace {
std::unique_ptr<SecretBackend>& sharedBackendOverride()
{
    static std::unique_ptr<SecretBackend> backend;
    return backend;
}
} // namespace

void KeychainManager::setSharedBackend(std::unique_ptr<SecretBackend> backend)
{
    sharedBackendOverride() = std::move(backend);
}

KeychainManager& KeychainManager::shared()
{
    static auto* const instance = [] {
        auto& chosen = sharedBackendOverride();
        return new KeychainManager(chosen ? std::move(chosen) : std::make_unique<LibsecretBackend>());
    }();
    return *instance;
}

KeychainManager::KeychainManager(std::unique_ptr<SecretBackend> backend) : m_backend(std::move(backend))
{
    // One thread, kept for good: calls reach the store strictly in the order they were made.
    m_worker.setMaxThreadCount(1);
    m_worker.setExpiryTimeout(-1);
}

KeychainManager::~KeychainManager() = default;

QCoro::Task<std::optional<QString>> KeychainManager::getToken()
{
    return read(Item::Token);
}

QCoro::Task<std::optional<QString>> KeychainManager::getTeamId()
{
    return read(Item::TeamId);
}

QCoro::Task<bool> KeychainManager::saveToken(QString token)
{
    return save(Item::Token, std::move(token));
}

QCoro::Task<bool> KeychainManager::saveTeamId(QString teamId)
{
    return save(Item::TeamId, std::move(teamId));
}

QCoro::Task<> KeychainManager::deleteToken()
{
    return remove(Item::Token);
}

QCoro::Task<> KeychainManager::deleteTeamId()
{
    return remove(Item::TeamId);
}

QCoro::Task<> KeychainManager::clearAll()
{
    // Both removals are queued on the worker before this returns, so a read made after clearAll
    // reaches the store behind them and cannot see the old items.
    QCoro::Task<> token = remove(Item::Token);
    QCoro::Task<> teamId = remove(Item::TeamId);
    {
        QMutexLocker lock(&m_mutex);
        for (Slot* s : {&m_token, &m_teamId}) {
            s->value.reset();
            s->loaded = false;
            ++s->generation;
        }
    }
    co_await std::move(token);
    co_await std::move(teamId);
}

std::optional<QString> KeychainManager::cachedToken() const
{
    return cached(Item::Token);
}

std::optional<QString> KeychainManager::cachedTeamId() const
{
    return cached(Item::TeamId);
}

QLatin1String KeychainManager::accountOf(Item item)
{
    return item == Item::Token ? tokenKey : teamIdKey;
}

QCoro::Task<std::optional<QString>> KeychainManager::read(Item item)
{
    std::uint64_t startedAt = 0;
    {
        QMutexLocker lock(&m_mutex);
        const Slot& s = slot(item);
        if (s.loaded) {
            std::optional<QString> current = s.value;
            co_return current;
        }
        startedAt = s.generation;
    }

    QFuture<SecretLookup> pending = lookupOnWorker(item);
    const SecretLookup found = co_await pending;
    std::optional<QString> value;
    if (found.status == SecretLookup::Status::Found) {
        value = decodeUtf8(found.data);
    }

    QMutexLocker lock(&m_mutex);
    Slot& s = slot(item);
    // A save, delete or clearAll made meanwhile knows better than this read. A copy: GCC 12 moves
    // out of a member named in co_return, which would empty the cache.
    if (s.generation != startedAt) {
        std::optional<QString> current = s.value;
        co_return current;
    }
    // Remembered whatever the outcome: a store that failed once is not asked again until the value
    // is next written or cleared.
    s.value = value;
    s.loaded = true;
    co_return value;
}

QCoro::Task<bool> KeychainManager::save(Item item, QString value)
{
    // The value just chosen is the one requests carry from now on, whatever the store answers and
    // however long it takes: a hung daemon can hold the write for minutes, and a refused write
    // leaves the old item gone anyway.
    {
        QMutexLocker lock(&m_mutex);
        Slot& s = slot(item);
        s.value = value;
        s.loaded = true;
        ++s.generation;
    }
    // A plain function up to here: the cache is written before the caller gets the task back.
    return awaitStored(replaceOnWorker(item, value.toUtf8()));
}

QCoro::Task<bool> KeychainManager::awaitStored(QFuture<bool> pending)
{
    const bool stored = co_await pending;
    co_return stored;
}

QCoro::Task<> KeychainManager::remove(Item item)
{
    {
        QMutexLocker lock(&m_mutex);
        Slot& s = slot(item);
        s.value.reset();
        s.loaded = true;
        ++s.generation;
    }
    QFuture<void> pending = removeOnWorker(item);
    co_await pending;
}

// The worker calls are queued from plain functions, not inside the coroutines: GCC 12 destroys a
// lambda's captures twice when the lambda is a temporary in a co_await expression.
QFuture<SecretLookup> KeychainManager::lookupOnWorker(Item item)
{
    return QtConcurrent::run(
        &m_worker, [this, account = QString(accountOf(item))] { return m_backend->lookup(account); });
}

QFuture<bool> KeychainManager::replaceOnWorker(Item item, const QByteArray& data)
{
    // Delete and add in one call, so no other call can find the item missing in between.
    return QtConcurrent::run(&m_worker, [this, account = QString(accountOf(item)), data] {
        deleteItem(account);
        return m_backend->add(account, data);
    });
}

QFuture<void> KeychainManager::removeOnWorker(Item item)
{
    return QtConcurrent::run(&m_worker, [this, account = QString(accountOf(item))] { deleteItem(account); });
}

bool KeychainManager::deleteItem(const QString& account)
{
    return m_backend->remove(account);
}

std::optional<QString> KeychainManager::cached(Item item) const
{
    QMutexLocker lock(&m_mutex);
    return slot(item).value;
}

} // namespace quorvane
