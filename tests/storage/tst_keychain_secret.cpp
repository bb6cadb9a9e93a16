#include "storage/KeychainManager.h"
#include "storage/LibsecretBackend.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

using quorvane::KeychainManager;
using quorvane::LibsecretBackend;
using quorvane::SecretLookup;

namespace {

const QString tokenAccount = KeychainManager::tokenKey;
const QString teamAccount = KeychainManager::teamIdKey;

struct ToolResult
{
    int exitCode = -1;
    QByteArray out;
};

// secret-tool is a second, independent Secret Service client. Secrets go to it on stdin only.
ToolResult secretTool(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"), arguments);
    if (!tool.waitForStarted(3000)) {
        return {};
    }
    tool.write(input);
    tool.closeWriteChannel();
    if (!tool.waitForFinished(5000)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1, tool.readAllStandardOutput()};
}

QStringList attributesOf(const QString& account)
{
    return {QStringLiteral("service"), KeychainManager::service, QStringLiteral("account"), account};
}

ToolResult lookupWithTool(const QString& account)
{
    return secretTool(QStringList{QStringLiteral("lookup")} + attributesOf(account));
}

// Each item that secret-tool finds starts with a line "[/path]".
int countItems(const QString& account)
{
    const ToolResult found =
        secretTool(QStringList{QStringLiteral("search"), QStringLiteral("--all")} + attributesOf(account));
    int items = 0;
    for (const QByteArray& line : found.out.split('\n')) {
        if (line.startsWith('[')) {
            ++items;
        }
    }
    return items;
}

std::unique_ptr<KeychainManager> freshKeychain()
{
    return std::make_unique<KeychainManager>(std::make_unique<LibsecretBackend>());
}

bool withoutSecretService()
{
    return qEnvironmentVariable("QUORVANE_NO_KEYRING") == QLatin1String("1");
}

} // namespace

class KeychainSecretTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void savedTokenIsSeenByOtherClients_data();
    void savedTokenIsSeenByOtherClients();
    void readsItemWrittenByAnotherClient();
    void saveReplacesTheItem();
    void deleteRemovesTheItem();
    void missingItem();
    void teamIdHasItsOwnItem();
    void lockedKeyringReadsAsNone(); // locks the keyring for good, so it runs last
    void noSecretService();
};

void KeychainSecretTest::init()
{
    const bool noServiceCase = QByteArray(QTest::currentTestFunction()) == "noSecretService";
    if (noServiceCase && !withoutSecretService()) {
        QSKIP("needs a session without a Secret Service (tst_keychain_secret_no_service runs it)");
    }
    // A keyring case without the keyring would pass having tested nothing.
    if (!noServiceCase && withoutSecretService()) {
        QFAIL("needs the Secret Service that run-in-session.sh starts, but QUORVANE_NO_KEYRING=1 left it out");
    }
}

void KeychainSecretTest::cleanup()
{
    if (withoutSecretService()) {
        return;
    }
    for (const QString& account : {tokenAccount, teamAccount}) {
        secretTool(QStringList{QStringLiteral("clear")} + attributesOf(account));
    }
}

void KeychainSecretTest::savedTokenIsSeenByOtherClients_data()
{
    QTest::addColumn<QString>("token");

    QTest::newRow("ascii") << QStringLiteral("vcp_5bQm2kT9xZ");
    QTest::newRow("non-ascii") << QStringLiteral("t\u00f8ken \U0001F511");
    QTest::newRow("empty") << QString();
}

void KeychainSecretTest::savedTokenIsSeenByOtherClients()
{
    QFETCH(QString, token);
    QVERIFY(QCoro::waitFor(freshKeychain()->saveToken(token)));

    const ToolResult looked = lookupWithTool(tokenAccount);
    QCOMPARE(looked.exitCode, 0);
    QCOMPARE(looked.out, token.toUtf8());

    const std::optional<QString> read = QCoro::waitFor(freshKeychain()->getToken());
    QVERIFY(read.has_value());
    QCOMPARE(*read, token);
}

void KeychainSecretTest::readsItemWrittenByAnotherClient()
{
    const ToolResult stored = secretTool(
        QStringList{QStringLiteral("store"), QStringLiteral("--label=written elsewhere")} +
            attributesOf(tokenAccount) +
            QStringList{QStringLiteral("xdg:schema"), QStringLiteral("org.freedesktop.Secret.Generic")},
        "vcp_from_elsewhere");
    QCOMPARE(stored.exitCode, 0);

    QCOMPARE(QCoro::waitFor(freshKeychain()->getToken()), QStringLiteral("vcp_from_elsewhere"));
}

