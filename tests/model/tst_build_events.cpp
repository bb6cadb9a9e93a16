#include "model/BuildEvent.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;
using namespace quorvane;

using Lines = QList<BuildLogLine>;
using Kind = BuildLogLineKind;

Q_DECLARE_METATYPE(Lines)

namespace QTest {
template <> char* toString(const Lines& lines)
{
    QString text;
    for (const BuildLogLine& line : lines)
        text += u'[' + QString::number(int(line.kind)) + u"] "_s + line.text + u" | "_s;
    return QTest::toString(text);
}
} // namespace QTest

// The build log's events as the service sends them, and the plain lines they show as.
class BuildEventsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bodies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QList<qint64>>("created");

        QTest::newRow("wrapped") << R"([{"type":"stdout","created":1700000000100,"payload":{"deploymentId":"dpl_1","text":"hello","id":"e1","date":1700000000101,"serial":"s1","info":{"type":"build","name":"bld_1"}}}])"_ba
                                 << true << QStringList{u"stdout"_s} << QStringList{u"hello"_s}
                                 << QList<qint64>{1700000000100};
        QTest::newRow("flat") << R"([{"type":"stderr","created":5,"text":"oops","id":"e2","serial":"s2","deploymentId":"dpl_1"}])"_ba
                              << true << QStringList{u"stderr"_s} << QStringList{u"oops"_s} << QList<qint64>{5};
        QTest::newRow("date without created") << R"([{"type":"command","payload":{"text":"npm i","date":7}}])"_ba
                                              << true << QStringList{u"command"_s} << QStringList{u"npm i"_s}
                                              << QList<qint64>{7};
        QTest::newRow("null body") << "null"_ba << true << QStringList{} << QStringList{} << QList<qint64>{};
        QTest::newRow("empty") << "[]"_ba << true << QStringList{} << QStringList{} << QList<qint64>{};
        QTest::newRow("null elements skipped")
            << R"([null,{"type":"exit","created":9,"payload":{"text":"exited with 1"}},null])"_ba << true
            << QStringList{u"exit"_s} << QStringList{u"exited with 1"_s} << QList<qint64>{9};
        QTest::newRow("unknown keys and types kept")
            << R"([{"type":"middleware-invocation","created":3,"region":"iad1","payload":{"requestId":"r","proxy":{"host":"x"}}}])"_ba
            << true << QStringList{u"middleware-invocation"_s} << QStringList{QString()} << QList<qint64>{3};
        QTest::newRow("object, not array") << R"({"events":[]})"_ba << false << QStringList{} << QStringList{}
                                           << QList<qint64>{};
        QTest::newRow("not JSON") << "<html>busy</html>"_ba << false << QStringList{} << QStringList{}
                                  << QList<qint64>{};
        QTest::newRow("no type") << R"([{"created":1,"payload":{"text":"x"}}])"_ba << false << QStringList{}
                                 << QStringList{} << QList<qint64>{};
        QTest::newRow("no time") << R"([{"type":"stdout","payload":{"text":"x"}}])"_ba << false << QStringList{}
                                 << QStringList{} << QList<qint64>{};
        QTest::newRow("text of the wrong type") << R"([{"type":"stdout","created":1,"payload":{"text":7}}])"_ba
                                                << false << QStringList{} << QStringList{} << QList<qint64>{};
        QTest::newRow("element not an object") << R"(["stdout"])"_ba << false << QStringList{} << QStringList{}
                                               << QList<qint64>{};
    }

    void bodies()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QFETCH(QStringList, types);
        QFETCH(QStringList, texts);
        QFETCH(QList<qint64>, created);

        const auto events = BuildEvent::listFromJson(body);
        QCOMPARE(bool(events), decodes);
        if (!decodes) {
            QVERIFY(!events.error().description().isEmpty());
            return;
        }
        QStringList gotTypes;
        QStringList gotTexts;
        QList<qint64> gotCreated;
        for (const BuildEvent& e : *events) {
            gotTypes << e.type;
            gotTexts << e.text;
            gotCreated << e.created;
        }
        QCOMPARE(gotTypes, types);
        QCOMPARE(gotTexts, texts);
        QCOMPARE(gotCreated, created);
    }

    void lines_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Lines>("lines");

        QTest::newRow("stdout") << u"stdout"_s << u"ready"_s << Lines{{u"ready"_s, Kind::Output}};
        QTest::newRow("command") << u"command"_s << u"Running \"npm run build\""_s
                                 << Lines{{u"Running \"npm run build\""_s, Kind::Command}};
        QTest::newRow("stderr is an error") << u"stderr"_s << u"Type error"_s << Lines{{u"Type error"_s, Kind::Error}};
        QTest::newRow("exit is an error") << u"exit"_s << u"exited with 1"_s
                                          << Lines{{u"exited with 1"_s, Kind::Error}};
        QTest::newRow("fatal is an error") << u"fatal"_s << u"out of memory"_s
                                           << Lines{{u"out of memory"_s, Kind::Error}};
        QTest::newRow("several lines") << u"stdout"_s << u"> app@0.1.0 build\n> next build"_s
                                       << Lines{{u"> app@0.1.0 build"_s, Kind::Output},
                                                {u"> next build"_s, Kind::Output}};
        QTest::newRow("one final line break") << u"stdout"_s << u"done\n"_s << Lines{{u"done"_s, Kind::Output}};
        QTest::newRow("blank line kept") << u"stdout"_s << QString() << Lines{{QString(), Kind::Output}};
        QTest::newRow("blank line inside") << u"stdout"_s << u"a\n\nb"_s
                                           << Lines{{u"a"_s, Kind::Output}, {QString(), Kind::Output},
                                                    {u"b"_s, Kind::Output}};
        QTest::newRow("CR LF") << u"stdout"_s << u"a\r\nb\r\n"_s
                               << Lines{{u"a"_s, Kind::Output}, {u"b"_s, Kind::Output}};
        QTest::newRow("progress redrawn") << u"stdout"_s << u"0%\r50%\r100%"_s << Lines{{u"100%"_s, Kind::Output}};
        QTest::newRow("colours removed") << u"stdout"_s << u"\x1b[32m\u2713\x1b[39m Compiled \x1b[1;31mok\x1b[0m"_s
                                         << Lines{{u"\u2713 Compiled ok"_s, Kind::Output}};
        QTest::newRow("cursor and erase codes") << u"stdout"_s << u"\x1b[2K\x1b[1Gline\x1b[?25l"_s
                                                << Lines{{u"line"_s, Kind::Output}};
        QTest::newRow("title and hyperlink strings") << u"stdout"_s
                                                     << u"\x1b]0;title\x07see \x1b]8;;https://x.test\x1b\\docs\x1b]8;;\x1b\\"_s
                                                     << Lines{{u"see docs"_s, Kind::Output}};
        QTest::newRow("cut-off escape at the end") << u"stderr"_s << u"failed\x1b["_s
                                                   << Lines{{u"failed"_s, Kind::Error}};
        QTest::newRow("control characters dropped, tab kept") << u"stdout"_s << u"a\tb\x07\x08" "c\x7f"_s
                                                              << Lines{{u"a\tb" "c"_s, Kind::Output}};
        QTest::newRow("markup stays text") << u"stdout"_s << u"<b>bold</b> &amp; https://x.test"_s
                                           << Lines{{u"<b>bold</b> &amp; https://x.test"_s, Kind::Output}};
        QTest::newRow("empty delimiter is nothing") << u"delimiter"_s << QString() << Lines{};
        QTest::newRow("delimiter with text is a note") << u"delimiter"_s << u"Build 2"_s
                                                       << Lines{{u"Build 2"_s, Kind::Note}};
        QTest::newRow("state change without text") << u"deployment-state"_s << QString() << Lines{};
        QTest::newRow("runtime request") << u"edge-function-invocation"_s << u"GET /"_s << Lines{};
    }

    // The service's level decides between error and warning; the words of a stderr line only
    // where it sent none.
    void levels_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Kind>("kind");

        QTest::newRow("stderr warning") << u"stderr"_s << u"warning"_s << u"npm warn deprecated glob@7.2.3"_s
                                        << Kind::Warning;
        QTest::newRow("the level wins over the words") << u"stderr"_s << u"error"_s << u"npm warn deprecated"_s
                                                       << Kind::Error;
        QTest::newRow("a warning that reads as an error") << u"stderr"_s << u"warning"_s << u"Type error"_s
                                                          << Kind::Warning;
        QTest::newRow("stdout at error level") << u"stdout"_s << u"error"_s << u"Build failed"_s << Kind::Error;
        QTest::newRow("stdout at warning level") << u"stdout"_s << u"warning"_s << u"slow"_s << Kind::Warning;
        QTest::newRow("exit is an error at any level") << u"exit"_s << u"warning"_s << u"exited with 1"_s
                                                       << Kind::Error;
        QTest::newRow("no level: npm warn") << u"stderr"_s << QString() << u"npm warn deprecated inflight"_s
                                            << Kind::Warning;
        QTest::newRow("no level: WARN") << u"stderr"_s << QString() << u"  WARN  deprecated"_s << Kind::Warning;
        QTest::newRow("no level: Warning:") << u"stderr"_s << QString() << u"Warning: no tests"_s << Kind::Warning;
        QTest::newRow("no level: warning sign") << u"stderr"_s << QString()
                                                << u" \u26a0 Unused rule in .eslintrc.json"_s << Kind::Warning;
        QTest::newRow("no level: a word that starts so") << u"stderr"_s << QString() << u"warnings are errors"_s
                                                         << Kind::Error;
        QTest::newRow("no level: warn later in the line") << u"stderr"_s << QString() << u"Failed: warn"_s
                                                          << Kind::Error;
        QTest::newRow("no level: stderr") << u"stderr"_s << QString() << u"Type error"_s << Kind::Error;
        QTest::newRow("no level: stdout that says warn") << u"stdout"_s << QString() << u"warn: x"_s
                                                         << Kind::Output;
        QTest::newRow("an unknown level") << u"stderr"_s << u"notice"_s << u"npm warn x"_s << Kind::Error;
    }

    void levels()
    {
        QFETCH(QString, type);
        QFETCH(QString, level);
        QFETCH(QString, text);
        QFETCH(Kind, kind);
        BuildEvent event;
        event.type = type;
        event.level = level;
        event.text = text;
        const Lines lines = buildlog::linesOf(event);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().kind, kind);
    }

    // The level is read beside the type (the flat form) and from the payload.
    void levelDecoded()
    {
        const auto events = BuildEvent::listFromJson(
            R"([{"type":"stderr","created":1,"id":"a","text":"x","level":"warning"},)"
            R"({"type":"stderr","created":2,"level":"error","payload":{"id":"b","date":2,"text":"y"}},)"
            R"({"type":"stderr","created":3,"payload":{"id":"c","date":3,"text":"z","level":"warning"}},)"
            R"({"type":"stderr","created":4,"payload":{"id":"d","date":4,"text":"w"}}])"_ba);
        QVERIFY(events);
        QStringList levels;
        for (const BuildEvent& e : *events)
            levels << e.level;
        QCOMPARE(levels, (QStringList{u"warning"_s, u"error"_s, u"warning"_s, QString()}));
    }

    void lines()
    {
        QFETCH(QString, type);
        QFETCH(QString, text);
        QFETCH(Lines, lines);
        BuildEvent event;
        event.type = type;
        event.text = text;
        QCOMPARE(buildlog::linesOf(event), lines);
    }
};

QTEST_GUILESS_MAIN(BuildEventsTest)
#include "tst_build_events.moc"
