#include "ScreenScene.h"
#include "components/NativeMenu.h"
#include "store/StoreFixture.h"
#include "views/screens/ScreenServices.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;
using quorvane::testing::Browser;
using quorvane::testing::run;
using quorvane::testing::ScreenScene;
using quorvane::testing::StoreFixture;

namespace {

const QString token = u"tok_settings_0123456789"_s;

int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

double luminance(const QColor& c)
{
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// The settings page over the real store, preferences and notification manager, against the
// simulator and a notification server on the test's private bus.
class SettingsViewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreFixture> f;
    std::unique_ptr<ScreenScene> scene;

    DeploymentStore& openSignedIn()
    {
        DeploymentStore& store = f->startStore(token);
        if (!f->settle()) {
            qFatal("the store did not load");
        }
        scene = std::make_unique<ScreenScene>(QSize(380, 456));
        if (!scene->load(u"SettingsView"_s, {{u"store"_s, QVariant::fromValue<QObject*>(&store)}})) {
            qFatal("the page did not load");
        }
        return store;
    }

    [[nodiscard]] QQuickItem* item(const QString& name) const { return scene->item(name); }

    [[nodiscard]] QString text(const QString& name) const { return scene->text(name); }

    // Scrolls to the item and clicks it.
    void click(const QString& name) { scene->click(item(name)); }

    // The lines of an open native menu: titles, "-" for a separator, "*" before a checked item.
    static QStringList lines(const QMenu* menu)
    {
        QStringList list;
        for (const QAction* action : menu->actions()) {
            list << (action->isSeparator() ? u"-"_s
                                           : (action->isChecked() ? u"*"_s : QString()) + action->text());
        }
        return list;
    }

public:
    static void initMain() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

private Q_SLOTS:
    void init()
    {
        ScreenScene::setDark(false);
        f = std::make_unique<StoreFixture>();
        useServices(*f->settings, *f->notifications);
        f->sim.addToken(token, ApiSimulator::TokenKind::Valid);
        f->sim.setUser(u"usr0000000000000000000001"_s, u"ada@example.com"_s, u"Ada Lovelace"_s, u"ada"_s);
    }

    void cleanup()
    {
        scene.reset();
        f.reset();
    }

    void userAccount_data()
    {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("username");
        QTest::addColumn<QString>("shownName");
        QTest::addColumn<QString>("initial");
        QTest::newRow("name") << std::optional(u"ada lovelace"_s) << std::optional(u"ada"_s)
                              << u"ada lovelace"_s << u"A"_s;
        QTest::newRow("user name only")
            << std::optional<QString>() << std::optional(u"zed"_s) << u"zed"_s << u"Z"_s;
        QTest::newRow("email only") << std::optional<QString>() << std::optional<QString>()
                                    << u"ada@example.com"_s << u"A"_s;
        QTest::newRow("accented") << std::optional(u"émile"_s) << std::optional<QString>() << u"émile"_s
                                  << u"É"_s;
    }

    void userAccount()
    {
        // Nothing in the page complains (a binding on a missing value, a type error).
        QTest::failOnWarning(QRegularExpression(u".*"_s));
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, username);
        QFETCH(QString, shownName);
        QFETCH(QString, initial);
        f->sim.setUser(u"usr0000000000000000000001"_s, u"ada@example.com"_s, name, username);
        openSignedIn();
        QTRY_VERIFY(ScreenScene::shown(item(u"accountSection"_s)));
        QCOMPARE(text(u"accountTitle"_s), shownName);
        QCOMPARE(text(u"accountSubtitle"_s), u"ada@example.com"_s);
        QCOMPARE(text(u"initial"_s), initial);
        QTRY_VERIFY(ScreenScene::shown(item(u"teamSection"_s)));
        QCOMPARE(text(u"teamChoice"_s), u"Personal account"_s);
        const QString shot =
            u"settings-user-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
        scene->grab(shot);
        ScreenScene::setDark(true);
        // The avatar's letter is drawn in the page colour on the text colour, in both appearances.
        const QImage dark = scene->grab(shot + u"-dark"_s);
        QQuickItem* avatar = item(u"initial"_s)->parentItem();
        QCOMPARE(dark.pixelColor(scene->sceneRect(avatar).topLeft().toPoint() + QPoint(20, 4)),
                 Theme::shared().primaryText());
    }

