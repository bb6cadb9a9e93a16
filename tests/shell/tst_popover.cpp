#include "ShellFixture.h"
#include "components/NativeMenu.h"
#include "components/PopupMenus.h"
#include "shell/Popover.h"
#include "shell/PopoverPlacement.h"

#include <QJSEngine>
#include <QJSValue>
#include <QMenu>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <optional>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::testing::ShellFixture;

namespace {

// The colour of the popup's pixels a little inside its bottom-right corner, clear of any content.
QColor groundColor(QQuickView& view)
{
    const QImage image = view.grabWindow();
    return image.pixelColor(image.width() - 4, image.height() - 4);
}

} // namespace

class PopoverTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data();
    void placement();
    void clickAnchor_data();
    void clickAnchor();
    void opensAsFramelessPopupWithSignInPage();
    void backgroundFollowsAppearanceWhileOpen();
    void signedInShowsDeployments();
    void closesOnDeactivationAndOutsideClick();
    void escapeGoesBackFromAPageBeforeClosing();
    void clickThatTookActivationDoesNotReopen();
    void withoutTrayIsOrdinaryWindow();
    void ownMenuDoesNotCloseIt();
};

void PopoverTest::placement_data()
{
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("expected");

    const QRect screen(0, 0, 1920, 1080);
    const QRect belowTopPanel(0, 28, 1920, 1052);
    QTest::newRow("top panel, middle") << QRect(900, 2, 24, 24) << belowTopPanel << QPoint(721, 30);
    QTest::newRow("top panel, right edge") << QRect(1890, 2, 24, 24) << belowTopPanel << QPoint(1540, 30);
    QTest::newRow("top panel, left edge") << QRect(4, 2, 24, 24) << belowTopPanel << QPoint(0, 30);
    QTest::newRow("bottom panel") << QRect(1800, 1050, 24, 24) << QRect(0, 0, 1920, 1046) << QPoint(1540, 546);
    // A left panel 44 wide, an icon in its middle: past the panel, centred on the icon.
    QTest::newRow("left panel") << QRect(11, 633, 22, 22) << screen << QPoint(47, 393);
    QTest::newRow("left panel, click") << QRect(22, 300, 1, 1) << screen << QPoint(49, 50);
    QTest::newRow("left panel, low") << QRect(11, 1000, 22, 22) << screen << QPoint(47, 580);
    QTest::newRow("right panel") << QRect(1887, 100, 22, 22) << screen << QPoint(1491, 0);
    QTest::newRow("pointer, mid screen") << QRect(1000, 300, 1, 1) << screen << QPoint(810, 305);
    QTest::newRow("pointer, low on screen") << QRect(1000, 900, 1, 1) << screen << QPoint(810, 396);
    QTest::newRow("second screen") << QRect(2500, 2, 24, 24) << QRect(1920, 28, 1280, 996) << QPoint(2321, 30);
    QTest::newRow("screen smaller than the popup") << QRect(100, 2, 24, 24) << QRect(0, 0, 320, 400)
                                                   << QPoint(0, 0);
}

void PopoverTest::placement()
{
    QFETCH(QRect, anchor);
    QFETCH(QRect, available);
    QFETCH(QPoint, expected);
    QCOMPARE(popoverPosition(anchor, Popover::contentSize, available), expected);
}

void PopoverTest::clickAnchor_data()
{
    QTest::addColumn<QPoint>("click");
    QTest::addColumn<QRect>("expected");

    // A click on a bar spans the bar as far from the edge again; elsewhere it stays a point.
    QTest::newRow("mid top bar") << QPoint(1200, 15) << QRect(1200, 0, 1, 31);
    QTest::newRow("top edge") << QPoint(40, 0) << QRect(40, 0, 1, 1);
    QTest::newRow("mid bottom bar") << QPoint(600, 1064) << QRect(600, 1049, 1, 31);
    QTest::newRow("bottom edge") << QPoint(600, 1079) << QRect(600, 1079, 1, 1);
    QTest::newRow("beyond a bar's reach") << QPoint(900, 64) << QRect(900, 64, 1, 1);
    QTest::newRow("mid screen") << QPoint(900, 500) << QRect(900, 500, 1, 1);
    QTest::newRow("off the screen") << QPoint(2500, 10) << QRect(2500, 10, 1, 1);
}

void PopoverTest::clickAnchor()
{
    QFETCH(QPoint, click);
    QFETCH(QRect, expected);
    const QRect screen(0, 0, 1920, 1080);
    const QRect anchor = anchorForClick(click, screen);
    QCOMPARE(anchor, expected);
    // The popup then opens clear of the bar.
    if (click.y() < 64 && screen.contains(click)) {
        QVERIFY(popoverPosition(anchor, Popover::contentSize, screen).y() > 2 * click.y());
    }
}

