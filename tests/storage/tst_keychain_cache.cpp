#include "storage/KeychainManager.h"

#include <QCoroTask>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QTimer>
#include <QWaitCondition>
#include <algorithm>
#include <map>

using quorvane::KeychainManager;
using quorvane::SecretBackend;
using quorvane::SecretLookup;

namespace {

const QString tokenAccount = KeychainManager::tokenKey;
const QString teamAccount = KeychainManager::teamIdKey;

// An in-memory store that records every call and can hold calls of one kind until released, so a
// test can line up calls on the worker and complete them in the order it wants.
class FakeBackend final : public SecretBackend
{
public:
    enum class Op
    {
        Lookup,
        Add,
        Remove
    };

    SecretLookup lookup(const QString& account) override
    {
        QMutexLocker lock(&m_mutex);
        enter(Op::Lookup, QStringLiteral("lookup ") + account);
        if (m_lookupsFail) {
            return {SecretLookup::Status::Failed, {}};
        }
        const auto it = m_items.find(account);
        if (it == m_items.end()) {
            return {SecretLookup::Status::NotFound, {}};
        }
        return {SecretLookup::Status::Found, it->second};
    }

    bool add(const QString& account, const QByteArray& data) override
    {
        QMutexLocker lock(&m_mutex);
        enter(Op::Add, QStringLiteral("add ") + account);
        if (m_addsFail) {
            return false;
        }
        m_items[account] = data;
        return true;
    }

    bool remove(const QString& account) override
    {
        QMutexLocker lock(&m_mutex);
        enter(Op::Remove, QStringLiteral("remove ") + account);
        m_items.erase(account);
        return true;
    }

    void setItem(const QString& account, const QByteArray& data)
    {
        QMutexLocker lock(&m_mutex);
        m_items[account] = data;
    }

    void eraseItem(const QString& account)
    {
        QMutexLocker lock(&m_mutex);
        m_items.erase(account);
    }

    std::optional<QByteArray> item(const QString& account)
    {
        QMutexLocker lock(&m_mutex);
        const auto it = m_items.find(account);
        return it == m_items.end() ? std::nullopt : std::optional(it->second);
    }

    void setLookupsFail(bool fail)
    {
        QMutexLocker lock(&m_mutex);
        m_lookupsFail = fail;
    }

    void setAddsFail(bool fail)
    {
        QMutexLocker lock(&m_mutex);
        m_addsFail = fail;
    }

    void hold(Op op)
    {
        QMutexLocker lock(&m_mutex);
        m_held = op;
    }

    void release()
    {
        QMutexLocker lock(&m_mutex);
        m_held.reset();
        m_changed.wakeAll();
    }

    // Waits until a held call is sitting in the backend.
    bool waitUntilBlocked()
    {
        QMutexLocker lock(&m_mutex);
        QDeadlineTimer deadline(2000);
        while (m_blocked == 0) {
            if (!m_changed.wait(&m_mutex, deadline)) {
                return false;
            }
        }
        return true;
    }

    QStringList calls()
    {
        QMutexLocker lock(&m_mutex);
        return m_calls;
    }

    void clearCalls()
    {
        QMutexLocker lock(&m_mutex);
        m_calls.clear();
    }

    int lookups()
    {
        QMutexLocker lock(&m_mutex);
        return int(std::count_if(m_calls.cbegin(), m_calls.cend(), [](const QString& call) {
            return call.startsWith(QStringLiteral("lookup "));
        }));
    }

private:
    void enter(Op op, const QString& call)
    {
        m_calls.append(call);
        if (m_held != op) {
            return;
        }
        ++m_blocked;
        m_changed.wakeAll();
        while (m_held == op) {
            m_changed.wait(&m_mutex);
        }
        --m_blocked;
    }