void KeychainSecretTest::saveReplacesTheItem()
{
    QVERIFY(QCoro::waitFor(freshKeychain()->saveToken(QStringLiteral("vcp_first"))));
    QVERIFY(QCoro::waitFor(freshKeychain()->saveToken(QStringLiteral("vcp_second"))));

    QCOMPARE(countItems(tokenAccount), 1);
    QCOMPARE(lookupWithTool(tokenAccount).out, QByteArray("vcp_second"));
    QCOMPARE(QCoro::waitFor(freshKeychain()->getToken()), QStringLiteral("vcp_second"));
}

void KeychainSecretTest::deleteRemovesTheItem()
{
    auto keychain = freshKeychain();
    QVERIFY(QCoro::waitFor(keychain->saveToken(QStringLiteral("vcp_doomed"))));
    QCoro::waitFor(keychain->deleteToken());

    QCOMPARE(countItems(tokenAccount), 0);
    QCOMPARE(QCoro::waitFor(freshKeychain()->getToken()), std::nullopt);
}

void KeychainSecretTest::missingItem()
{
    // A missing item is a clean answer from the store, not a failure.
    LibsecretBackend backend;
    QCOMPARE(backend.lookup(tokenAccount).status, SecretLookup::Status::NotFound);
    QVERIFY(backend.remove(tokenAccount));

    auto keychain = freshKeychain();
    QCOMPARE(QCoro::waitFor(keychain->getToken()), std::nullopt);
    QCoro::waitFor(keychain->deleteToken());
    QCOMPARE(QCoro::waitFor(freshKeychain()->getTeamId()), std::nullopt);
}

void KeychainSecretTest::teamIdHasItsOwnItem()
{
    auto keychain = freshKeychain();
    QVERIFY(QCoro::waitFor(keychain->saveToken(QStringLiteral("vcp_token"))));
    QVERIFY(QCoro::waitFor(keychain->saveTeamId(QStringLiteral("team_4Hq"))));
    QCOMPARE(lookupWithTool(teamAccount).out, QByteArray("team_4Hq"));
    QCOMPARE(lookupWithTool(tokenAccount).out, QByteArray("vcp_token"));

    QCoro::waitFor(keychain->deleteToken());
    QCOMPARE(countItems(tokenAccount), 0);
    QCOMPARE(QCoro::waitFor(freshKeychain()->getTeamId()), QStringLiteral("team_4Hq"));
}

void KeychainSecretTest::lockedKeyringReadsAsNone()
{
    QVERIFY(QCoro::waitFor(freshKeychain()->saveToken(QStringLiteral("vcp_locked_away"))));
    // Unlocking again would need a prompt, which this session cannot show.
    QProcess lock;
    lock.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--session"), QStringLiteral("--print-reply"),
                QStringLiteral("--dest=org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
                QStringLiteral("org.freedesktop.Secret.Service.Lock"),
                QStringLiteral("array:objpath:/org/freedesktop/secrets/collection/login")});
    QVERIFY(lock.waitForFinished(5000));
    QCOMPARE(lock.exitCode(), 0);

    QElapsedTimer elapsed;
    elapsed.start();
    auto keychain = freshKeychain();
    QCOMPARE(QCoro::waitFor(keychain->getToken()), std::nullopt);
    QVERIFY(!QCoro::waitFor(keychain->saveTeamId(QStringLiteral("team_x"))));
    // Held for this run only.
    QCOMPARE(keychain->cachedTeamId(), QStringLiteral("team_x"));
    QCOMPARE(QCoro::waitFor(freshKeychain()->getTeamId()), std::nullopt);
    QCOMPARE_LT(elapsed.elapsed(), 5000);
}

void KeychainSecretTest::noSecretService()
{
    QElapsedTimer elapsed;
    elapsed.start();

    LibsecretBackend backend;
    QCOMPARE(backend.lookup(tokenAccount).status, SecretLookup::Status::Failed);
    QVERIFY(!backend.add(tokenAccount, "vcp_nowhere"));
    QVERIFY(!backend.remove(tokenAccount));

    auto keychain = freshKeychain();
    QCOMPARE(QCoro::waitFor(keychain->getToken()), std::nullopt);
    QVERIFY(!QCoro::waitFor(keychain->saveToken(QStringLiteral("vcp_nowhere"))));
    QCOMPARE(keychain->cachedToken(), QStringLiteral("vcp_nowhere"));
    QCOMPARE(QCoro::waitFor(keychain->getTeamId()), std::nullopt);
    QVERIFY(!QCoro::waitFor(keychain->saveTeamId(QStringLiteral("team_nowhere"))));
    QCoro::waitFor(keychain->clearAll());
    QCOMPARE(QCoro::waitFor(keychain->getToken()), std::nullopt);
    QCOMPARE_LT(elapsed.elapsed(), 5000);
}

QTEST_GUILESS_MAIN(KeychainSecretTest)
#include "tst_keychain_secret.moc"
