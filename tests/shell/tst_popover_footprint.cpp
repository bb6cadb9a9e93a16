// What the popup keeps loaded: a signed-in session that has shown the list, a deployment and the
// settings holds no Qt Quick Controls (the sign-in page, which needs them, is made only when shown)
// and draws its symbols from the icon font's mapped TrueType file; once hidden it keeps no page it
// does not show and, a while later, no window-sized frame buffers; shown again it is as it was.
#include "ShellFixture.h"
#include "components/IconFont.h"
#include "components/SoftwareRendering.h"
#include "shell/Popover.h"

#include <QApplication>
#include <QFile>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::testing::ShellFixture;

namespace {

// The files this process maps whose path contains any of needles.
QStringList mapped(const QStringList& needles)
{
    QFile maps(u"/proc/self/maps"_s);
    if (!maps.open(QIODevice::ReadOnly)) {
        return {u"(no /proc/self/maps)"_s};
    }
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QString path = QString::fromLocal8Bit(line.mid(line.indexOf('/')));
        for (const QString& needle : needles) {
            if (line.contains('/') && path.contains(needle) && !found.contains(path)) {
                found << path;
            }
        }
    }
    return found;
}

const QStringList controls = {u"QuickControls2"_s, u"QuickTemplates2"_s, u"qtquickcontrols2"_s, u"qtquicktemplates2"_s};

} // namespace

class PopoverFootprintTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedInSessionLoadsNoControls();
};

void PopoverFootprintTest::signedInSessionLoadsNoControls()
{
    ShellFixture f(true);
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    QTRY_VERIFY(!f.store->deployments().isEmpty());
    delegate.togglePopover();
    QQuickView* view = delegate.popover()->view();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    auto* main = view->rootObject()->findChild<QQuickItem*>(u"mainView"_s);
    QVERIFY(main);
    auto* list = main->findChild<QQuickItem*>(u"deploymentList"_s);
    QTRY_COMPARE(list->property("count").toInt(), int(f.store->deployments().size()));
    const auto destination = [main] {
        return main->property("currentDestination").value<QJSValue>().property(u"kind"_s).toString();
    };

    // Every page a signed-in user reaches: a deployment, the list again, the settings.
    auto* listView = main->findChild<QQuickItem*>(u"deploymentListView"_s);
    QVERIFY(QMetaObject::invokeMethod(listView, "open", Q_ARG(QVariant, 0)));
    QTRY_VERIFY(main->findChild<QQuickItem*>(u"detailPage"_s));
    QVERIFY(QMetaObject::invokeMethod(main, "goBack"));
    QTRY_COMPARE(destination(), u"list"_s);
    QVERIFY(QMetaObject::invokeMethod(main, "toggleSettings"));
    QTRY_VERIFY(main->findChild<QQuickItem*>(u"settingsPage"_s));
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QVERIFY(!view->grabWindow().isNull());
    QCOMPARE(mapped(controls), QStringList());
    // The symbols were drawn from the TrueType file, which stays mapped; its WOFF twins never are.
    QVERIFY(!mapped({QString::fromLatin1(iconFontPath)}).isEmpty());
    QCOMPARE(mapped({u".woff"_s}), QStringList());

    // Back on the list, with the last deployment's page kept for a swipe that reveals it again.
    QVERIFY(QMetaObject::invokeMethod(main, "toggleSettings"));
    QTRY_COMPARE(destination(), u"list"_s);
    QVERIFY(QMetaObject::invokeMethod(listView, "open", Q_ARG(QVariant, 1)));
    QVERIFY(QMetaObject::invokeMethod(main, "goBack"));
    QTRY_COMPARE(destination(), u"list"_s);
    QVERIFY(main->findChild<QQuickItem*>(u"detailPage"_s));
    list->setProperty("contentY", 40);
    const qreal listHeight = list->height();

    // Hidden, it holds no page it does not show.
    delegate.togglePopover();
    QVERIFY(!delegate.popover()->isShown());
    QTRY_VERIFY(!main->findChild<QQuickItem*>(u"detailPage"_s));
    QVERIFY(main->findChild<QQuickItem*>(u"deploymentList"_s));
    // A while later its window shrinks to give back the renderer's buffers; the scene inside
    // keeps its size, so nothing is laid out again.
    QTRY_COMPARE_WITH_TIMEOUT(view->size(), QSize(1, 1), Popover::releaseAfterMs + 5000);
    QCOMPARE(view->rootObject()->size(), QSizeF(Popover::contentSize));
    QCOMPARE(list->height(), listHeight);

    // Shown again: the same scene at its size, scrolled where it was, and the last page still there
    // to be revealed.
    delegate.togglePopover();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QCOMPARE(view->size(), Popover::contentSize);
    QCOMPARE(view->rootObject()->size(), QSizeF(Popover::contentSize));
    QCOMPARE(list->height(), listHeight);
    QCOMPARE(list->property("contentY").toReal(), 40.0);
    QCOMPARE(list->property("count").toInt(), int(f.store->deployments().size()));
    QTRY_VERIFY(main->findChild<QQuickItem*>(u"detailPage"_s));
    const QImage frame = view->grabWindow();
    QCOMPARE(frame.size(), Popover::contentSize);

    // Signing out brings the sign-in page, and with it the Controls: the check above can see them.
    f.store->signOut();
    QTRY_VERIFY(view->rootObject()->findChild<QQuickItem*>(u"loginView"_s));
    QVERIFY(!mapped(controls).isEmpty());
}

int main(int argc, char** argv)
{
    // As the application starts: these must come before the application object.
    preferMappedIconFont();
    useSoftwareRendering();
    QApplication app(argc, argv);
    PopoverFootprintTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_popover_footprint.moc"