    void scopedAccount_data()
    {
        QTest::addColumn<QStringList>("projects");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("no projects") << QStringList() << u"Limited to a team or project"_s;
        QTest::newRow("two projects") << QStringList{u"alpha"_s, u"beta"_s} << u"alpha, beta"_s;
    }

    // A token limited to a team shows no user and no team choice.
    void scopedAccount()
    {
        QFETCH(QStringList, projects);
        QFETCH(QString, subtitle);
        f->sim.setTokenKind(token, ApiSimulator::TokenKind::Scoped);
        qint64 updated = f->sim.now();
        for (const QString& project : projects) {
            // The service lists the most recently updated first.
            f->sim.addProject({}, f->sim.newProjectId(), project, {}, updated--);
        }
        DeploymentStore& store = openSignedIn();
        QVERIFY(store.isScopedToken());
        QCOMPARE(store.projects().size(), projects.size());
        QTRY_VERIFY(ScreenScene::shown(item(u"accountSection"_s)));
        QCOMPARE(text(u"accountTitle"_s), u"Limited access token"_s);
        QCOMPARE(text(u"accountSubtitle"_s), subtitle);
        QVERIFY(!item(u"initial"_s)->isVisible());
        QVERIFY(!item(u"teamSection"_s)->isVisible());
        scene->grab(u"settings-scoped-"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'));
    }

    // The Team card's menu lists the personal account, then every team by name or slug (a limited
    // one marked), checks the current one, and switches the account.
    void teamMenu()
    {
        f->sim.addTeam(u"team_acme000000000000000000"_s, u"acme"_s, u"Acme Inc"_s);
        f->sim.addTeam(u"team_bare000000000000000000"_s, u"bare-slug"_s);
        f->sim.addTeam(u"team_mfa0000000000000000000"_s, u"guarded"_s, u"Guarded"_s, {u"mfa"_s}, u"MEMBER"_s);
        DeploymentStore& store = openSignedIn();
        QCOMPARE(store.teams().size(), 3);
        QQuickItem* dropdown = item(u"teamMenu"_s);
        QCOMPARE(dropdown->size(), dropdown->parentItem()->size());
        auto* menu = dropdown->findChild<NativeMenu*>();
        QVERIFY(menu);

        click(u"teamMenu"_s);
        QTRY_VERIFY(menu->isOpen());
        QMenu* shown = menu->lastMenuForTesting();
        QCOMPARE(lines(shown), (QStringList{u"All Teams"_s, u"*Personal account"_s, u"-"_s, u"Acme Inc"_s, u"bare-slug"_s,
                                            u"Guarded\tLimited"_s}));
        QAction* bare = shown->actions().at(4);
        QTest::mouseClick(shown, Qt::LeftButton, {}, shown->actionGeometry(bare).center());
        QTRY_VERIFY(!menu->isOpen());
        QTRY_VERIFY(store.selectedTeam().has_value());
        QCOMPARE(store.selectedTeam()->id, u"team_bare000000000000000000"_s);
        QTRY_COMPARE(text(u"teamChoice"_s), u"bare-slug"_s);
        QVERIFY(f->settle());

        click(u"teamMenu"_s);
        QTRY_VERIFY(menu->isOpen());
        shown = menu->lastMenuForTesting();
        QCOMPARE(lines(shown), (QStringList{u"All Teams"_s, u"Personal account"_s, u"-"_s, u"Acme Inc"_s, u"*bare-slug"_s,
                                            u"Guarded\tLimited"_s}));
        QTest::mouseClick(shown, Qt::LeftButton, {}, shown->actionGeometry(shown->actions().at(1)).center());
        QTRY_VERIFY(!store.selectedTeam().has_value());
        QTRY_COMPARE(text(u"teamChoice"_s), u"Personal account"_s);
    }

    // "Watch every team" shows once the user has a team, off at first, and keeps what it is switched to.
    void watchEveryTeamSwitch()
    {
        f->sim.addTeam(u"team_acme000000000000000000"_s, u"acme"_s, u"Acme Inc"_s);
        DeploymentStore& store = openSignedIn();
        QTRY_VERIFY(ScreenScene::shown(item(u"watchEveryTeam"_s)));
        QCOMPARE(item(u"watchEveryTeam"_s)->property("title").toString(), u"Watch every team"_s);
        QVERIFY(!item(u"watchEveryTeamSwitch"_s)->property("checked").toBool());
        QVERIFY(!store.watch().isRunning());
        click(u"watchEveryTeamSwitch"_s);
        QVERIFY(f->settings->watchEveryTeam());
        QTRY_VERIFY(item(u"watchEveryTeamSwitch"_s)->property("checked").toBool());
        QVERIFY(store.watch().isRunning());
        QSettings stored(f->settings->fileName(), QSettings::IniFormat);
        QCOMPARE(stored.value(u"watchEveryTeam"_s).toBool(), true);
        scene->grab(u"settings-watch-every-team"_s);
        click(u"watchEveryTeamSwitch"_s);
        QVERIFY(!f->settings->watchEveryTeam());
        QVERIFY(!store.watch().isRunning());
    }

    // Turning notifications off takes both kind switches and their dividers away at once, and
    // leaves their stored values as they were.
    void notificationKindsFollowTheMainSwitch()
    {
        f->settings->setNotifyOnSuccess(true);
        f->settings->setNotifyOnFailure(false);
        openSignedIn();
        QQuickItem* card = item(u"notifyOnFailure"_s)->parentItem();
        QTRY_VERIFY(ScreenScene::shown(item(u"notifyOnFailure"_s)));
        QTRY_VERIFY(ScreenScene::shown(item(u"notifyOnSuccess"_s)));
        QVERIFY(!item(u"notifyOnFailureSwitch"_s)->property("checked").toBool());
        QVERIFY(item(u"notifyOnSuccessSwitch"_s)->property("checked").toBool());
        const qreal fullHeight = card->height();
        scene->grab(u"settings-notifications-on"_s);

        click(u"notificationsEnabledSwitch"_s);
        QVERIFY(!f->settings->notificationsEnabled());
        QVERIFY(!item(u"notifyOnFailure"_s)->isVisible());
        QVERIFY(!item(u"notifyOnSuccess"_s)->isVisible());
        // Only the main switch row and the permission row (with its divider) are left, if any.
        const qreal rowHeight = item(u"notificationsEnabled"_s)->height() + 24;
        QTRY_COMPARE(card->height(), fullHeight - 2 * rowHeight - 2);
        QVERIFY(f->settings->notifyOnSuccess());
        QVERIFY(!f->settings->notifyOnFailure());
        QSettings stored(f->settings->fileName(), QSettings::IniFormat);
        QCOMPARE(stored.value(u"notificationsEnabled"_s).toBool(), false);
        QCOMPARE(stored.value(u"notifyOnSuccess"_s).toBool(), true);
        QCOMPARE(stored.value(u"notifyOnFailure"_s).toBool(), false);
        scene->grab(u"settings-notifications-off"_s);

        click(u"notificationsEnabledSwitch"_s);
        QVERIFY(f->settings->notificationsEnabled());
        QTRY_VERIFY(ScreenScene::shown(item(u"notifyOnSuccess"_s)));
        QVERIFY(item(u"notifyOnSuccessSwitch"_s)->property("checked").toBool());
        click(u"notifyOnFailureSwitch"_s);
        QVERIFY(f->settings->notifyOnFailure());
        QVERIFY(item(u"notifyOnFailureSwitch"_s)->property("checked").toBool());
        // A change made elsewhere shows too: the switches stay bound.
        f->settings->setNotifyOnFailure(false);
        QVERIFY(!item(u"notifyOnFailureSwitch"_s)->property("checked").toBool());
    }

    void dynamicIconSwitch()
    {
        openSignedIn();
        QSignalSpy announced(&f->messages, &MessageCenter::menuBarIconSettingChanged);
        QVERIFY(item(u"dynamicMenuBarIconSwitch"_s)->property("checked").toBool());
        click(u"dynamicMenuBarIconSwitch"_s);
        QVERIFY(!f->settings->dynamicMenuBarIcon());
        QVERIFY(!item(u"dynamicMenuBarIconSwitch"_s)->property("checked").toBool());
        QTRY_COMPARE(announced.size(), 1);
    }

    // The permission row shows while no notification server answers, and asks again when pressed.
    void permissionButton()
    {
        openSignedIn();
        QTRY_VERIFY(f->notifications->isAuthorized());
        QVERIFY(!item(u"grantPermission"_s)->isVisible());

        f->recorder.stop();
        run(f->notifications->checkAuthorization());
        QVERIFY(!f->notifications->isAuthorized());
        QTRY_VERIFY(ScreenScene::shown(item(u"grantPermission"_s)));
        scene->grab(u"settings-permission"_s);
        // Pressed while there is still no server: nothing changes.
        click(u"grantPermission"_s);
        QTest::qWait(200);
        QTRY_VERIFY(ScreenScene::shown(item(u"grantPermission"_s)));

        QVERIFY(f->recorder.start());
        click(u"grantPermission"_s);
        QTRY_VERIFY(f->notifications->isAuthorized());
        QVERIFY(!item(u"grantPermission"_s)->isVisible());
    }

    // Tab reaches every control of the page in order, scrolls each into view, and each shows its
    // ring, clear of the control's fill and apart from what surrounds it, on and off, in both
    // appearances.
    void tabShowsEveryControlWithItsRing_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void tabShowsEveryControlWithItsRing()
    {
        QFETCH(bool, dark);
        ScreenScene::setDark(dark);
        openSignedIn();
        // A switch that is off as well as ones that are on.
        f->settings->setNotifyOnSuccess(false);
        scene->window().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&scene->window()));
        QQuickItem* flick = nullptr;
        for (QQuickItem* up : scene->page()->findChildren<QQuickItem*>()) {
            if (up->inherits("QQuickFlickable")) {
                flick = up;
                break;
            }
        }
        QVERIFY(flick);

