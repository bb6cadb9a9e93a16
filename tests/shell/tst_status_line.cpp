#include "shell/Autostart.h"
#include "shell/StatusLine.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvane;

namespace {

constexpr qint64 now = 1'800'000'000'000;

QVariantMap state(bool signedIn, const QString& icon, const QString& name, const QString& raw, qint64 created)
{
    return {{u"signedIn"_s, signedIn}, {u"icon"_s, icon}, {u"popupOpen"_s, false},
            {u"name"_s, name},         {u"state"_s, raw}, {u"created"_s, created}};
}

// The same, while nothing is listed: loading, or the store's last failure.
QVariantMap waiting(bool loading, const QString& error)
{
    QVariantMap map = state(true, u"normal"_s, {}, {}, 0);
    map[u"loading"_s] = loading;
    map[u"error"_s] = error;
    return map;
}

} // namespace

class StatusLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void line_data();
    void line();
    void age_data();
    void age();
    void execValue_data();
    void execValue();
    void autostartEntry();
};

void StatusLineTest::line_data()
{
    QTest::addColumn<QVariantMap>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("cls");

    QTest::newRow("signed out") << state(false, u"normal"_s, {}, {}, 0) << u"Signed out"_s
                                << u"Quorvane: not signed in"_s << u"signed-out"_s;
    // What the instance held before the sign-out is not shown.
    QTest::newRow("signed out, stale name")
        << state(false, u"error"_s, u"shop"_s, u"ERROR"_s, now) << u"Signed out"_s
        << u"Quorvane: not signed in"_s << u"signed-out"_s;
    QTest::newRow("no deployments") << state(true, u"normal"_s, {}, {}, 0) << u"No deployments"_s
                                    << u"Quorvane: no deployments yet"_s << u"normal"_s;
    QTest::newRow("building") << state(true, u"building"_s, u"shop"_s, u"BUILDING"_s, now - 5'000)
                              << u"shop: Building"_s << u"shop: Building, just now"_s << u"building"_s;
    QTest::newRow("queued counts as building")
        << state(true, u"building"_s, u"shop"_s, u"QUEUED"_s, now) << u"shop: Queued"_s
        << u"shop: Queued, just now"_s << u"building"_s;
    QTest::newRow("failed") << state(true, u"error"_s, u"api"_s, u"ERROR"_s, now - 3 * 60'000)
                            << u"api: Error"_s << u"api: Error, 3 min ago"_s << u"error"_s;
    QTest::newRow("ready") << state(true, u"normal"_s, u"docs"_s, u"READY"_s, now - 2 * 3'600'000)
                           << u"docs: Ready"_s << u"docs: Ready, 2 h ago"_s << u"normal"_s;
    // Outside text: a name that would break the line or the bar's class list.
    QTest::newRow("name with line breaks and quotes")
        << state(true, u"normal"_s, u"a\n\"b\"\r\tc\u2028"_s, u"READY"_s, now) << u"a \"b\" c: Ready"_s
        << u"a \"b\" c: Ready, just now"_s << u"normal"_s;
    // The keyring has not answered yet: neither signed in nor out.
    QVariantMap keyring = state(false, u"normal"_s, {}, {}, 0);
    keyring.insert(u"waitingForKeyring"_s, true);
    QTest::newRow("waiting for the keyring") << keyring << u"Waiting for the keyring"_s
                                             << u"Quorvane: waiting for the keyring..."_s << u"waiting"_s;
    QTest::newRow("override in a name") << state(true, u"normal"_s, u"\u202Egnp.exe"_s, u"READY"_s, now)
                                        << u"gnp.exe: Ready"_s << u"gnp.exe: Ready, just now"_s << u"normal"_s;
    // A name of 10,000 characters: cut to 64 with an ellipsis.
    const QString longName(10'000, u'n');
    QTest::newRow("long name") << state(true, u"error"_s, longName, u"ERROR"_s, now)
                               << QString(63, u'n') + u"\u2026: Error"_s
                               << QString(63, u'n') + u"\u2026: Error, just now"_s << u"error"_s;
    // A team or project just chosen has not answered, or refused: never "No deployments".
    QTest::newRow("loading") << waiting(true, {}) << u"Loading deployments"_s
                             << u"Quorvane: loading deployments"_s << u"normal"_s;
    QTest::newRow("loading, an earlier failure") << waiting(true, u"Not authorized"_s)
                                                 << u"Loading deployments"_s
                                                 << u"Quorvane: loading deployments"_s << u"normal"_s;
    QTest::newRow("refused") << waiting(false, u"You don't have permission to access this resource."_s)
                             << u"Couldn't load deployments"_s
                             << u"Quorvane: You don't have permission to access this resource."_s << u"normal"_s;
    QTest::newRow("long failure on two lines")
        << waiting(false, u"a\n"_s + QString(300, u'x')) << u"Couldn't load deployments"_s
        << u"Quorvane: a "_s + QString(197, u'x') + u"\u2026"_s << u"normal"_s;
    QTest::newRow("unknown icon") << state(true, u"purple"_s, u"x"_s, u"READY"_s, now) << u"x: Ready"_s
                                  << u"x: Ready, just now"_s << u"normal"_s;
}

void StatusLineTest::line()
{
    QFETCH(QVariantMap, state);
    QFETCH(QString, text);
    QFETCH(QString, tooltip);
    QFETCH(QString, cls);

    const QByteArray line = statusLine(state, now);
    QVERIFY2(!line.contains('\n'), line.constData());
    QJsonParseError error{};
    const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(object.value(u"text"_s).toString(), text);
    QCOMPARE(object.value(u"tooltip"_s).toString(), tooltip);
    QCOMPARE(object.value(u"class"_s).toString(), cls);
    QCOMPARE(object.value(u"alt"_s).toString(), cls);
    // The plain form is the same text, alone.
    QCOMPARE(statusLine(state, now, true), text.toUtf8());
}

void StatusLineTest::age_data()
{
    QTest::addColumn<qint64>("secondsAgo");
    QTest::addColumn<QString>("expected");
    QTest::newRow("from the future") << qint64(-30) << u"just now"_s;
    QTest::newRow("59 s") << qint64(59) << u"just now"_s;
    QTest::newRow("60 s") << qint64(60) << u"1 min ago"_s;
    QTest::newRow("59 min 59 s") << qint64(3599) << u"59 min ago"_s;
    QTest::newRow("1 h") << qint64(3600) << u"1 h ago"_s;
    QTest::newRow("23 h 59 min") << qint64(86399) << u"23 h ago"_s;
    QTest::newRow("2 d") << qint64(2 * 86400) << u"2 d ago"_s;
}

void StatusLineTest::age()
{
    QFETCH(qint64, secondsAgo);
    QFETCH(QString, expected);
    QCOMPARE(ageText(now - secondsAgo * 1000, now), expected);
}

void StatusLineTest::execValue_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"/usr/bin/quorvane"_s << u"/usr/bin/quorvane"_s;
    QTest::newRow("space") << u"/opt/My Apps/quorvane"_s << u"\"/opt/My Apps/quorvane\""_s;
    QTest::newRow("percent is no field code") << u"/opt/100%/quorvane"_s << u"/opt/100%%/quorvane"_s;
    // Quoting escapes these with a backslash, and the entry's string escape doubles every backslash.
    QTest::newRow("dollar") << u"/opt/$HOME/quorvane"_s << u"\"/opt/\\\\$HOME/quorvane\""_s;
    QTest::newRow("quote") << u"/opt/a\"b/quorvane"_s << u"\"/opt/a\\\\\"b/quorvane\""_s;
    QTest::newRow("backslash") << u"/opt/a\\b/quorvane"_s << u"\"/opt/a\\\\\\\\b/quorvane\""_s;
}

void StatusLineTest::execValue()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);
    QCOMPARE(autostart::execValue(program), expected);
}

void StatusLineTest::autostartEntry()
{
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    const QString path = config.filePath(u"autostart/com.quorvane.app.desktop"_s);
    QCOMPARE(autostart::entryPath(), path);

    QString error;
    QVERIFY(autostart::disable(&error)); // nothing to remove is no failure
    QVERIFY2(autostart::enable(u"/opt/My Apps/quorvane"_s, &error), qPrintable(error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QVERIFY(lines.contains(u"Exec=\"/opt/My Apps/quorvane\""_s));
    QVERIFY(lines.contains(u"Type=Application"_s));
    file.close();

    // Desktop sessions read it with the same rules the validator checks.
    const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    if (!validator.isEmpty()) {
        QProcess check;
        check.start(validator, {path});
        QVERIFY(check.waitForFinished());
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());
    }

    QVERIFY(autostart::enable(u"/usr/bin/quorvane"_s, &error)); // replaces the entry
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(file.readAll()).split(u'\n').contains(u"Exec=/usr/bin/quorvane"_s));
    file.close();
    QVERIFY(autostart::disable(&error));
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(StatusLineTest)
#include "tst_status_line.moc"
