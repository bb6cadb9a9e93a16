// The colours as they reach the screen: the real popup signed in to the demo account, rendered
// offscreen on every page in both appearances. Every text, icon, state dot, control edge and switch
// is measured from the pixels, its ink against what it sits on, not from the colours asked for:
// antialiasing, opacity and the fill under a hovered row all count.
#include "components/Appearance.h"
#include "components/IconFont.h"
#include "components/InterfaceFont.h"
#include "components/SoftwareRendering.h"
#include "components/Theme.h"
#include "demo/DemoService.h"
#include "shell/AppDelegate.h"
#include "shell/DemoMode.h"
#include "shell/Popover.h"
#include "store/DeploymentStore.h"
#include "support/Contrast.h"

#include <QApplication>
#include <QDir>
#include <QJSValue>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::testing::contrast;
using quorvane::testing::inkColor;
using quorvane::testing::surroundingColor;

namespace {

// The kind of page the main view is on, such as list, detail or settings. currentDestination is a
// JavaScript object, hence the QJSValue; one without a kind matches none of the names show() waits
// for.
QString destination(QQuickItem* main)
{
    return main->property("currentDestination").value<QJSValue>().property(u"kind"_s).toString();
}

// opacity() is the item's own value, so the ancestors' are multiplied in: 0.5 inside a parent at
// 0.5 draws at 0.25. measure() uses the product to pass over what has faded out.
qreal effectiveOpacity(const QQuickItem* item)
{
    qreal opacity = 1;
    for (; item != nullptr; item = item->parentItem()) {
        opacity *= item->opacity();
    }
    return opacity;
}

// The part of the item's rectangle that is on screen: inside the window and every clipping ancestor.
QRect shownRect(const QQuickItem* item, QRectF local, const QSize& window)
{
    // From here on the rectangle is in scene coordinates, and callers use it to index pixels of
    // the grabbed image, so a scene unit and an image pixel must be the same size.
    QRectF r = item->mapRectToScene(local);
    for (const QQuickItem* up = item->parentItem(); up != nullptr; up = up->parentItem()) {
        // A row 40 high with 30 of it past the bottom edge of a clipping list comes back 10 high.
        // One wholly outside comes back empty, which measure() sorts out by its size.
        if (up->clip()) {
            r &= up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
        }
    }
    r &= QRectF(QPointF(0, 0), QSizeF(window));
    return r.toAlignedRect().intersected(QRect(QPoint(0, 0), window));
}

// Every item drawn under the root, in the item tree (a list's rows are not its children as objects).
QList<QQuickItem*> itemsUnder(QQuickItem* root)
{
    // The list grows while it is walked, breadth first, so parents come before their children.
    // Going by index matters, because append() may move the storage and break iterators. Hidden
    // items are included. The pointers are borrowed and may dangle once the event loop has run.
    QList<QQuickItem*> items{root};
    for (qsizetype i = 0; i < items.size(); ++i) {
        items.append(items.at(i)->childItems());
    }
    return items;
}

QQuickItem* named(QQuickItem* root, const QString& name)
{
    for (QQuickItem* item : itemsUnder(root)) {
        if (item->objectName() == name) {
            return item;
        }
    }
    return nullptr;
}

// The engine adds a suffix of its own to the class name of a type written in QML, as in
// StatusDot_QMLTYPE_12, so the start is compared. A longer type name that begins the same way
// would match as well.
bool isType(const QObject* object, const char* qmlType)
{
    return QString::fromLatin1(object->metaObject()->className()).startsWith(QLatin1String(qmlType));
}

QString describe(const QQuickItem* item)
{
    QString what = item->property("text").toString().left(40);
    // 0xe000 starts Unicode's private use area, where icon fonts keep their glyphs. Such text says
    // nothing in a message, so the objectName or class stands in, with the nearest named ancestor.
    if (what.isEmpty() || what.at(0).unicode() >= 0xe000) {
        what = item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className()) : item->objectName();
        for (const QQuickItem* up = item->parentItem(); up != nullptr && what.size() < 60; up = up->parentItem()) {
            if (!up->objectName().isEmpty()) {
                what += u" in "_s + up->objectName();
                break;
            }
        }
    }
    return what;
}

} // namespace