    QMutex m_mutex;
    QWaitCondition m_changed;
    std::map<QString, QByteArray> m_items;
    QStringList m_calls;
    std::optional<Op> m_held;
    int m_blocked = 0;
    bool m_lookupsFail = false;
    bool m_addsFail = false;
};

// Runs the event loop until the task is done, failing the test instead of hanging.
template <typename T> bool finish(QCoro::Task<T>& task)
{
    return QTest::qWaitFor([&task] { return task.isReady(); }, 3000);
}

} // namespace

class KeychainCacheTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstReadQueriesOnce_data();
    void firstReadQueriesOnce();
    void saveReplacesItemAndAnswersFromCache_data();
    void saveReplacesItemAndAnswersFromCache();
    void failedSaveKeepsValueForRun_data();
    void failedSaveKeepsValueForRun();
    void failedReadIsNotRepeated();
    void deleteIsKnownAbsentAtOnce();
    void clearAllReadsAgainBehindItsDeletes();
    void lateReadLosesToLaterWrite_data();
    void lateReadLosesToLaterWrite();
    void lateSaveLosesToLaterDelete();
    void tokenAndTeamIdAreSeparate();
    void eventLoopRunsWhileStoreBlocks();

private:
    FakeBackend* m_fake = nullptr; // owned by m_keychain
    std::unique_ptr<KeychainManager> m_keychain;
};

void KeychainCacheTest::init()
{
    m_fake = new FakeBackend;
    m_keychain = std::make_unique<KeychainManager>(std::unique_ptr<SecretBackend>(m_fake));
}

void KeychainCacheTest::cleanup()
{
    // A failed test may leave calls held or in flight. Let them finish before the manager goes: a
    // clearAll queued behind them completes last, after their continuations have run.
    m_fake->release();
    QCoro::Task<> drain = m_keychain->clearAll();
    QVERIFY(finish(drain));
    m_keychain.reset();
    m_fake = nullptr;
}

void KeychainCacheTest::firstReadQueriesOnce_data()
{
    QTest::addColumn<bool>("hasItem");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("lookupFails");
    QTest::addColumn<bool>("expectValue");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no item") << false << QByteArray() << false << false << QString();
    QTest::newRow("store fails") << true << QByteArray("tok") << true << false << QString();
    QTest::newRow("ascii") << true << QByteArray("vcp_AbC123") << false << true
                           << QStringLiteral("vcp_AbC123");
    QTest::newRow("non-ascii") << true << QByteArray("t\xc3\xb8ken \xe2\x9c\x93 \xf0\x9f\x94\x91") << false
                               << true << QStringLiteral("t\u00f8ken \u2713 \U0001F511");
    QTest::newRow("empty") << true << QByteArray("") << false << true << QStringLiteral("");
    QTest::newRow("leading BOM kept")
        << true << QByteArray("\xef\xbb\xbfx") << false << true << QStringLiteral("\ufeffx");
    QTest::newRow("stray continuation byte") << true << QByteArray("\x80tok") << false << false << QString();
    QTest::newRow("cut off at the end") << true << QByteArray("tok\xe2\x82") << false << false << QString();
    QTest::newRow("overlong slash") << true << QByteArray("\xc0\xaf") << false << false << QString();
    QTest::newRow("encoded surrogate") << true << QByteArray("\xed\xa0\x80") << false << false << QString();
    QTest::newRow("above U+10FFFF") << true << QByteArray("\xf4\x90\x80\x80") << false << false << QString();
    QTest::newRow("latin-1") << true << QByteArray("caf\xe9") << false << false << QString();
}

void KeychainCacheTest::firstReadQueriesOnce()
{
    QFETCH(bool, hasItem);
    QFETCH(QByteArray, data);
    QFETCH(bool, lookupFails);
    QFETCH(bool, expectValue);
    QFETCH(QString, expected);
    if (hasItem) {
        m_fake->setItem(tokenAccount, data);
    }
    m_fake->setLookupsFail(lookupFails);

    QCOMPARE(m_keychain->cachedToken(), std::nullopt);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<QString> token = QCoro::waitFor(m_keychain->getToken());
        QCOMPARE(token.has_value(), expectValue);
        if (expectValue) {
            QCOMPARE(*token, expected);
        }
        QCOMPARE(m_keychain->cachedToken(), token);
    }
    QCOMPARE(m_fake->calls(), QStringList{QStringLiteral("lookup vercel_access_token")});
}

