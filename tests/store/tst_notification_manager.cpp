#include "storage/MessageCenter.h"
#include "storage/SettingsManager.h"
#include "store/NotificationManager.h"
#include "support/Coro.h"
#include "support/NotificationRecorder.h"

#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>

using namespace Qt::Literals::StringLiterals;
using quorvane::DeploymentState;
using quorvane::MessageCenter;
using quorvane::NotificationManager;
using quorvane::SettingsManager;
using quorvane::testing::NotificationRecorder;
using quorvane::testing::run;

Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(quorvane::DeploymentState)

namespace {

const QString sentinelBody = u"sentinel"_s;

} // namespace

class NotificationManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void bodyText_data();
    void bodyText();

    void creationAsksTheServer();
    void postsThroughTheServer_data();
    void postsThroughTheServer();
    void preferencesAtPostingTime_data();
    void preferencesAtPostingTime();
    void eachDeploymentGetsItsOwnNotification();
    void bodyMarkupIsEscaped_data();
    void bodyMarkupIsEscaped();

    void noServerUntilRequested();
    void serverGoneOnRequest();
    void newestCheckWins();
    void destroyedWhileCheckPending();
    void noBus();

private:
    std::unique_ptr<NotificationManager> authorizedManager();
    void enableAll();
    // A notification that the preferences let through; whatever was suppressed before it would
    // have arrived before it.
    void postSentinel(NotificationManager& manager);
    // Waits for an answer from the recorder's own connection. Answers from one connection arrive
    // in the order they were sent, so every earlier answer of the recorder has been handled too.
    void roundTrip();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MessageCenter> m_messages;
    std::unique_ptr<SettingsManager> m_settings;
    std::unique_ptr<NotificationRecorder> m_recorder;
};

void NotificationManagerTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_messages = std::make_unique<MessageCenter>();
    m_settings = std::make_unique<SettingsManager>(
        std::make_unique<QSettings>(m_dir->filePath(u"Quorvane.conf"_s), QSettings::IniFormat), *m_messages);
    m_recorder = std::make_unique<NotificationRecorder>();
    QVERIFY(m_recorder->start());
}

void NotificationManagerTest::cleanup()
{
    m_recorder.reset();
    m_settings.reset();
    m_messages.reset();
    m_dir.reset();
}

std::unique_ptr<NotificationManager> NotificationManagerTest::authorizedManager()
{
    auto manager = std::make_unique<NotificationManager>(*m_settings, QDBusConnection::sessionBus());
    run(manager->checkAuthorization());
    return manager;
}

void NotificationManagerTest::enableAll()
{
    m_settings->setNotificationsEnabled(true);
    m_settings->setNotifyOnSuccess(true);
    m_settings->setNotifyOnFailure(true);
}

void NotificationManagerTest::postSentinel(NotificationManager& manager)
{
    enableAll();
    manager.notify(u"sentinel-app"_s, DeploymentState::Ready, sentinelBody, std::nullopt);
}

void NotificationManagerTest::roundTrip()
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(m_recorder->uniqueName(), NotificationRecorder::path,
                                       u"org.freedesktop.Notifications"_s, u"GetServerInformation"_s);
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call));
    QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
    QVERIFY(finished.wait());
    QVERIFY(!watcher.isError());
}