        const QStringList expected = {u"teamMenu"_s, u"notificationsEnabledSwitch"_s, u"notifyOnFailureSwitch"_s,
                                      u"notifyOnSuccessSwitch"_s, u"dynamicMenuBarIconSwitch"_s, u"starLink"_s,
                                      u"issueLink"_s, u"signOutButton"_s, u"quitButton"_s};
        QStringList seen;
        for (int i = 0; i < expected.size() + 2 && seen.size() < expected.size(); ++i) {
            QTest::keyClick(&scene->window(), Qt::Key_Tab);
            QQuickItem* focused = scene->window().activeFocusItem();
            QVERIFY(focused);
            if (!expected.contains(focused->objectName())) {
                continue;
            }
            seen << focused->objectName();
            QQuickTest::qWaitForPolish(&scene->window());
            // In view, with room for the ring.
            const QRectF inView = focused->mapRectToItem(flick, QRectF(0, 0, focused->width(), focused->height()));
            QVERIFY2(inView.top() >= 0 && inView.bottom() <= flick->height(),
                     qPrintable(focused->objectName() + u" is out of view"_s));

            auto* ring = focused->findChild<QQuickItem*>(u"focusRing"_s);
            QVERIFY2(ring && ring->isVisible(), qPrintable(focused->objectName() + u" shows no ring"_s));
            const QImage image = scene->grab();
            const QRectF r = ScreenScene::sceneRect(ring);
            // Down the middle of the ring's 2-point top edge: what lies outside it, the ring, and what
            // lies just inside it.
            const int x = qRound(r.center().x());
            const QColor ringPixel = image.pixelColor(x, qRound(r.top()));
            const QColor outside = image.pixelColor(x, qFloor(r.top()) - 1);
            const QColor inside = image.pixelColor(x, qCeil(r.top()) + 2);
            const QString name = focused->objectName();
            // The accent, but the primary text colour round a switch that is on.
            const QColor ringColor = ring->property("border").value<QObject*>()->property("color").value<QColor>();
            QVERIFY2(distance(ringPixel, ringColor) <= 40, qPrintable(u"%1: ring pixel %2"_s.arg(name, ringPixel.name())));
            QVERIFY2(contrast(ringPixel, outside) >= 3.0,
                     qPrintable(u"%1: ring %2 against %3 outside it"_s.arg(name, ringPixel.name(), outside.name())));
            QVERIFY2(contrast(ringPixel, inside) >= 3.0,
                     qPrintable(u"%1: ring %2 against %3 inside it"_s.arg(name, ringPixel.name(), inside.name())));
        }
        QCOMPARE(seen, expected);
        ScreenScene::setDark(false);
    }

    void cleanupTestCase() { QCoreApplication::setApplicationVersion({}); }

    void signOutConfirmation_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("signsOut");
        QTest::newRow("Cancel") << u"cancel"_s << false;
        QTest::newRow("Escape") << u"escape"_s << false;
        QTest::newRow("Sign out") << u"confirm"_s << true;
    }

    void signOutConfirmation()
    {
        QFETCH(QString, answer);
        QFETCH(bool, signsOut);
        DeploymentStore& store = openSignedIn();
        const auto findDialog = [this] {
            return QPointer<QObject>(scene->page()->findChild<QObject*>(u"signOutConfirmation"_s));
        };
        // The dialog is made when asked for.
        QVERIFY(!findDialog());

        click(u"signOutButton"_s);
        QTRY_VERIFY(findDialog());
        QPointer<QObject> dialog = findDialog();
        QTRY_VERIFY(dialog->property("opened").toBool());
        QVERIFY(scene->page()->property("showLogoutConfirmation").toBool());
        QCOMPARE(text(u"dialogTitle"_s), u"Sign out"_s);
        QCOMPARE(
            text(u"dialogMessage"_s),
            u"Are you sure you want to sign out? Your access token will be removed from your keyring."_s);
        QCOMPARE(text(u"dialogCancel"_s), u"Cancel"_s);
        QCOMPARE(text(u"dialogConfirm"_s), u"Sign out"_s);
        scene->grab(u"settings-confirmation"_s);
        // The page under it takes no clicks meanwhile.
        QTest::mouseClick(&scene->window(), Qt::LeftButton, {}, QPoint(190, 10));
        QVERIFY(dialog->property("visible").toBool());

        if (answer == u"cancel"_s) {
            click(u"dialogCancel"_s);
        } else if (answer == u"escape"_s) {
            QTest::keyClick(&scene->window(), Qt::Key_Escape);
        } else {
            click(u"dialogConfirm"_s);
        }
        QTRY_VERIFY(!dialog || !dialog->property("visible").toBool());
        QVERIFY(!scene->page()->property("showLogoutConfirmation").toBool());
        // And gone once closed.
        QTRY_VERIFY(!findDialog());
        QCOMPARE(store.isAuthenticated(), !signsOut);
        QVERIFY(f->settle());
        QCOMPARE(f->secrets->has(QString(KeychainManager::tokenKey)), !signsOut);
        if (!signsOut) {
            // The keyboard is back on the button that asked, not on the window's root item, which
            // would leave Escape to close the popup.
            QQuickItem* focused = scene->window().activeFocusItem();
            QVERIFY2(focused != nullptr && focused->objectName() == u"signOutButton"_s,
                     qPrintable(focused != nullptr ? focused->objectName() : u"nothing"_s));
            // It opens again.
            click(u"signOutButton"_s);
            QTRY_VERIFY(findDialog() && findDialog()->property("visible").toBool());
        }
    }

    void about_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("shown");
        QTest::newRow("version") << u"1.4.2"_s << u"v1.4.2"_s;
        QTest::newRow("none") << QString() << u"v?"_s;
    }

    // The version, the two project links and Quit.
    void about()
    {
        QFETCH(QString, version);
        QFETCH(QString, shown);
        Browser browser;
        QCoreApplication::setApplicationVersion(version);
        openSignedIn();
        QCOMPARE(text(u"version"_s), shown);

        click(u"starLink"_s);
        click(u"issueLink"_s);
        QCOMPARE(browser.opened, (QList<QUrl>{QUrl(u"https://github.com/quorvane/quorvane"_s),
                                              QUrl(u"https://github.com/quorvane/quorvane/issues"_s)}));
        QCOMPARE(
            text(u"keyringNote"_s),
            u"Your access token is stored securely in your system keyring and will be removed when you sign out."_s);

        QSignalSpy quit(&scene->engine(), &QQmlEngine::quit);
        click(u"quitButton"_s);
        QCOMPARE(quit.size(), 1);
        scene->grab(u"settings-bottom"_s);
    }
};

QTEST_MAIN(SettingsViewTest)

#include "tst_settings_view.moc"