void KeychainCacheTest::saveReplacesItemAndAnswersFromCache_data()
{
    QTest::addColumn<bool>("hadItem");
    QTest::addColumn<QString>("token");

    QTest::newRow("first token") << false << QStringLiteral("vcp_first");
    QTest::newRow("replaces older token") << true << QStringLiteral("vcp_second");
    QTest::newRow("empty") << true << QStringLiteral("");
    QTest::newRow("non-ascii") << false << QStringLiteral("\u00e9t\u00e9 \U0001F511");
}

void KeychainCacheTest::saveReplacesItemAndAnswersFromCache()
{
    QFETCH(bool, hadItem);
    QFETCH(QString, token);
    if (hadItem) {
        m_fake->setItem(tokenAccount, "vcp_older");
    }

    QVERIFY(QCoro::waitFor(m_keychain->saveToken(token)));
    QCOMPARE(m_fake->calls(), (QStringList{QStringLiteral("remove vercel_access_token"),
                                           QStringLiteral("add vercel_access_token")}));
    QCOMPARE(m_fake->item(tokenAccount), token.toUtf8());

    // Someone else removes the item: the cache still answers, without asking.
    m_fake->eraseItem(tokenAccount);
    const std::optional<QString> read = QCoro::waitFor(m_keychain->getToken());
    QVERIFY(read.has_value());
    QCOMPARE(*read, token);
    QCOMPARE(m_fake->lookups(), 0);
}

void KeychainCacheTest::failedSaveKeepsValueForRun_data()
{
    QTest::addColumn<bool>("readFirst");
    QTest::addColumn<bool>("hadItem");

    QTest::newRow("unread") << false << true;
    QTest::newRow("known present") << true << true;
    QTest::newRow("known absent") << true << false;
}

// A refused write must not leave the cache holding the value the store just deleted (or nothing):
// requests would then go out with an old team id, or without the token the user signed in with.
void KeychainCacheTest::failedSaveKeepsValueForRun()
{
    QFETCH(bool, readFirst);
    QFETCH(bool, hadItem);
    if (hadItem) {
        m_fake->setItem(tokenAccount, "vcp_old");
    }
    if (readFirst) {
        QCoro::waitFor(m_keychain->getToken());
    }
    const int lookupsBefore = m_fake->lookups();

    m_fake->setAddsFail(true);
    QVERIFY(!QCoro::waitFor(m_keychain->saveToken(QStringLiteral("vcp_new"))));
    QCOMPARE(m_keychain->cachedToken(), std::optional<QString>(QStringLiteral("vcp_new")));
    QCOMPARE(QCoro::waitFor(m_keychain->getToken()), std::optional<QString>(QStringLiteral("vcp_new")));
    QCOMPARE(m_fake->lookups(), lookupsBefore);
    QCOMPARE(m_fake->item(tokenAccount), std::nullopt);

    // Nothing lingers past the run's own memory: a clear forgets it, and the store has nothing.
    QCoro::waitFor(m_keychain->clearAll());
    QCOMPARE(QCoro::waitFor(m_keychain->getToken()), std::nullopt);
}

void KeychainCacheTest::failedReadIsNotRepeated()
{
    m_fake->setLookupsFail(true);
    QCOMPARE(QCoro::waitFor(m_keychain->getToken()), std::nullopt);

    // The store recovers and the item appears: still absent until the value is written or cleared.
    m_fake->setLookupsFail(false);
    m_fake->setItem(tokenAccount, "vcp_later");
    QCOMPARE(QCoro::waitFor(m_keychain->getToken()), std::nullopt);
    QCOMPARE(m_fake->lookups(), 1);

    QCoro::waitFor(m_keychain->clearAll());
    m_fake->setItem(tokenAccount, "vcp_again");
    QCOMPARE(QCoro::waitFor(m_keychain->getToken()), QStringLiteral("vcp_again"));
    QCOMPARE(m_fake->lookups(), 2);
}

