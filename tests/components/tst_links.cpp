#include "components/Links.h"
#include "components/NativeMenu.h"

#include <QDesktopServices>
#include <QJSEngine>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using namespace quorvane;

// Stands in for the desktop's browser: records what would have been opened.
class Browser : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

class LinksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QDesktopServices::setUrlHandler(u"https"_s, &m_browser, "open");
        QDesktopServices::setUrlHandler(u"http"_s, &m_browser, "open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QDesktopServices::unsetUrlHandler(u"http"_s);
    }
    void init() { m_browser.opened.clear(); }

    void onlyWebAddressesOpen_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"https://app-abc.vercel.app"_s << true;
        QTest::newRow("http") << u"http://example.com/x?y=1"_s << true;
        QTest::newRow("upper-case scheme") << u"HTTPS://example.com"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("mailto") << u"mailto:a@b.c"_s << false;
        QTest::newRow("custom handler") << u"steam://run/1"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("no host") << u"https://"_s << false;
        QTest::newRow("relative") << u"app.vercel.app"_s << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("space in host") << u"https://a b.com"_s << false;
    }
    void onlyWebAddressesOpen()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        QCOMPARE(Links::isWebAddress(address), opens);
        QCOMPARE(Links::open(address), opens);
        QCOMPARE(m_browser.opened.size(), opens ? 1 : 0);
    }

    void inspectorOpensOnlyHttps_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << u"https://vercel.com/ada/site/abc"_s << true;
        QTest::newRow("upper-case https") << u"HTTPS://vercel.com/ada/site/abc"_s << true;
        QTest::newRow("plain http") << u"http://vercel.com/ada/site/abc"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("no host") << u"https://"_s << false;
        QTest::newRow("host only") << u"vercel.com/ada/site/abc"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void inspectorOpensOnlyHttps()
    {
        QFETCH(QString, address);
        QFETCH(bool, opens);
        QCOMPARE(Links::isSecureWebAddress(address), opens);
        QCOMPARE(Links::openSecure(address), opens);
        QCOMPARE(m_browser.opened.size(), opens ? 1 : 0);
    }

    void deploymentAddressHasOnePrefix_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("full");
        QTest::newRow("host") << u"app.vercel.app"_s << u"app.vercel.app"_s << u"https://app.vercel.app"_s;
        QTest::newRow("prefixed") << u"https://app.vercel.app"_s << u"app.vercel.app"_s << u"https://app.vercel.app"_s;
        QTest::newRow("twice") << u"https://https://app.vercel.app"_s << u"app.vercel.app"_s
                               << u"https://app.vercel.app"_s;
        QTest::newRow("empty") << QString() << QString() << u"https://"_s;
        QTest::newRow("http scheme") << u"http://x/"_s << u"x/"_s << u"https://x/"_s;
        QTest::newRow("upper-case scheme") << u"HTTPS://app.vercel.app"_s << u"app.vercel.app"_s
                                           << u"https://app.vercel.app"_s;
        QTest::newRow("http before https") << u"http://https://app.vercel.app"_s << u"app.vercel.app"_s
                                           << u"https://app.vercel.app"_s;
    }
    void deploymentAddressHasOnePrefix()
    {
        QFETCH(QString, url);
        QFETCH(QString, display);
        QFETCH(QString, full);
        QCOMPARE(Links::displayAddress(url), display);
        QCOMPARE(Links::deploymentAddress(url), full);
    }

    void menuEntriesSkipEmptySections_data()
    {
        QTest::addColumn<QString>("sections");
        QTest::addColumn<QString>("lines");
        QTest::newRow("trailing empty") << u"[[{title:'A'}],[]]"_s << u"A"_s;
        QTest::newRow("leading empty") << u"[[],[{title:'B'},{title:'C'}]]"_s << u"B|C"_s;
        QTest::newRow("two sections") << u"[[{title:'A'}],[{title:'B'}]]"_s << u"A|-|B"_s;
        QTest::newRow("empty between") << u"[[{title:'A'}],[],[{title:'B'}]]"_s << u"A|-|B"_s;
        QTest::newRow("nothing") << u"[[],[]]"_s << QString();
    }
    void menuEntriesSkipEmptySections()
    {
        QFETCH(QString, sections);
        QFETCH(QString, lines);
        QJSEngine js;
        QStringList got;
        for (const NativeMenu::Entry& entry : NativeMenu::entries(js.evaluate(sections))) {
            got << (entry.separator ? u"-"_s : entry.title);
        }
        QCOMPARE(got.join(u'|'), lines);
    }

    void menuEntryCheckState()
    {
        QJSEngine js;
        const auto entries = NativeMenu::entries(
            js.evaluate(u"[[{title:'plain'},{title:'on',checked:true},{title:'off',checked:false,enabled:false}]]"_s));
        QCOMPARE(entries.size(), 3);
        QVERIFY(!entries[0].checkable);
        QVERIFY(entries[1].checkable && entries[1].checked);
        QVERIFY(entries[2].checkable && !entries[2].checked && !entries[2].enabled);
    }

private:
    Browser m_browser;
};

QTEST_MAIN(LinksTest)
#include "tst_links.moc"
