#include "model/Account.h"
#include "model/BuildEvent.h"
#include "model/Deployment.h"
#include "model/JsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>
#include <QUtf8StringView>

using namespace Qt::Literals::StringLiterals;
using namespace quorvane;

// Text the service sends, as the records hold it once decoded: nothing in it can reorder what
// surrounds it or break a one-line field.
class TestDisplayText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void serviceTextIsMadeSafe_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("commit");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("shownBranch");
        QTest::addColumn<QString>("shownCommit");

        QTest::newRow("plain") << u"shop"_s << u"main"_s << u"Fix it\nand more"_s << u"shop"_s << u"main"_s
                               << u"Fix it\nand more"_s;
        // RIGHT-TO-LEFT OVERRIDE before "gnp.exe" draws it as "exe.png".
        QTest::newRow("override") << u"\u202Egnp.exe"_s << u"fix/\u202Etxt.exe"_s << u"Add \u202Egnp.exe\u202C now"_s
                                  << u"gnp.exe"_s << u"fix/txt.exe"_s << u"Add gnp.exe now"_s;
        QTest::newRow("embeddings and isolates")
            << u"a\u202Ab\u202Bc\u202Dd\u2066e\u2067f\u2068g\u2069"_s << u"x\u202Cy"_s << u"\u2067msg"_s
            << u"abcdefg"_s << u"xy"_s << u"msg"_s;
        // The marks reorder nothing beyond their neighbours and stay.
        QTest::newRow("marks stay") << u"a\u200Fb"_s << u"c\u200Ed"_s << u"e\u061Cf"_s << u"a\u200Fb"_s
                                    << u"c\u200Ed"_s << u"e\u061Cf"_s;
        QTest::newRow("line breaks") << u"my\napp\r\n"_s << u"\tfeat\u2028x"_s << u"one\r\ntwo\u2029three"_s
                                     << u"my app"_s << u"feat x"_s << u"one\ntwo\nthree"_s;
        QTest::newRow("controls") << u"a\x01\x7F\u0085b"_s << u"c\x1B[31md"_s << u"e\af"_s << u"a b"_s
                                  << u"c[31md"_s << u"ef"_s;
    }

    void serviceTextIsMadeSafe()
    {
        QFETCH(QString, name);
        QFETCH(QString, branch);
        QFETCH(QString, commit);
        QFETCH(QString, shownName);
        QFETCH(QString, shownBranch);
        QFETCH(QString, shownCommit);

        const QJsonObject item{{u"uid"_s, u"dpl_1"_s},
                               {u"name"_s, name},
                               {u"created"_s, qint64(1700000000000)},
                               {u"meta"_s, QJsonObject{{u"githubCommitRef"_s, branch},
                                                       {u"githubCommitMessage"_s, commit}}}};
        const QByteArray body =
            QJsonDocument(QJsonObject{{u"deployments"_s, QJsonArray{item}}}).toJson(QJsonDocument::Compact);
        const auto page = DeploymentsResponse::fromJson(body);
        QVERIFY(page);
        const Deployment& d = page->deployments.constFirst();
        QCOMPARE(d.name, shownName);
        QCOMPARE(d.branch(), shownBranch);
        QCOMPARE(d.commitMessage(), shownCommit);

        const auto projects = ProjectsResponse::fromJson(
            QJsonDocument(QJsonObject{{u"projects"_s, QJsonArray{QJsonObject{{u"id"_s, u"p"_s}, {u"name"_s, name}}}}})
                .toJson());
        QVERIFY(projects);
        QCOMPARE(projects->projects.constFirst().name, shownName);

        // A build log line loses the controls too, but keeps its own breaks as lines.
        BuildEvent event;
        event.type = u"stdout"_s;
        event.text = name;
        const QList<BuildLogLine> lines = buildlog::linesOf(event);
        for (const BuildLogLine& line : lines) {
            for (const QChar c : line.text)
                QVERIFY2(!(c.unicode() >= 0x202a && c.unicode() <= 0x202e) && !(c.unicode() >= 0x2066 && c.unicode() <= 0x2069),
                         qPrintable(line.text));
        }
    }

    // A bad byte in an event costs one U+FFFD, not the page.
    void badByteInAnEvent()
    {
        const QByteArray body = "[{\"type\":\"stdout\",\"created\":1,\"payload\":{\"text\":\"ok \xff then\",\"id\":\"a\"}},"
                                "{\"type\":\"stdout\",\"created\":2,\"payload\":{\"text\":\"next \xe2\x82 cut\",\"id\":\"b\"}}]";
        const auto events = BuildEvent::listFromJson(body);
        QVERIFY2(events, events ? "" : qPrintable(events.error().reason));
        QCOMPARE(events->size(), 2);
        QCOMPARE(events->at(0).text, u"ok \uFFFD then"_s);
        QCOMPARE(events->at(1).text, u"next \uFFFD cut"_s);

        // Each maximal ill-formed piece is one replacement; what is well formed around it stays.
        const auto mixed = BuildEvent::listFromJson(
            "[{\"type\":\"stdout\",\"created\":1,\"text\":\"\xc3\xa9\xed\xa0\x80\xf0\x9f\x98\x80\xf0\x9f\xc3\xa9\"}]");
        QVERIFY(mixed);
        QCOMPARE(mixed->at(0).text, u"\u00e9\uFFFD\uFFFD\uFFFD\U0001F600\uFFFD\u00e9"_s);
    }

    // Whatever the bytes, the repair gives valid UTF-8 and leaves valid text as it was.
    void repairAlwaysGivesValidText()
    {
        QRandomGenerator random(25);
        for (int round = 0; round < 2000; ++round) {
            QByteArray bytes(int(random.bounded(1, 40)), '\0');
            for (char& b : bytes)
                b = char(random.bounded(256));
            const QByteArray repaired = repairedUtf8(bytes);
            QVERIFY2(QUtf8StringView(repaired).isValidUtf8(), bytes.toHex().constData());
            if (QUtf8StringView(bytes).isValidUtf8())
                QCOMPARE(repaired, bytes);
            // No more replacements than bytes that were not kept.
            QVERIFY(QString::fromUtf8(repaired).count(QChar(0xfffd)) <= bytes.size());
        }
    }
};

QTEST_GUILESS_MAIN(TestDisplayText)
#include "tst_display_text.moc"