void NotificationManagerTest::bodyText_data()
{
    QTest::addColumn<std::optional<QString>>("message");
    QTest::addColumn<QString>("body");

    QTest::newRow("two lines") << std::optional(u"Fix the header\nTidy the footer"_s) << u"Fix the header"_s;
    QTest::newRow("one line") << std::optional(u"Fix the header"_s) << u"Fix the header"_s;
    QTest::newRow("CR LF") << std::optional(u"Fix the header\r\nTidy"_s) << u"Fix the header"_s;
    QTest::newRow("leading LF") << std::optional(u"\n\nFix the header\nTidy"_s) << u"Fix the header"_s;
    QTest::newRow("leading CR LF") << std::optional(u"\r\n\r\nFix the header"_s) << u"Fix the header"_s;
    QTest::newRow("leading CR") << std::optional(u"\r\rFix the header\rTidy"_s) << u"Fix the header"_s;
    // Every other break character, leading and ending the line.
    for (const char16_t separator : {u'\x0B', u'\x0C', u'\x85', u'\x2028', u'\x2029'}) {
        const QString sep(QChar{separator});
        QTest::addRow("U+%04X", unsigned(separator))
            << std::optional(sep + sep + u"Fix the header"_s + sep + u"Tidy"_s) << u"Fix the header"_s;
    }
    QTest::newRow("only breaks") << std::optional(u"\n\r\n\r\x2028\x0B"_s) << u"my-app"_s;
    QTest::newRow("empty message") << std::optional(QString()) << u"my-app"_s;
    QTest::newRow("no message") << std::optional<QString>() << u"my-app"_s;
    // Only empty pieces are dropped: other white space is text.
    QTest::newRow("line of spaces") << std::optional(u"   \nFix the header"_s) << u"   "_s;
    QTest::newRow("tab is no break") << std::optional(u"Fix\tthe header\nTidy"_s) << u"Fix\tthe header"_s;
}

void NotificationManagerTest::bodyText()
{
    QFETCH(std::optional<QString>, message);
    QFETCH(QString, body);

    QCOMPARE(NotificationManager::bodyText(u"my-app"_s, message), body);
}

void NotificationManagerTest::creationAsksTheServer()
{
    NotificationManager manager(*m_settings, QDBusConnection::sessionBus());
    QVERIFY(!manager.isAuthorized());
    QTRY_VERIFY(manager.isAuthorized());
}

void NotificationManagerTest::postsThroughTheServer_data()
{
    QTest::addColumn<DeploymentState>("state");
    QTest::addColumn<std::optional<QString>>("message");
    QTest::addColumn<std::optional<QString>>("url");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("urgency");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QString>("body");

    const std::optional<QString> url = u"my-app-abc123.vercel.app"_s;
    QTest::newRow("ready, two lines")
        << DeploymentState::Ready << std::optional(u"Fix the header\nTidy"_s) << url << u"Deployment Ready"_s
        << 1 << u"message-new-instant"_s << u"Fix the header"_s;
    QTest::newRow("failed after empty lines")
        << DeploymentState::Error << std::optional(u"\n\nBreak the build\nTidy"_s) << url
        << u"Deployment Failed"_s << 2 << u"dialog-warning"_s << u"Break the build"_s;
    QTest::newRow("ready, no message")
        << DeploymentState::Ready << std::optional<QString>() << url << u"Deployment Ready"_s << 1
        << u"message-new-instant"_s << u"my-app"_s;
    QTest::newRow("failed, no url") << DeploymentState::Error << std::optional(u"Break the build"_s)
                                    << std::optional<QString>() << u"Deployment Failed"_s << 2
                                    << u"dialog-warning"_s << u"Break the build"_s;
}

void NotificationManagerTest::postsThroughTheServer()
{
    QFETCH(DeploymentState, state);
    QFETCH(std::optional<QString>, message);
    QFETCH(std::optional<QString>, url);
    QFETCH(QString, title);
    QFETCH(int, urgency);
    QFETCH(QString, sound);
    QFETCH(QString, body);

    enableAll();
    const auto manager = authorizedManager();
    QVERIFY(manager->isAuthorized());
    manager->notify(u"my-app"_s, state, message, url);

    QTRY_COMPARE(m_recorder->notifications().size(), 1);
    const NotificationRecorder::Notification& posted = m_recorder->notifications().first();
    QCOMPARE(posted.signature, u"susssasa{sv}i"_s);
    QCOMPARE(posted.appName, u"Quorvane"_s);
    QCOMPARE(posted.replacesId, 0u);
    QCOMPARE(posted.summary, title);
    QCOMPARE(posted.body, body);
    QVERIFY(posted.actions.isEmpty());
    QCOMPARE(posted.expireTimeout, -1);

    QStringList hintNames{u"urgency"_s, u"sound-name"_s, u"desktop-entry"_s};
    if (url) {
        hintNames.append(u"url"_s);
    }
    QStringList postedHints = posted.hints.keys();
    postedHints.sort();
    hintNames.sort();
    QCOMPARE(postedHints, hintNames);
    QCOMPARE(posted.hintSignatures.value(u"urgency"_s), u"y"_s);
    QCOMPARE(int(posted.hints.value(u"urgency"_s).value<uchar>()), urgency);
    QCOMPARE(posted.hints.value(u"sound-name"_s).toString(), sound);
    QCOMPARE(posted.hints.value(u"desktop-entry"_s).toString(), u"com.quorvane.app"_s);
    if (url) {
        QCOMPARE(posted.hintSignatures.value(u"url"_s), u"s"_s);
        QCOMPARE(posted.hints.value(u"url"_s).toString(), *url);
    }
}