void PopoverTest::opensAsFramelessPopupWithSignInPage()
{
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    // The scene is not built during the start itself, only once it is done.
    QVERIFY(!delegate.popover()->view());

    QSignalSpy presented(delegate.popover(), &Popover::presented);
    delegate.togglePopover();
    QQuickView* view = delegate.popover()->view();
    QVERIFY(view);
    QVERIFY(delegate.popover()->isShown());
    QVERIFY(presented.wait(5000));
    QCOMPARE(view->size(), QSize(380, 500));
    QVERIFY(view->flags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(view->flags().testFlag(Qt::Tool));
    QCOMPARE(view->rootObject()->size(), QSizeF(380, 500));
    QTRY_VERIFY(view->isActive());

    auto* signIn = view->rootObject()->findChild<QQuickItem*>(u"loginView"_s);
    QVERIFY(signIn);
    QVERIFY(signIn->isVisible());
    QVERIFY(!view->rootObject()->findChild<QQuickItem*>(u"mainView"_s));

    delegate.togglePopover();
    QVERIFY(!delegate.popover()->isShown());
    delegate.togglePopover();
    QVERIFY(delegate.popover()->isShown());
    // Later opens reuse the scene.
    QCOMPARE(delegate.popover()->view(), view);
}

void PopoverTest::backgroundFollowsAppearanceWhileOpen()
{
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    delegate.togglePopover();
    QQuickView* view = delegate.popover()->view();
    QVERIFY(QTest::qWaitForWindowExposed(view, 30'000));
    QCOMPARE(groundColor(*view), QColor(0xFF, 0xFF, 0xFF));

    f.appearance.setForcedScheme(Appearance::Scheme::Dark);
    QTRY_COMPARE(groundColor(*view), QColor(0x0A, 0x0A, 0x0A));
    QVERIFY(delegate.popover()->isShown());
    f.appearance.setForcedScheme(Appearance::Scheme::Light);
    QTRY_COMPARE(groundColor(*view), QColor(0xFF, 0xFF, 0xFF));
}

void PopoverTest::signedInShowsDeployments()
{
    ShellFixture f(true);
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    // The store loads before the popup is ever opened, and the scene is built meanwhile, hidden,
    // with a frame drawn offscreen whose buffers were given back.
    QTRY_VERIFY(!f.store->deployments().isEmpty());
    QTRY_VERIFY(delegate.popover()->view());
    QQuickView* prepared = delegate.popover()->view();
    QVERIFY(!prepared->isVisible());
    QVERIFY(!delegate.popover()->isShown());
    QCOMPARE(prepared->size(), QSize(1, 1));
    QTRY_VERIFY(prepared->rootObject()->findChild<QQuickItem*>(u"mainView"_s));

    // The first open shows that scene at the popup's size.
    QSignalSpy presented(delegate.popover(), &Popover::presented);
    delegate.togglePopover();
    QQuickView* view = delegate.popover()->view();
    QCOMPARE(view, prepared);
    QVERIFY(presented.wait(5000));
    QCOMPARE(view->size(), Popover::contentSize);
    QVERIFY(QTest::qWaitForWindowExposed(view, 30'000));
    auto* main = view->rootObject()->findChild<QQuickItem*>(u"mainView"_s);
    QVERIFY(main);
    auto* list = main->findChild<QQuickItem*>(u"deploymentList"_s);
    QVERIFY(list);
    QTRY_COMPARE(list->property("count").toInt(), int(f.store->deployments().size()));

    // Signing out swaps the page while the popup stays open.
    f.store->signOut();
    QTRY_VERIFY(view->rootObject()->findChild<QQuickItem*>(u"loginView"_s));
    QVERIFY(delegate.popover()->isShown());
}

void PopoverTest::closesOnDeactivationAndOutsideClick()
{
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    delegate.togglePopover();
    QQuickView* view = delegate.popover()->view();
    QVERIFY(QTest::qWaitForWindowActive(view, 30'000));

    // Another window taking activation closes the popup.
    QWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    QTRY_VERIFY(!delegate.popover()->isShown());

    // A press outside the popup (which a pointer grab delivers to it) closes it and goes no further.
    delegate.popover()->show(QRect(10, 10, 20, 20));
    QVERIFY(QTest::qWaitForWindowActive(view, 30'000));
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(-20, -20));
    QVERIFY(!delegate.popover()->isShown());

    // A press inside leaves it open.
    delegate.popover()->show(QRect(10, 10, 20, 20));
    QVERIFY(QTest::qWaitForWindowActive(view, 30'000));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(190, 480));
    QVERIFY(delegate.popover()->isShown());

    // Escape that nothing inside takes closes it, as a popup does.
    QTest::keyClick(view, Qt::Key_A);
    QVERIFY(delegate.popover()->isShown());
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!delegate.popover()->isShown());
}

void PopoverTest::escapeGoesBackFromAPageBeforeClosing()
{
    ShellFixture f(true);
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    QTRY_VERIFY(!f.store->deployments().isEmpty());
    delegate.togglePopover();
    QQuickView* view = delegate.popover()->view();
    QVERIFY(QTest::qWaitForWindowActive(view, 30'000));
    auto* main = view->rootObject()->findChild<QQuickItem*>(u"mainView"_s);
    QVERIFY(main);
    const auto destination = [main] {
        return main->property("currentDestination").value<QJSValue>().property(u"kind"_s).toString();
    };

    QVERIFY(QMetaObject::invokeMethod(main, "toggleSettings"));
    QCOMPARE(destination(), u"settings"_s);
    // On a page, Escape goes back to the list and leaves the popup open.
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(delegate.popover()->isShown());
    QTRY_COMPARE(destination(), u"list"_s);

    // On the list, it closes the popup.
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(!delegate.popover()->isShown());
}

void PopoverTest::clickThatTookActivationDoesNotReopen()
{
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    delegate.togglePopover();
    QVERIFY(QTest::qWaitForWindowActive(delegate.popover()->view(), 30'000));

    // Where no pointer grab exists, a click on the tray icon first takes activation from the
    // popup, then arrives as the icon's trigger: that trigger must not open it again.
    // The trigger comes as soon as the popup has closed, as the same click's second half does: a
    // test that polled for the close first could come after the grace on a busy machine.
    std::optional<bool> reopened;
    connect(
        delegate.popover(), &Popover::shownChanged, this,
        [&](bool shown) {
            if (!shown) {
                delegate.togglePopover();
                reopened = delegate.popover()->isShown();
            }
        },
        Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    QWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    QTRY_VERIFY(reopened.has_value());
    QVERIFY(!*reopened);
    QVERIFY(!delegate.popover()->isShown());

    // A deliberate click later opens it.
    QTRY_VERIFY_WITH_TIMEOUT(!delegate.popover()->justClosedByDeactivation(), 5000);
    delegate.togglePopover();
    QVERIFY(delegate.popover()->isShown());
}

void PopoverTest::withoutTrayIsOrdinaryWindow()
{
    ShellFixture f;
    // The offscreen platform has no tray host, as a desktop without a tray.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Detect);
    delegate.applicationDidFinishLaunching();
    QVERIFY(!delegate.statusItem());
    QQuickView* view = delegate.popover()->view();
    QVERIFY(view);
    QVERIFY(delegate.popover()->isShown());
    QVERIFY(!view->flags().testFlag(Qt::FramelessWindowHint));

    // Losing activation does not hide an ordinary window.
    QVERIFY(QTest::qWaitForWindowActive(view, 30'000));
    QWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    QTRY_VERIFY(other.isActive());
    QVERIFY(delegate.popover()->isShown());
}

void PopoverTest::ownMenuDoesNotCloseIt()
{
    ShellFixture f;
    AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    delegate.togglePopover();
    QQuickView* view = delegate.popover()->view();
    QVERIFY(QTest::qWaitForWindowActive(view, 30'000));

    NativeMenu menu;
    QJSEngine& js = *view->engine();
    js.globalObject().setProperty(u"chosen"_s, u""_s);
    const QJSValue sections = js.evaluate(uR"([[{ title: "Alpha", action: function() { chosen = "alpha" } }],
                                                [], [{ title: "Beta", checked: true, action: function() { chosen = "beta" } }]])"_s);
    QVERIFY(menu.popup(view->rootObject(), 10, 20, sections, 200));
    QVERIFY(menu.isOpen());
    QVERIFY(PopupMenus::shared().isOpen());
    QMenu* native = menu.lastMenuForTesting();
    QVERIFY(native != nullptr);
    QCOMPARE(native->minimumWidth(), 200);
    const QList<QAction*> actions = native->actions();
    QCOMPARE(actions.size(), 3);
    QVERIFY(actions[1]->isSeparator());
    QVERIFY(!actions[0]->isCheckable());
    QVERIFY(actions[2]->isChecked());

    // The menu taking activation is not the user clicking elsewhere.
    QWindow other;
    other.resize(100, 100);
    other.show();
    other.requestActivate();
    QTRY_VERIFY(other.isActive());
    QVERIFY(delegate.popover()->isShown());

    // Choosing runs the item's action once the menu is gone, and the popup takes activation back.
    actions[2]->trigger();
    native->close();
    QTRY_COMPARE(js.globalObject().property(u"chosen"_s).toString(), u"beta"_s);
    QVERIFY(!menu.isOpen());
    QVERIFY(!PopupMenus::shared().isOpen());
    QTRY_VERIFY(view->isActive());
    QVERIFY(delegate.popover()->isShown());

    // After that, losing activation closes it again.
    other.requestActivate();
    QTRY_VERIFY(!delegate.popover()->isShown());
}

QTEST_MAIN(PopoverTest)
#include "tst_popover.moc"
