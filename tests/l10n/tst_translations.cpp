// The language follows the locale: which catalogue the user's languages pick, the program's own
// --help in each catalogue's language as the environment chooses it, and the tray menu, a
// notification and the status line in German. The words are written out here.
#include "shell/StatusLine.h"
#include "shell/Translations.h"
#include "shell/TrayMenu.h"
#include "storage/MessageCenter.h"
#include "storage/SettingsManager.h"
#include "store/NotificationManager.h"
#include "support/NotificationRecorder.h"

#include <QDBusConnection>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::testing::NotificationRecorder;

class TranslationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shippedLanguages();
    void chosenLanguage_data();
    void chosenLanguage();
    void helpFollowsTheEnvironment_data();
    void helpFollowsTheEnvironment();
    // Installs the German catalogue for the rest of the process: last.
    void germanWords();
};

void TranslationsTest::shippedLanguages()
{
    QCOMPARE(catalogueLanguages(), (QStringList{u"de"_s, u"es"_s, u"fr"_s, u"ja"_s, u"pt_BR"_s}));
}

void TranslationsTest::chosenLanguage_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("language");

    QTest::newRow("German") << QStringList{u"de"_s} << u"de"_s;
    QTest::newRow("German of Austria") << QStringList{u"de-AT"_s} << u"de"_s;
    QTest::newRow("first of two") << QStringList{u"de"_s, u"fr"_s} << u"de"_s;
    QTest::newRow("first with a catalogue") << QStringList{u"nl-NL"_s, u"nl"_s, u"fr-FR"_s} << u"fr"_s;
    QTest::newRow("Brazilian Portuguese") << QStringList{u"pt-BR"_s} << u"pt_BR"_s;
    QTest::newRow("spelled as in LANGUAGE") << QStringList{u"pt_BR"_s} << u"pt_BR"_s;
    // Another territory's Portuguese is not taken for Brazil's; the next language is.
    QTest::newRow("Portuguese of Portugal") << QStringList{u"pt-PT"_s, u"es"_s} << u"es"_s;
    QTest::newRow("Japanese with script") << QStringList{u"ja-Jpan-JP"_s} << u"ja"_s;
    // English is the source: asked for before German, it wins.
    QTest::newRow("English first") << QStringList{u"en-GB"_s, u"de"_s} << QString();
    QTest::newRow("English after") << QStringList{u"fr"_s, u"en"_s} << u"fr"_s;
    QTest::newRow("C locale") << QStringList{u"C"_s} << QString();
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("no catalogue") << QStringList{u"nl"_s, u"sv"_s} << QString();
}

void TranslationsTest::chosenLanguage()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QString, language);
    QCOMPARE(catalogueLanguageFor(uiLanguages, catalogueLanguages()), language);
}

void TranslationsTest::helpFollowsTheEnvironment_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<QString>("description");

    const QString german = u"Beobachtet die Deployments eines Vercel-Kontos aus dem Systembereich der Kontrollleiste."_s;
    const QString english = u"Watches the deployments of a Vercel account from the system tray."_s;
    QTest::newRow("LANGUAGE's first") << QStringList{u"LANGUAGE=de:fr"_s, u"LANG=fr_FR.UTF-8"_s} << u"Aufruf:"_s
                                      << german;
    QTest::newRow("LANGUAGE's second") << QStringList{u"LANGUAGE=nl:fr"_s, u"LANG=de_DE.UTF-8"_s}
                                       << u"Utilisation :"_s
                                       << u"Surveille les déploiements d’un compte Vercel depuis la zone de notification."_s;
    QTest::newRow("LC_MESSAGES over LANG") << QStringList{u"LC_MESSAGES=es_ES.UTF-8"_s, u"LANG=de_DE.UTF-8"_s}
                                           << u"Uso:"_s
                                           << u"Vigila los despliegues de una cuenta de Vercel desde la bandeja del sistema."_s;
    QTest::newRow("LANG") << QStringList{u"LANG=pt_BR.UTF-8"_s} << u"Uso:"_s
                          << u"Acompanha as implantações de uma conta da Vercel pela bandeja do sistema."_s;
    QTest::newRow("LC_ALL") << QStringList{u"LC_ALL=ja_JP.UTF-8"_s, u"LANG=de_DE.UTF-8"_s} << u"使い方:"_s
                            << u"Vercel アカウントのデプロイをシステムトレイから見守ります。"_s;
    QTest::newRow("English first") << QStringList{u"LANGUAGE=en_GB:de"_s, u"LANG=de_DE.UTF-8"_s} << u"Usage:"_s
                                   << english;
    QTest::newRow("C") << QStringList{u"LANG=C.UTF-8"_s} << u"Usage:"_s << english;
}