// The tests share one popup and one signed-in store, so their order counts. Qt Test runs the slots
// as declared: initTestCase(), then the focus ring test, which needs the account signed in, then
// pagesStandOut(), whose last rows sign it out. The two after that build windows of their own and
// do not need the account.
class tst_palette_drawn : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void focusRingStandsOutOfASwitchThatIsOn_data();
    void focusRingStandsOutOfASwitchThatIsOn();
    void pagesStandOut_data();
    void pagesStandOut();
    void stateDotsStandOut_data();
    void stateDotsStandOut();
    void mediumDrawsHeavierThanRegular();

private:
    enum class Page { List, HoveredRow, Detail, BuildingDetail, Settings, SettingsEnd, SignOutQuestion, SignIn, Token };
    bool show(Page page);
    QStringList measure(QQuickItem* under, int* measured);

    // Members are destroyed in reverse order, so the delegate goes before the demo service.
    std::unique_ptr<DemoService> m_demo;
    std::unique_ptr<AppDelegate> m_delegate;
    QQuickView* m_view = nullptr;
    QPointer<QQuickItem> m_main;
};

void tst_palette_drawn::initTestCase()
{
    // A deployment that starts building at once and stays so, beside the account's history.
    DemoTiming timing;
    // Equal minimum and maximum take the chance out of the timings. The short first steps bring a
    // deployment to building soon after the start, and 30 minutes there is meant to outlast the
    // run.
    timing.firstDelay = std::chrono::milliseconds(100);
    timing.minQueued = timing.maxQueued = timing.minInitializing = timing.maxInitializing = std::chrono::milliseconds(50);
    timing.minBuilding = timing.maxBuilding = timing.minInterval = timing.maxInterval = std::chrono::minutes(30);
    timing.failureRatio = 0;
    timing.seed = 27;
    m_demo = std::make_unique<DemoService>(timing);
    QVERIFY(m_demo->start());
    // The order matters: the service is running before demo mode is set up on it, and that is done
    // before sharedCollaborators() hands the delegate what it works with.
    setUpDemoMode(*m_demo);
    m_delegate = std::make_unique<AppDelegate>(AppDelegate::sharedCollaborators(), AppDelegate::Tray::Always);
    m_delegate->applicationDidFinishLaunching();
    QTRY_VERIFY_WITH_TIMEOUT(DeploymentStore::shared().deployments().size() >= 8, 20'000);
    const auto building = [] {
        const auto& deployments = DeploymentStore::shared().deployments();
        return std::any_of(deployments.cbegin(), deployments.cend(),
                           [](const Deployment& d) { return d.state == DeploymentState::Building; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(building(), 20'000);
    m_delegate->togglePopover();
    m_view = m_delegate->popover()->view();
    QVERIFY(m_view);
    QTRY_VERIFY(m_view->isExposed());
    m_main = m_view->rootObject()->findChild<QQuickItem*>(u"mainView"_s);
    QVERIFY(m_main);
}

void tst_palette_drawn::cleanupTestCase()
{
    Appearance::shared().setForcedScheme(Appearance::Scheme::Light);
}

// Goes to the page from the list (or, for the sign-in steps, signs out first) and lets it settle.
bool tst_palette_drawn::show(Page page)
{
    // Takes the pointer away from the row where HoveredRow left it, so that the highlight does not
    // carry over into the next page.
    QTest::mouseMove(m_view, QPoint(370, 490));
    // Signing out takes the main view away.
    const bool signedIn = DeploymentStore::shared().isAuthenticated();
    // True in one case: signed out while the page needs the main view. Signed in and asked for a
    // sign-in step goes on, as the switch below signs out itself.
    if (signedIn != (page != Page::SignIn && page != Page::Token) && !signedIn) {
        return false;
    }
    if (signedIn && destination(m_main) != u"list"_s) {
        QMetaObject::invokeMethod(m_main, "goBack");
        if (!QTest::qWaitFor([&] { return destination(m_main) == u"list"_s; }, 2000)) {
            return false;
        }
    }
    QQuickItem* listView = signedIn ? named(m_main, u"deploymentListView"_s) : nullptr;
    switch (page) {
    case Page::List:
        break;
    case Page::HoveredRow: {
        auto* fill = named(m_main, u"hoverFill"_s);
        if (fill == nullptr) {
            return false;
        }
        QQuickItem* row = fill->parentItem();
        QTest::mouseMove(m_view, row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        break;
    }
    case Page::Detail:
    case Page::BuildingDetail: {
        const auto& deployments = DeploymentStore::shared().deployments();
        int index = 0;
        if (page == Page::BuildingDetail) {
            index = -1;
            for (int i = 0; i < deployments.size(); ++i) {
                if (deployments.at(i).state == DeploymentState::Building) {
                    index = i;
                    break;
                }
            }
            if (index < 0) {
                qWarning("the demo account has no building deployment");
                return false;
            }
        }
        // Functions written in QML without parameter types take QVariant, so the index is passed
        // as one; a plain int argument would not match. It is a position in the store's list, and
        // open has to count the same way.
        QMetaObject::invokeMethod(listView, "open", Q_ARG(QVariant, index));
        if (!QTest::qWaitFor([&] { return destination(m_main) == u"detail"_s; }, 2000)) {
            return false;
        }
        break;
    }
    case Page::Settings:
    case Page::SettingsEnd:
    case Page::SignOutQuestion: {
        // This is a toggle, so it relies on the return to the list above: with the settings
        // already showing it would not open them.
        QMetaObject::invokeMethod(m_main, "toggleSettings");
        if (!QTest::qWaitFor([&] { return destination(m_main) == u"settings"_s; }, 2000)) {
            qWarning() << "on" << destination(m_main) << "after opening the settings";
            return false;
        }
        auto* settings = named(m_view->rootObject(), u"settingsPage"_s);
        if (settings == nullptr) {
            qWarning("no settings page");
            return false;
        }
        // Set both ways, so that a question left open by an earlier row is closed again for the
        // plain settings pages.
        settings->setProperty("showLogoutConfirmation", page == Page::SignOutQuestion);
        for (QQuickItem* item : itemsUnder(settings)) {
            if (item->inherits("QQuickFlickable")) {
                // Contents 900 high in a view of 500 scroll to 400; contents that fit give a
                // difference of zero or less, which max() turns into 0. The loop stops at the
                // first Flickable breadth first.
                const qreal end = std::max(0.0, item->property("contentHeight").toReal() - item->height());
                item->setProperty("contentY", page == Page::SettingsEnd ? end : 0.0);
                break;
            }
        }
        break;
    }
    case Page::SignIn:
    case Page::Token: {
        // Four rows come here, and the first of them signs out; the others find it done.
        if (DeploymentStore::shared().isAuthenticated()) {
            DeploymentStore::shared().signOut();
        }
        QQuickItem* login = nullptr;
        if (!QTest::qWaitFor([&] {
                login = named(m_view->rootObject(), u"loginView"_s);
                return login != nullptr && login->isVisible();
            }, 3000)) {
            return false;
        }
        // This tells the two sign-in steps apart. It is written both ways because the login view
        // may still hold the value of the row before.
        login->setProperty("browserOpened", page == Page::Token);
        break;
    }
    }
    // Slides, fades and the hover fill take well under this.
    QTest::qWait(700);
    return true;
}

// Each text, icon, dot, edge and switch shown under the item, measured on the window's pixels; the
// failures as lines.
QStringList tst_palette_drawn::measure(QQuickItem* under, int* measured)
{
    // RGB32 has no alpha, so the pixels read below are the colours as composed on the window.
    const QImage image = m_view->grabWindow().convertToFormat(QImage::Format_RGB32);
    // For a look at what was measured.
    if (const QString dir = qEnvironmentVariable("QUORVANE_SCREENSHOTS"); !dir.isEmpty()) {
        QDir().mkpath(dir);
        // The comma with its blank goes first: "list, dark" becomes list-dark.png. With the blanks
        // replaced first, the comma would stay in the name.
        image.save(QDir(dir).filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u", "_s, u"-"_s).replace(u' ', u'-')
                                      + u".png"_s));
    }
    const QSize size = image.size();
    const QString iconFont = Theme::shared().iconFont();
    QStringList failures;
    const auto check = [&](const QQuickItem* item, const QColor& ink, const QColor& ground, double minimum) {
        ++*measured;
        const double ratio = contrast(ink, ground);
        if (ratio < minimum) {
            failures << u"%1: %2 on %3, %4 : 1 (at least %5)"_s.arg(describe(item), ink.name(), ground.name())
                            .arg(ratio, 0, 'f', 2)
                            .arg(minimum);
        }
    };
    for (QQuickItem* item : itemsUnder(under)) {
        // isVisible() takes hidden ancestors into account but not opacity, hence the separate test
        // for what has faded out.
        if (!item->isVisible() || effectiveOpacity(item) < 0.01 || item->width() < 1 || item->height() < 1) {
            continue;
        }
        if (item->inherits("QQuickText")) {
            const QString text = item->property("text").toString().trimmed();
            if (text.isEmpty()) {
                continue;
            }
            const QRect r = shownRect(item, item->boundingRect(), size);
            if (r.width() < 3 || r.height() < 3) {
                continue;
            }
            const QFont font = item->property("font").value<QFont>();
            const bool icon = font.family() == iconFont;
            // Large text may do with 3 : 1. A label of 20 pixels counts as large if bold and as
            // normal text if not; a font sized in points reports -1 here and gets the stricter
            // 4.5.
            const bool large = font.pixelSize() >= 24 || (font.pixelSize() >= 19 && font.bold());
            const QColor ground = surroundingColor(image, r);
            check(item, inkColor(image, r, ground), ground, icon || large ? 3.0 : 4.5);
        } else if (isType(item, "StatusDot")) {
            const QRect r = shownRect(item, QRectF(0, 0, item->width(), item->height()), size);
            // A dot partly scrolled away is skipped: the centre of what is left would not be the
            // centre of the dot.
            if (r.width() < item->width() || r.height() < item->height()) {
                continue;
            }
            // Clear of the pulse, which fades out before it grows that far.
            const QColor ground = surroundingColor(image, r.adjusted(-10, -10, 10, 10));
            check(item, image.pixelColor(r.center()), ground, 3.0);
        } else if (item->objectName() == u"track"_s) {
            // This branch stands before the one for rectangles, so a track that is itself a
            // Rectangle is measured as a switch and not by its border.
            const QRect r = shownRect(item, QRectF(0, 0, item->width(), item->height()), size);
            if (r.width() < item->width() || r.height() < item->height()) {
                continue;
            }
            // Taken one pixel below the top edge, half way along, a spot the knob must leave free
            // for this to be the track's own colour.
            const QColor track = image.pixelColor(r.center().x(), r.top() + 1);
            check(item, track, surroundingColor(image, r.adjusted(-3, -3, 3, 3)), 3.0);
            if (QQuickItem* knob = named(item, u"knob"_s)) {
                check(knob, image.pixelColor(knob->mapToScene(QPointF(knob->width() / 2, knob->height() / 2)).toPoint()), track, 3.0);
            }
        } else if (item->inherits("QQuickRectangle")) {
            // Reading the pen makes one, black and 1 wide, that draws nothing until it is set.
            const auto* pen = item->property("border").value<QObject*>();
            const QColor edge = pen != nullptr ? pen->property("color").value<QColor>() : QColor();
            // Opaque black is what an unset pen reports, so a border of that colour is passed
            // over, as are those under a pixel wide or fully transparent.
            if (pen == nullptr || pen->property("width").toReal() < 1 || edge.alpha() == 0 || edge == QColor(Qt::black)) {
                continue;
            }
            const QRect r = shownRect(item, QRectF(0, 0, item->width(), item->height()), size);
            if (r.width() < 8 || r.height() < 8) {
                continue;
            }
            // The edge, or the fill where the fill stands out more: either shows where the control is.
            const QColor ground = surroundingColor(image, r.adjusted(-3, -3, 3, 3));
            // Two pixels wide and three high, at half height, away from rounded corners. With a
            // border 1 wide it holds one column of edge and one of fill.
            const QRect leftEdge(r.left(), r.center().y() - 1, 2, 3);
            check(item, inkColor(image, leftEdge, ground), ground, 3.0);
        }
    }
    return failures;
}

void tst_palette_drawn::pagesStandOut_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("dark");
    // The sign-in steps last: they sign the demo account out.
    const std::pair<const char*, Page> pages[] = {
        {"list", Page::List},
        {"a hovered row", Page::HoveredRow},
        {"a ready deployment", Page::Detail},
        {"a building deployment", Page::BuildingDetail},
        {"settings", Page::Settings},
        {"settings, scrolled to the end", Page::SettingsEnd},
        {"the sign-out question", Page::SignOutQuestion},
        {"sign-in", Page::SignIn},
        {"token", Page::Token},
    };
    for (const auto& [name, page] : pages) {
        for (const bool dark : {false, true}) {
            QTest::addRow("%s, %s", name, dark ? "dark" : "light") << int(page) << dark;
        }
    }
}

void tst_palette_drawn::pagesStandOut()
{
    QFETCH(int, page);
    QFETCH(bool, dark);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    QVERIFY(show(Page(page)));
    QQuickItem* under = m_view->rootObject();
    // The search starts at the window's contentItem, above the root object, so a dialog shown
    // outside the root is found too. The title's parent then limits the measuring to the question.
    if (Page(page) == Page::SignOutQuestion) {
        // What is behind the question is dimmed on purpose; the question itself must read.
        auto* title = named(m_view->contentItem(), u"dialogTitle"_s);
        QVERIFY(title);
        under = title->parentItem();
    }
    int measured = 0;
    const QStringList failures = measure(under, &measured);
    // Without a floor, a page that came up blank would give no failures and pass.
    QVERIFY2(measured >= 5, "too little on the page to measure");
    QVERIFY2(failures.isEmpty(), qPrintable(u"\n"_s + failures.join(u'\n')));
}

void tst_palette_drawn::focusRingStandsOutOfASwitchThatIsOn_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// The ring lies a point clear of the switch; against the blue of a switch that is on it must still
// show, not only against the card round it.
void tst_palette_drawn::focusRingStandsOutOfASwitchThatIsOn()
{
    QFETCH(bool, dark);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    QVERIFY(DeploymentStore::shared().isAuthenticated());
    QVERIFY(show(Page::Settings));
    QQuickItem* toggle = nullptr;
    for (QQuickItem* item : itemsUnder(m_view->rootObject())) {
        if (isType(item, "ToggleSwitch") && item->property("checked").toBool() && item->isVisible()) {
            toggle = item;
            break;
        }
    }
    QVERIFY2(toggle, "no switch that is on");
    m_view->requestActivate();
    // The Tab key and TabFocusReason both present the focus as coming from the keyboard; a ring
    // meant for keyboard users might stay hidden after a plain forceActiveFocus().
    QTest::keyClick(m_view, Qt::Key_Tab);
    toggle->forceActiveFocus(Qt::TabFocusReason);
    QTRY_VERIFY(toggle->hasActiveFocus());
    QQuickItem* ring = named(toggle, u"focusRing"_s);
    QVERIFY(ring);
    QTRY_VERIFY(ring->isVisible());
    QTest::qWait(200);
    const QImage image = m_view->grabWindow().convertToFormat(QImage::Format_RGB32);
    const QRect r = shownRect(toggle, QRectF(0, 0, toggle->width(), toggle->height()), image.size());
    const int y = r.center().y();
    // Samples at half height. With the switch's left edge at 100 the track is read at 103, the
    // card at 94 and the ring at 97 and 98; 99 is the gap. The knob of a switch that is on has to
    // be at the other end for 103 to be track.
    const QColor track = image.pixelColor(r.left() + 3, y);
    const QColor card = image.pixelColor(r.left() - 6, y);
    // The ring is the two points beyond the one-point gap.
    const QColor ringColor = inkColor(image, QRect(r.left() - 3, y - 1, 2, 3), card);
    QVERIFY2(contrast(ringColor, track) >= 3.0,
             qPrintable(u"ring %1 on the track %2: %3"_s.arg(ringColor.name(), track.name()).arg(contrast(ringColor, track))));
    QVERIFY2(contrast(ringColor, card) >= 3.0,
             qPrintable(u"ring %1 on the card %2: %3"_s.arg(ringColor.name(), card.name()).arg(contrast(ringColor, card))));
}

void tst_palette_drawn::stateDotsStandOut_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Every state's dot on the page and on the fill of a hovered row, whichever the demo shows now.
void tst_palette_drawn::stateDotsStandOut()
{
    QFETCH(bool, dark);
    Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    QQuickView view;
    view.resize(320, 60);
    view.engine()->addImportPath(u"qrc:/qt/qml"_s);
    QQmlComponent component(view.engine());
    // Fourteen dots in two rows of seven, the states listed twice. Index 9 lands at x = 10 + 40 *
    // 2 = 90 and y = 40, on the strip of subtleFill that starts at 30.
    component.setData("import QtQuick\nimport com.quorvane.components\n"
                      "Rectangle { width: 320; height: 60; color: Theme.pageBackground\n"
                      "  Rectangle { y: 30; width: 320; height: 30; color: Theme.subtleFill }\n"
                      "  Repeater { model: ['BUILDING', 'INITIALIZING', 'QUEUED', 'READY', 'CANCELED', 'ERROR', 'BLOCKED',"
                      "                     'BUILDING', 'INITIALIZING', 'QUEUED', 'READY', 'CANCELED', 'ERROR', 'BLOCKED']\n"
                      "    StatusDot { state: modelData; x: 10 + 40 * (index % 7); y: index < 7 ? 10 : 40 } } }\n",
                      QUrl(u"qrc:/dots.qml"_s));
    auto* root = qobject_cast<QQuickItem*>(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    root->setParentItem(view.contentItem());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // At the start of a pulse, where the ring has not left the dot.
    QTest::qWait(100);
    const QImage image = view.grabWindow().convertToFormat(QImage::Format_RGB32);
    QStringList failures;
    for (QQuickItem* item : itemsUnder(root)) {
        if (!isType(item, "StatusDot")) {
            continue;
        }
        const QRect r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
        // y is 10 in the upper row and 40 in the lower, so 30 parts them. The ground comes from
        // the theme here, not from the pixels.
        const QColor ground = item->y() < 30 ? Theme::shared().pageBackground() : Theme::shared().subtleFill();
        const QColor dot = image.pixelColor(r.center());
        if (contrast(dot, ground) < 3.0) {
            failures << u"%1 dot %2 on %3: %4 : 1"_s.arg(item->property("state").toString(), dot.name(), ground.name())
                            .arg(contrast(dot, ground), 0, 'f', 2);
        }
    }
    // setParentItem() placed the root in the window without giving up ownership, so the test
    // deletes it. This comes before the check, because QVERIFY2 returns from the function when it
    // fails.
    delete root;
    QVERIFY2(failures.isEmpty(), qPrintable(u"\n"_s + failures.join(u'\n')));
}

// A label asked for in Medium draws with more ink than the same label in Regular: the weight is a
// face of its own, not Regular under another name.
void tst_palette_drawn::mediumDrawsHeavierThanRegular()
{
    Appearance::shared().setForcedScheme(Appearance::Scheme::Light);
    QQuickView view;
    view.setColor(Qt::white);
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(300, 60);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nItem {\n"
                      "  Text { objectName: 'regular'; x: 4; y: 4; text: 'Deployments 0123'; color: '#000000';"
                      "         font.pixelSize: 13; font.weight: Font.Normal }\n"
                      "  Text { objectName: 'medium'; x: 4; y: 30; text: 'Deployments 0123'; color: '#000000';"
                      "         font.pixelSize: 13; font.weight: Font.Medium }\n}\n",
                      QUrl(u"qrc:/weights.qml"_s));
    auto* root = qobject_cast<QQuickItem*>(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    root->setParentItem(view.contentItem());
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.grabWindow().convertToFormat(QImage::Format_RGB32);
    // Adds up darkness over the label's rectangle: a white pixel gives 0, a black one 255,
    // antialiased edges something between. That needs the white window and black text set above.
    const auto ink = [&](const char* name) {
        auto* text = root->findChild<QQuickItem*>(QString::fromLatin1(name));
        const QRect r = text->mapRectToScene(text->boundingRect()).toAlignedRect();
        double sum = 0;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x) {
                sum += 255 - qGray(image.pixel(x, y));
            }
        }
        return sum;
    };
    const double regular = ink("regular");
    const double medium = ink("medium");
    // With no ink in the regular label, the comparison below would pass for whatever ink the
    // medium one drew.
    QVERIFY(regular > 0);
    // Inter's Medium stems are about a tenth heavier than its Regular ones at this size.
    QVERIFY2(medium > regular * 1.05, qPrintable(u"ink: regular %1, medium %2"_s.arg(regular).arg(medium)));
    delete root;
}

int main(int argc, char** argv)
{
    // The icon font and rendering choices come before the application object, the interface font
    // after it, because Qt's font database needs a QGuiApplication. QTEST_MAIN creates the
    // application itself, so main() is written out.
    preferMappedIconFont();
    useSoftwareRendering();
    QApplication app(argc, argv);
    useInterfaceFont();
    QCoreApplication::setOrganizationName(u"Quorvane"_s);
    QCoreApplication::setApplicationName(u"Quorvane"_s);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Declared after app, so the test object and the delegate it holds are destroyed while the
    // application still exists.
    tst_palette_drawn test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_palette_drawn.moc"