void KeychainCacheTest::deleteIsKnownAbsentAtOnce()
{
    m_fake->setItem(tokenAccount, "vcp_old");
    QCOMPARE(QCoro::waitFor(m_keychain->getToken()), QStringLiteral("vcp_old"));

    m_fake->hold(FakeBackend::Op::Remove);
    QCoro::Task<> deleting = m_keychain->deleteToken();
    QVERIFY(m_fake->waitUntilBlocked());
    QCOMPARE(m_keychain->cachedToken(), std::nullopt);
    // Answered from the cache at once, although the removal has not finished.
    QCoro::Task<std::optional<QString>> reading = m_keychain->getToken();
    QVERIFY(reading.isReady());
    QCOMPARE(QCoro::waitFor(reading), std::nullopt);

    m_fake->release();
    QVERIFY(finish(deleting));
    QCOMPARE(m_fake->item(tokenAccount), std::nullopt);
    QCOMPARE(m_fake->lookups(), 1);

    // Deleting what is not there is just as quiet.
    QVERIFY(finish(deleting = m_keychain->deleteToken()));
    QCOMPARE(QCoro::waitFor(m_keychain->getToken()), std::nullopt);
    QCOMPARE(m_fake->lookups(), 1);
}

void KeychainCacheTest::clearAllReadsAgainBehindItsDeletes()
{
    m_fake->setItem(tokenAccount, "vcp_old");
    m_fake->setItem(teamAccount, "team_old");
    QCOMPARE(QCoro::waitFor(m_keychain->getToken()), QStringLiteral("vcp_old"));
    QCOMPARE(QCoro::waitFor(m_keychain->getTeamId()), QStringLiteral("team_old"));
    m_fake->clearCalls();

    m_fake->hold(FakeBackend::Op::Remove);
    QCoro::Task<> clearing = m_keychain->clearAll();
    QCoro::Task<std::optional<QString>> token = m_keychain->getToken();
    QCoro::Task<std::optional<QString>> teamId = m_keychain->getTeamId();
    QVERIFY(m_fake->waitUntilBlocked());
    QTest::qWait(50); // room for a second worker, if there were one, to overtake the held delete
    QCOMPARE(m_fake->calls(), QStringList{QStringLiteral("remove vercel_access_token")});

    m_fake->release();
    QVERIFY(finish(clearing));
    QVERIFY(finish(token));
    QVERIFY(finish(teamId));
    QCOMPARE(
        m_fake->calls(),
        (QStringList{QStringLiteral("remove vercel_access_token"), QStringLiteral("remove vercel_team_id"),
                     QStringLiteral("lookup vercel_access_token"), QStringLiteral("lookup vercel_team_id")}));
    QCOMPARE(QCoro::waitFor(token), std::nullopt);
    QCOMPARE(QCoro::waitFor(teamId), std::nullopt);
}

void KeychainCacheTest::lateReadLosesToLaterWrite_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<std::optional<QString>>("expected");
    QTest::addColumn<int>("lookups");

    QTest::newRow("delete") << QStringLiteral("delete") << std::optional<QString>() << 1;
    QTest::newRow("save") << QStringLiteral("save") << std::optional<QString>(QStringLiteral("vcp_new")) << 1;
    // clearAll leaves the value unread, so the next read asks again and finds the item gone.
    QTest::newRow("clearAll") << QStringLiteral("clearAll") << std::optional<QString>() << 2;
}

