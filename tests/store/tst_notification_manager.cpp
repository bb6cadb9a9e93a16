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

    void actionsFollowTheCapability_data();
    void actionsFollowTheCapability();
    void actionsLeadToTheDeployment_data();
    void actionsLeadToTheDeployment();
    void actionsOnlyFromTheServerThatPosted();
    void activationTokenGoesWithTheClick();

    void serverThatComesLaterIsAsked();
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
    // Outside text is shown on one line of at most 200 characters, without bidirectional controls.
    QTest::newRow("long line") << std::optional(QString(10'000, u'x')) << QString(199, u'x') + u"\u2026"_s;
    QTest::newRow("override") << std::optional(u"Add \u202Egnp.exe\nmore"_s) << u"Add gnp.exe"_s;
    QTest::newRow("tab is no break") << std::optional(u"Fix\tthe header\nTidy"_s) << u"Fix the header"_s;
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

using Target = NotificationManager::Target;
Q_DECLARE_METATYPE(std::optional<NotificationManager::Target>)

void NotificationManagerTest::actionsFollowTheCapability_data()
{
    QTest::addColumn<bool>("capability");
    QTest::addColumn<DeploymentState>("state");
    QTest::addColumn<std::optional<QString>>("url");
    QTest::addColumn<std::optional<Target>>("target");
    QTest::addColumn<QStringList>("actions");

    const std::optional<QString> url = u"my-app-abc.vercel.app"_s;
    const Target inspected{u"dpl_1"_s, u"https://vercel.com/acme/my-app/abc"_s};
    QTest::newRow("failed") << true << DeploymentState::Error << url << std::optional(inspected)
                            << QStringList{u"default"_s, u"Show Build Log"_s, u"inspect"_s, u"Open in Browser"_s};
    QTest::newRow("ready") << true << DeploymentState::Ready << url << std::optional(inspected)
                           << QStringList{u"default"_s, u"Show Deployment"_s, u"visit"_s, u"Visit"_s};
    QTest::newRow("failed, inspector over http") << true << DeploymentState::Error << url
                                                 << std::optional(Target{u"dpl_1"_s, u"http://vercel.com/x"_s})
                                                 << QStringList{u"default"_s, u"Show Build Log"_s};
    QTest::newRow("failed, inspector of another scheme")
        << true << DeploymentState::Error << url << std::optional(Target{u"dpl_1"_s, u"file:///etc/passwd"_s})
        << QStringList{u"default"_s, u"Show Build Log"_s};
    QTest::newRow("failed, no inspector") << true << DeploymentState::Error << url
                                          << std::optional(Target{u"dpl_1"_s, std::nullopt})
                                          << QStringList{u"default"_s, u"Show Build Log"_s};
    QTest::newRow("ready, no address") << true << DeploymentState::Ready << std::optional<QString>()
                                       << std::optional(inspected)
                                       << QStringList{u"default"_s, u"Show Deployment"_s};
    QTest::newRow("without the capability") << false << DeploymentState::Error << url << std::optional(inspected)
                                            << QStringList{};
    QTest::newRow("without the capability, ready") << false << DeploymentState::Ready << url
                                                   << std::optional(inspected) << QStringList{};
    QTest::newRow("no deployment to lead to") << true << DeploymentState::Error << url << std::optional<Target>()
                                              << QStringList{};
}

void NotificationManagerTest::actionsFollowTheCapability()
{
    QFETCH(bool, capability);
    QFETCH(DeploymentState, state);
    QFETCH(std::optional<QString>, url);
    QFETCH(std::optional<Target>, target);
    QFETCH(QStringList, actions);

    enableAll();
    m_recorder->setCapabilities(capability ? QStringList{u"body"_s, u"actions"_s} : QStringList{u"body"_s});
    const auto manager = authorizedManager();
    QCOMPARE(manager->hasActions(), capability);
    manager->notify(u"my-app"_s, state, u"Change things"_s, url, target);
    QTRY_COMPARE(m_recorder->notifications().size(), 1);
    const NotificationRecorder::Notification& posted = m_recorder->notifications().first();
    QCOMPARE(posted.signature, u"susssasa{sv}i"_s);
    QCOMPARE(posted.actions, actions);
}

void NotificationManagerTest::actionsLeadToTheDeployment_data()
{
    QTest::addColumn<DeploymentState>("state");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("activates");
    QTest::addColumn<bool>("revealLog");
    QTest::addColumn<QString>("opened");

    QTest::newRow("failed, clicked") << DeploymentState::Error << u"default"_s << true << true << QString();
    QTest::newRow("failed, open in browser") << DeploymentState::Error << u"inspect"_s << false << false
                                             << u"https://vercel.com/acme/my-app/abc"_s;
    QTest::newRow("failed, a key it never offered") << DeploymentState::Error << u"visit"_s << false << false
                                                    << QString();
    QTest::newRow("ready, clicked") << DeploymentState::Ready << u"default"_s << true << false << QString();
    QTest::newRow("ready, visit") << DeploymentState::Ready << u"visit"_s << false << false
                                  << u"https://my-app-abc.vercel.app"_s;
    QTest::newRow("ready, a key it never offered") << DeploymentState::Ready << u"inspect"_s << false << false
                                                   << QString();
}

void NotificationManagerTest::actionsLeadToTheDeployment()
{
    QFETCH(DeploymentState, state);
    QFETCH(QString, key);
    QFETCH(bool, activates);
    QFETCH(bool, revealLog);
    QFETCH(QString, opened);

    enableAll();
    const auto manager = authorizedManager();
    QVERIFY(manager->hasActions());
    QSignalSpy activated(manager.get(), &NotificationManager::deploymentActivated);
    QSignalSpy addresses(manager.get(), &NotificationManager::openAddressRequested);
    manager->notify(u"my-app"_s, state, std::nullopt, u"my-app-abc.vercel.app"_s,
                    Target{u"dpl_1"_s, u"https://vercel.com/acme/my-app/abc"_s});
    QTRY_COMPARE(m_recorder->notifications().size(), 1);
    QTRY_COMPARE(manager->trackedCount(), 1);

    m_recorder->invokeAction(m_recorder->notifications().first().id, key);
    // A second, well-known click after it: once it arrived, the first one was handled too.
    m_recorder->invokeAction(m_recorder->notifications().first().id, u"default"_s);
    QTRY_COMPARE(activated.size(), activates ? 2 : 1);
    if (activates) {
        QCOMPARE(activated.first().at(0).toString(), u"dpl_1"_s);
        QCOMPARE(activated.first().at(1).toBool(), revealLog);
    }
    QCOMPARE(addresses.size(), opened.isEmpty() ? 0 : 1);
    if (!opened.isEmpty())
        QCOMPARE(addresses.first().at(0).toUrl(), QUrl(opened));

    // Once the server says the notification is gone, its id leads nowhere.
    m_recorder->closeNotification(m_recorder->notifications().first().id);
    QTRY_COMPARE(manager->trackedCount(), 0);
    activated.clear();
    m_recorder->invokeAction(m_recorder->notifications().first().id, u"default"_s);
    roundTrip();
    QCoreApplication::processEvents();
    QCOMPARE(activated.size(), 0);
}

void NotificationManagerTest::actionsOnlyFromTheServerThatPosted()
{
    enableAll();
    const auto manager = authorizedManager();
    QSignalSpy activated(manager.get(), &NotificationManager::deploymentActivated);
    QSignalSpy addresses(manager.get(), &NotificationManager::openAddressRequested);
    manager->notify(u"my-app"_s, DeploymentState::Error, std::nullopt, u"my-app-abc.vercel.app"_s,
                    Target{u"dpl_1"_s, u"https://vercel.com/acme/my-app/abc"_s});
    QTRY_COMPARE(manager->trackedCount(), 1);
    const quint32 id = m_recorder->notifications().first().id;

    // Any program on the bus can emit the signal under the server's path and interface.
    const QString name = u"quorvane-spoofer"_s;
    {
        QDBusConnection spoofer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        QVERIFY(spoofer.isConnected());
        for (const QString& key : {u"default"_s, u"inspect"_s}) {
            QDBusMessage signal = QDBusMessage::createSignal(QString(NotificationRecorder::path),
                                                             u"org.freedesktop.Notifications"_s,
                                                             u"ActionInvoked"_s);
            signal << id << key;
            QVERIFY(spoofer.send(signal));
        }
        // The server closing: also not believed from a stranger.
        QDBusMessage closed = QDBusMessage::createSignal(QString(NotificationRecorder::path),
                                                         u"org.freedesktop.Notifications"_s,
                                                         u"NotificationClosed"_s);
        closed << id << quint32(2);
        QVERIFY(spoofer.send(closed));
        // A call through the spoofer's own connection returns after its signals went out.
        QDBusMessage ping = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                           u"org.freedesktop.DBus"_s, u"GetId"_s);
        QCOMPARE(spoofer.call(ping).type(), QDBusMessage::ReplyMessage);
    }
    QDBusConnection::disconnectFromBus(name);
    // The server's own click, sent after the stranger's: when it has arrived, so have those.
    m_recorder->invokeAction(id, u"default"_s);
    QTRY_COMPARE(activated.size(), 1);
    QCOMPARE(addresses.size(), 0);
    QCOMPARE(manager->trackedCount(), 1);
}

void NotificationManagerTest::activationTokenGoesWithTheClick()
{
    enableAll();
    const auto manager = authorizedManager();
    QStringList heard;
    connect(manager.get(), &NotificationManager::activationTokenReceived, this,
            [&heard](const QString& token) { heard << u"token "_s + token; });
    connect(manager.get(), &NotificationManager::deploymentActivated, this,
            [&heard](const QString& uid, bool) { heard << u"open "_s + uid; });
    manager->notify(u"my-app"_s, DeploymentState::Ready, std::nullopt, u"my-app-abc.vercel.app"_s,
                    Target{u"dpl_1"_s, std::nullopt});
    QTRY_COMPARE(manager->trackedCount(), 1);
    const quint32 id = m_recorder->notifications().first().id;

    // A stranger's token, one for another notification and one too long to be a token are not taken.
    const QString name = u"quorvane-token-spoofer"_s;
    {
        QDBusConnection spoofer = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        QDBusMessage signal = QDBusMessage::createSignal(QString(NotificationRecorder::path),
                                                         u"org.freedesktop.Notifications"_s, u"ActivationToken"_s);
        signal << id << u"stranger"_s;
        QVERIFY(spoofer.send(signal));
        QDBusMessage ping = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                           u"org.freedesktop.DBus"_s, u"GetId"_s);
        QCOMPARE(spoofer.call(ping).type(), QDBusMessage::ReplyMessage);
    }
    QDBusConnection::disconnectFromBus(name);
    m_recorder->sendActivationToken(id + 1, u"other"_s);
    m_recorder->sendActivationToken(id, QString(2000, u'x'));
    m_recorder->invokeAction(id, u"default"_s);
    QTRY_COMPARE(heard, QStringList{u"open dpl_1"_s});

    // The server's own, before its click: handed on first, and used once.
    m_recorder->sendActivationToken(id, u"gnome-shell/Quorvane/1234-0-host_TIME42"_s);
    m_recorder->invokeAction(id, u"default"_s);
    QTRY_COMPARE(heard.size(), 3);
    QCOMPARE(heard.mid(1), (QStringList{u"token gnome-shell/Quorvane/1234-0-host_TIME42"_s, u"open dpl_1"_s}));
    m_recorder->invokeAction(id, u"default"_s);
    QTRY_COMPARE(heard.size(), 4);
    QCOMPARE(heard.last(), u"open dpl_1"_s);
}

void NotificationManagerTest::serverThatComesLaterIsAsked()
{
    m_recorder->stop();
    enableAll();
    NotificationManager manager(*m_settings, QDBusConnection::sessionBus());
    QSignalSpy changed(&manager, &NotificationManager::isAuthorizedChanged);
    run(manager.checkAuthorization());
    QVERIFY(!manager.isAuthorized());

    // Nothing is kept for a server that is not there yet.
    manager.notify(u"my-app"_s, DeploymentState::Error, u"Not shown"_s, std::nullopt);
    // One that turns up is asked without anyone requesting it, and used from its answer on.
    QVERIFY(m_recorder->start());
    QTRY_VERIFY(manager.isAuthorized());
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