void NotificationManagerTest::preferencesAtPostingTime_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("onSuccess");
    QTest::addColumn<bool>("onFailure");
    QTest::addColumn<DeploymentState>("state");
    QTest::addColumn<bool>("posted");

    QTest::newRow("ready") << true << true << false << DeploymentState::Ready << true;
    QTest::newRow("ready, success off") << true << false << true << DeploymentState::Ready << false;
    QTest::newRow("failed") << true << false << true << DeploymentState::Error << true;
    QTest::newRow("failed, failure off") << true << true << false << DeploymentState::Error << false;
    QTest::newRow("ready, all off") << false << true << true << DeploymentState::Ready << false;
    QTest::newRow("failed, all off") << false << true << true << DeploymentState::Error << false;
    QTest::newRow("canceled") << true << true << true << DeploymentState::Canceled << false;
    QTest::newRow("building") << true << true << true << DeploymentState::Building << false;
    QTest::newRow("queued") << true << true << true << DeploymentState::Queued << false;
    QTest::newRow("initializing") << true << true << true << DeploymentState::Initializing << false;
    QTest::newRow("blocked") << true << true << true << DeploymentState::Blocked << false;
}

void NotificationManagerTest::preferencesAtPostingTime()
{
    QFETCH(bool, enabled);
    QFETCH(bool, onSuccess);
    QFETCH(bool, onFailure);
    QFETCH(DeploymentState, state);
    QFETCH(bool, posted);

    // The manager exists before the preferences change: it must read them when it posts.
    enableAll();
    const auto manager = authorizedManager();
    m_settings->setNotificationsEnabled(enabled);
    m_settings->setNotifyOnSuccess(onSuccess);
    m_settings->setNotifyOnFailure(onFailure);
    manager->notify(u"my-app"_s, state, u"Change things"_s, std::nullopt);
    postSentinel(*manager);

    const int expected = posted ? 2 : 1;
    QTRY_COMPARE(m_recorder->notifications().size(), expected);
    QCOMPARE(m_recorder->notifications().last().body, sentinelBody);
    if (posted) {
        QCOMPARE(m_recorder->notifications().first().summary,
                 state == DeploymentState::Ready ? u"Deployment Ready"_s : u"Deployment Failed"_s);
    }
}

void NotificationManagerTest::eachDeploymentGetsItsOwnNotification()
{
    enableAll();
    const auto manager = authorizedManager();
    manager->notify(u"first-app"_s, DeploymentState::Ready, std::nullopt, u"first-app-1.vercel.app"_s);
    manager->notify(u"second-app"_s, DeploymentState::Ready, std::nullopt, u"second-app-2.vercel.app"_s);

    QTRY_COMPARE(m_recorder->notifications().size(), 2);
    const auto& first = m_recorder->notifications().at(0);
    const auto& second = m_recorder->notifications().at(1);
    QCOMPARE(first.body, u"first-app"_s);
    QCOMPARE(second.body, u"second-app"_s);
    QCOMPARE(first.replacesId, 0u);
    QCOMPARE(second.replacesId, 0u);
    QVERIFY(first.id != second.id);
}

void NotificationManagerTest::bodyMarkupIsEscaped_data()
{
    QTest::addColumn<bool>("markup");
    QTest::addColumn<std::optional<QString>>("message");
    QTest::addColumn<QString>("body");

    const QString message = u"Fix <b>this</b> & <a href=\"https://example.com\">that</a>"_s;
    QTest::newRow("markup server") << true << std::optional(message)
                                   << u"Fix &lt;b&gt;this&lt;/b&gt; &amp; "
                                      u"&lt;a href=&quot;https://example.com&quot;&gt;that&lt;/a&gt;"_s;
    QTest::newRow("plain server") << false << std::optional(message) << message;
    QTest::newRow("markup server, name") << true << std::optional<QString>() << u"my&lt;app&gt;"_s;
    QTest::newRow("plain server, name") << false << std::optional<QString>() << u"my<app>"_s;
}