void KeychainCacheTest::lateReadLosesToLaterWrite()
{
    QFETCH(QString, write);
    QFETCH(std::optional<QString>, expected);
    QFETCH(int, lookups);
    m_fake->setItem(tokenAccount, "vcp_old");

    m_fake->hold(FakeBackend::Op::Lookup);
    QCoro::Task<std::optional<QString>> reading = m_keychain->getToken();
    QVERIFY(m_fake->waitUntilBlocked());
    QCoro::Task<> writing = [](KeychainManager& keychain, QString what) -> QCoro::Task<> {
        if (what == QLatin1String("delete")) {
            co_await keychain.deleteToken();
        } else if (what == QLatin1String("save")) {
            QString token = QStringLiteral("vcp_new");
            co_await keychain.saveToken(std::move(token));
        } else {
            co_await keychain.clearAll();
        }
    }(*m_keychain, write);
    m_fake->release();
    QVERIFY(finish(reading));
    QVERIFY(finish(writing));

    // The read found the old item, but that answer is older than the write and must not stick.
    QCOMPARE_NE(QCoro::waitFor(reading), std::optional<QString>(QStringLiteral("vcp_old")));
    QCOMPARE(QCoro::waitFor(m_keychain->getToken()), expected);
    QCOMPARE(m_fake->lookups(), lookups);
}

void KeychainCacheTest::lateSaveLosesToLaterDelete()
{
    m_fake->hold(FakeBackend::Op::Add);
    QCoro::Task<bool> saving = m_keychain->saveToken(QStringLiteral("vcp_new"));
    QVERIFY(m_fake->waitUntilBlocked());
    QCoro::Task<> deleting = m_keychain->deleteToken();
    m_fake->release();
    QVERIFY(finish(saving));
    QVERIFY(finish(deleting));

    QVERIFY(QCoro::waitFor(saving));
    QCOMPARE(m_keychain->cachedToken(), std::nullopt);
    QCOMPARE(QCoro::waitFor(m_keychain->getToken()), std::nullopt);
    QCOMPARE(m_fake->item(tokenAccount), std::nullopt);
    QCOMPARE(m_fake->lookups(), 0);
}

void KeychainCacheTest::tokenAndTeamIdAreSeparate()
{
    QVERIFY(QCoro::waitFor(m_keychain->saveToken(QStringLiteral("vcp_token"))));
    QVERIFY(QCoro::waitFor(m_keychain->saveTeamId(QStringLiteral("team_abc"))));
    QCOMPARE(m_fake->item(tokenAccount), QByteArray("vcp_token"));
    QCOMPARE(m_fake->item(teamAccount), QByteArray("team_abc"));

    QCoro::waitFor(m_keychain->deleteTeamId());
    QCOMPARE(m_keychain->cachedToken(), QStringLiteral("vcp_token"));
    QCOMPARE(m_keychain->cachedTeamId(), std::nullopt);
    QCOMPARE(m_fake->item(tokenAccount), QByteArray("vcp_token"));
    QCOMPARE(m_fake->item(teamAccount), std::nullopt);

    QCoro::waitFor(m_keychain->deleteToken());
    m_fake->setItem(teamAccount, "team_elsewhere");
    QCOMPARE(QCoro::waitFor(m_keychain->getTeamId()), std::nullopt);
    QCOMPARE(m_fake->lookups(), 0);
}

void KeychainCacheTest::eventLoopRunsWhileStoreBlocks()
{
    m_fake->setItem(tokenAccount, "vcp_slow");
    m_fake->hold(FakeBackend::Op::Lookup);
    QCoro::Task<std::optional<QString>> reading = m_keychain->getToken();
    QVERIFY(m_fake->waitUntilBlocked());

    bool fired = false;
    QTimer::singleShot(10, [&fired] { fired = true; });
    QTRY_VERIFY_WITH_TIMEOUT(fired, 2000);
    QVERIFY(!reading.isReady());

    m_fake->release();
    QVERIFY(finish(reading));
    QCOMPARE(QCoro::waitFor(reading), QStringLiteral("vcp_slow"));
}

QTEST_GUILESS_MAIN(KeychainCacheTest)
#include "tst_keychain_cache.moc"