void TranslationsTest::helpFollowsTheEnvironment()
{
    QFETCH(QStringList, environment);
    QFETCH(QString, usage);
    QFETCH(QString, description);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        env.remove(QString::fromLatin1(name));
    }
    for (const QString& entry : environment) {
        env.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    }
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(QUORVANE_BINARY), {u"--help"_s});
    QVERIFY(program.waitForFinished(30'000));
    QCOMPARE(program.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n');
    QVERIFY2(lines.size() > 2, qPrintable(lines.join(u'\n')));
    // Qt's own words come from Qt's catalogue, the description from ours.
    QVERIFY2(lines.at(0).startsWith(usage), qPrintable(lines.at(0)));
    QCOMPARE(lines.at(1), description);
}

void TranslationsTest::germanWords()
{
    QCOMPARE(installTranslations({u"de-DE"_s}), u"de"_s);

    TrayMenu menu;
    Deployment ready;
    ready.uid = u"dpl_1"_s;
    ready.name = u"shop"_s;
    ready.state = DeploymentState::Ready;
    menu.setDeployments({ready}, true);
    QStringList labels;
    for (const TrayMenu::Entry& entry : menu.entries()) {
        labels << (entry.separator ? u"-"_s : entry.label);
    }
    QCOMPARE(labels, (QStringList{u"shop: Bereit"_s, u"-"_s, u"Quorvane öffnen"_s, u"Aktualisieren"_s, u"Beenden"_s}));

    const QVariantMap building{{u"signedIn"_s, true}, {u"icon"_s, u"building"_s}, {u"name"_s, u"shop"_s},
                               {u"state"_s, u"BUILDING"_s}, {u"created"_s, qint64(0)}};
    const QJsonObject status = statusFields(building, 5 * 60'000);
    QCOMPARE(status.value(u"text"_s).toString(), u"shop: Wird erstellt"_s);
    QCOMPARE(status.value(u"tooltip"_s).toString(), u"shop: Wird erstellt, vor 5 Min."_s);
    QCOMPARE(ageText(0, 2 * 86'400'000), u"vor 2 Tagen"_s);
    // The class is for style sheets: never translated.
    QCOMPARE(status.value(u"class"_s).toString(), u"building"_s);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MessageCenter messages;
    SettingsManager settings(std::make_unique<QSettings>(dir.filePath(u"s.conf"_s), QSettings::IniFormat), messages);
    settings.setNotificationsEnabled(true);
    settings.setNotifyOnSuccess(true);
    settings.setNotifyOnFailure(true);
    NotificationRecorder recorder;
    QVERIFY(recorder.start());
    NotificationManager notifications(settings, QDBusConnection::sessionBus());
    QTRY_VERIFY(notifications.isAuthorized());
    QSignalSpy notified(&recorder, &NotificationRecorder::notified);
    notifications.notify(u"shop"_s, DeploymentState::Error, u"Fix the header"_s, u"shop.vercel.app"_s,
                         NotificationManager::Target{u"dpl_1"_s, u"https://vercel.com/acme/shop/dpl_1"_s});
    QVERIFY(notified.wait());
    const NotificationRecorder::Notification posted = recorder.notifications().constLast();
    QCOMPARE(posted.summary, u"Deployment fehlgeschlagen"_s);
    // Keys and labels in turn; the keys are the protocol's.
    QCOMPARE(posted.actions, (QStringList{u"default"_s, u"Build-Log anzeigen"_s, u"inspect"_s, u"Im Browser öffnen"_s}));
    QCOMPARE(posted.body, u"Fix the header"_s);
}

QTEST_GUILESS_MAIN(TranslationsTest)
#include "tst_translations.moc"