void NotificationManagerTest::bodyMarkupIsEscaped()
{
    QFETCH(bool, markup);
    QFETCH(std::optional<QString>, message);
    QFETCH(QString, body);

    QStringList capabilities{u"body"_s, u"actions"_s};
    if (markup) {
        capabilities.append(u"body-markup"_s);
    }
    m_recorder->setCapabilities(capabilities);
    enableAll();
    const auto manager = authorizedManager();
    manager->notify(u"my<app>"_s, DeploymentState::Error, message, std::nullopt);

    QTRY_COMPARE(m_recorder->notifications().size(), 1);
    QCOMPARE(m_recorder->notifications().first().body, body);
}

void NotificationManagerTest::noServerUntilRequested()
{
    m_recorder->stop();
    enableAll();
    NotificationManager manager(*m_settings, QDBusConnection::sessionBus());
    QSignalSpy changed(&manager, &NotificationManager::isAuthorizedChanged);
    run(manager.checkAuthorization());
    QVERIFY(!manager.isAuthorized());

    // A server that turned up since is not used before it has been asked.
    QVERIFY(m_recorder->start());
    manager.notify(u"my-app"_s, DeploymentState::Error, u"Not shown"_s, std::nullopt);
    run(manager.requestAuthorization());
    QVERIFY(manager.isAuthorized());
    // Every check assigns, and signals, whatever it found.
    QCOMPARE(changed.size(), 2);

    postSentinel(manager);
    QTRY_COMPARE(m_recorder->notifications().size(), 1);
    QCOMPARE(m_recorder->notifications().first().body, sentinelBody);
}

void NotificationManagerTest::serverGoneOnRequest()
{
    const auto manager = authorizedManager();
    QVERIFY(manager->isAuthorized());

    m_recorder->stop();
    run(manager->requestAuthorization());
    QVERIFY(!manager->isAuthorized());
}

void NotificationManagerTest::newestCheckWins()
{
    // The check at creation is still waiting for the server when a request finds it gone; the
    // late answer is older news and must not undo what the request found.
    m_recorder->holdCapabilities(true);
    NotificationManager manager(*m_settings, QDBusConnection::sessionBus());
    QTRY_COMPARE(m_recorder->heldCalls(), 1);
    m_recorder->stop();
    run(manager.requestAuthorization());
    QVERIFY(!manager.isAuthorized());

    m_recorder->release();
    roundTrip();
    QVERIFY(!manager.isAuthorized());
}

void NotificationManagerTest::destroyedWhileCheckPending()
{
    // The answer arrives for a manager that is gone; the sanitizer build sees any touch of it.
    m_recorder->holdCapabilities(true);
    auto manager = std::make_unique<NotificationManager>(*m_settings, QDBusConnection::sessionBus());
    QTRY_COMPARE(m_recorder->heldCalls(), 1);
    manager.reset();

    m_recorder->release();
    roundTrip();
}

void NotificationManagerTest::noBus()
{
    enableAll();
    NotificationManager manager(*m_settings, std::nullopt);
    QSignalSpy changed(&manager, &NotificationManager::isAuthorizedChanged);
    run(manager.checkAuthorization());
    QVERIFY(!manager.isAuthorized());
    run(manager.requestAuthorization());
    QVERIFY(!manager.isAuthorized());
    manager.notify(u"my-app"_s, DeploymentState::Ready, u"Not shown"_s, std::nullopt);
    manager.notify(u"my-app"_s, DeploymentState::Error, u"Not shown"_s, std::nullopt);
    // The check assigned false; a request without a bus does nothing at all.
    QCOMPARE(changed.size(), 1);

    const auto onTheBus = authorizedManager();
    postSentinel(*onTheBus);
    QTRY_COMPARE(m_recorder->notifications().size(), 1);
    QCOMPARE(m_recorder->notifications().first().body, sentinelBody);
}

QTEST_GUILESS_MAIN(NotificationManagerTest)
#include "tst_notification_manager.moc"
