#include "storage/MessageCenter.h"
#include "storage/SettingsManager.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace quorvane;

class TestPreferences : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    MessageCenter messages;

    [[nodiscard]] QString path() const { return dir->filePath(u"Quorvane.conf"_s); }

    [[nodiscard]] std::unique_ptr<SettingsManager> open()
    {
        return std::make_unique<SettingsManager>(std::make_unique<QSettings>(path(), QSettings::IniFormat),
                                                 messages);
    }

    // What another reader of the file sees right now.
    [[nodiscard]] QVariant onDisk(QLatin1StringView key) const
    {
        return QSettings(path(), QSettings::IniFormat).value(key);
    }

private Q_SLOTS:
    void init() { dir = std::make_unique<QTemporaryDir>(); }

    void firstStartWritesEveryKey()
    {
        auto settings = open();
        QCOMPARE(settings->notificationsEnabled(), true);
        QCOMPARE(settings->notifyOnSuccess(), false);
        QCOMPARE(settings->notifyOnFailure(), true);
        QCOMPARE(settings->dynamicMenuBarIcon(), true);
        QCOMPARE(settings->refreshInterval(), 10.0);

        QCOMPARE(onDisk(SettingsManager::notificationsEnabledKey).toBool(), true);
        QCOMPARE(onDisk(SettingsManager::notifyOnSuccessKey).toBool(), false);
        QVERIFY(onDisk(SettingsManager::notifyOnSuccessKey).isValid());
        QCOMPARE(onDisk(SettingsManager::notifyOnFailureKey).toBool(), true);
        QCOMPARE(onDisk(SettingsManager::dynamicMenuBarIconKey).toBool(), true);
        QCOMPARE(onDisk(SettingsManager::refreshIntervalKey).toDouble(), 10.0);
        QCOMPARE(settings->trayIconColor(), TrayIconColor::Auto);
        QCOMPARE(onDisk(SettingsManager::trayIconColorKey).toString(), u"auto"_s);
    }

    void storedValuesAreKept_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("published");

        QTest::newRow("success on") << u"notifyOnSuccess"_s << QVariant(true) << QVariant(true);
        QTest::newRow("notifications off") << u"notificationsEnabled"_s << QVariant(false) << QVariant(false);
        // Another type is read by the settings file's own rules and left as it is.
        QTest::newRow("flag as text") << u"notifyOnFailure"_s << QVariant(u"false"_s) << QVariant(false);
        QTest::newRow("flag as number") << u"dynamicMenuBarIcon"_s << QVariant(0) << QVariant(false);
        QTest::newRow("interval") << u"refreshInterval"_s << QVariant(30.5) << QVariant(30.5);
        QTest::newRow("interval as text") << u"refreshInterval"_s << QVariant(u"soon"_s) << QVariant(0.0);
        QTest::newRow("icon colour light") << u"trayIconColor"_s << QVariant(u"light"_s) << QVariant(u"light"_s);
        QTest::newRow("icon colour dark") << u"trayIconColor"_s << QVariant(u"dark"_s) << QVariant(u"dark"_s);
        // Names are exact; anything else is auto, and the file keeps what the user wrote.
        QTest::newRow("icon colour capitalised") << u"trayIconColor"_s << QVariant(u"Light"_s) << QVariant(u"auto"_s);
        QTest::newRow("icon colour unknown") << u"trayIconColor"_s << QVariant(u"purple"_s) << QVariant(u"auto"_s);
        QTest::newRow("icon colour as number") << u"trayIconColor"_s << QVariant(1) << QVariant(u"auto"_s);
    }

    void storedValuesAreKept()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, published);
        {
            QSettings earlier(path(), QSettings::IniFormat);
            earlier.setValue(key, stored);
        }
        auto settings = open();
        const QVariant value = settings->property(key.toLatin1().constData());
        QCOMPARE(value, published);
        QCOMPARE(onDisk(QLatin1StringView(key.toLatin1())).toString(), stored.toString());
    }

    void assignmentWritesAtOnceAndSignalsEveryTime()
    {
        auto settings = open();
        QSignalSpy changed(settings.get(), &SettingsManager::notifyOnFailureChanged);
        QSignalSpy iconPosts(&messages, &MessageCenter::menuBarIconSettingChanged);

        settings->setNotifyOnFailure(false);
        QCOMPARE(onDisk(SettingsManager::notifyOnFailureKey).toBool(), false);
        settings->setNotifyOnFailure(false);
        QCOMPARE(changed.size(), 2);
        settings->setNotifyOnSuccess(true);
        QCOMPARE(onDisk(SettingsManager::notifyOnSuccessKey).toBool(), true);
        settings->setNotificationsEnabled(false);
        QCOMPARE(onDisk(SettingsManager::notificationsEnabledKey).toBool(), false);
        QCoreApplication::processEvents();
        QCOMPARE(iconPosts.size(), 0);
    }

    void iconPreferencePostsOnEveryAssignment()
    {
        auto settings = open();
        QSignalSpy iconPosts(&messages, &MessageCenter::menuBarIconSettingChanged);

        settings->setDynamicMenuBarIcon(false);
        QCOMPARE(onDisk(SettingsManager::dynamicMenuBarIconKey).toBool(), false);
        // Observers hear of it a turn later, not inside the assignment.
        QCOMPARE(iconPosts.size(), 0);
        QTRY_COMPARE(iconPosts.size(), 1);

        settings->setDynamicMenuBarIcon(false);
        QTRY_COMPARE(iconPosts.size(), 2);
        QCOMPARE(settings->dynamicMenuBarIcon(), false);

        settings->setTrayIconColor(TrayIconColor::Light);
        QCOMPARE(onDisk(SettingsManager::trayIconColorKey).toString(), u"light"_s);
        QTRY_COMPARE(iconPosts.size(), 3);
        // What QML may hand it: a text that names no colour is stored as auto, never as given.
        settings->setTrayIconColorName(u"rainbow"_s);
        QCOMPARE(onDisk(SettingsManager::trayIconColorKey).toString(), u"auto"_s);
        QCOMPARE(settings->trayIconColor(), TrayIconColor::Auto);
        QTRY_COMPARE(iconPosts.size(), 4);
    }

    void restartPublishesLastAssignment()
    {
        {
            auto settings = open();
            settings->setNotificationsEnabled(false);
            settings->setNotifyOnSuccess(true);
            settings->setNotifyOnFailure(false);
            settings->setDynamicMenuBarIcon(false);
            settings->setTrayIconColor(TrayIconColor::Dark);
        }
        auto settings = open();
        QCOMPARE(settings->notificationsEnabled(), false);
        QCOMPARE(settings->notifyOnSuccess(), true);
        QCOMPARE(settings->notifyOnFailure(), false);
        QCOMPARE(settings->dynamicMenuBarIcon(), false);
        QCOMPARE(settings->refreshInterval(), 10.0);
        QCOMPARE(settings->trayIconColor(), TrayIconColor::Dark);
    }

    void userFileIsInXdgConfigFolder()
    {
        qputenv("XDG_CONFIG_HOME", dir->path().toLocal8Bit());
        QCOMPARE(SettingsManager::userSettings()->fileName(), dir->filePath(u"Quorvane/Quorvane.conf"_s));
    }

    void statusPostArrivesOnTheNextTurn()
    {
        QSignalSpy posts(&messages, &MessageCenter::deploymentStatusChanged);
        messages.postDeploymentStatusChanged(MenuBarIconState::Building);
        messages.postDeploymentStatusChanged(MenuBarIconState::Error);
        QCOMPARE(posts.size(), 0);
        QTRY_COMPARE(posts.size(), 2);
        QCOMPARE(posts.at(0).at(0).value<MenuBarIconState>(), MenuBarIconState::Building);
        QCOMPARE(posts.at(1).at(0).value<MenuBarIconState>(), MenuBarIconState::Error);
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
