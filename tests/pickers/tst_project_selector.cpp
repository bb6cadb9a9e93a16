#include "../shell/ShellFixture.h"
#include "components/NativeMenu.h"
#include "components/PopupMenus.h"
#include "shell/Popover.h"
#include "shell/PopoverContentController.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace quorvane;
using quorvane::simulator::ApiSimulator;

namespace {

constexpr auto token = "picker-test-token";
constexpr auto barComponent = R"(
import QtQuick
import com.quorvane.views.screens
ProjectSelectorView { width: 380 }
)";

// A signed-in store over the simulator, seeded by the test.
struct PickerFixture
{
    explicit PickerFixture(const std::function<void(ApiSimulator&)>& seed)
    {
        if (!sim.listen()) {
            qFatal("the simulator could not listen");
        }
        sim.addToken(QString::fromLatin1(token), ApiSimulator::TokenKind::Valid);
        seed(sim);
        auto secrets = std::make_unique<MemorySecretBackend>();
        secrets->add(QString(KeychainManager::tokenKey), QByteArray(token));
        keychain = std::make_unique<KeychainManager>(std::move(secrets));
        api = std::make_unique<VercelAPI>(*keychain, sim.baseUrl().toString());
        store = std::make_unique<DeploymentStore>(*api, *keychain, notifications, settings, messages);
    }

    ~PickerFixture()
    {
        view.reset();
        if (!QTest::qWaitFor([this] { return store->pendingTasks() == 0; }, 20'000)) {
            qFatal("the store's background tasks did not finish");
        }
    }

    [[nodiscard]] bool settle() const
    {
        return QTest::qWaitFor([this] { return store->pendingTasks() == 0 && store->isAuthenticated(); },
                               10'000);
    }

    // The bar alone in a window of its own.
    QQuickItem* showBar()
    {
        view = std::make_unique<QQuickView>();
        addApplicationImportPath(*view->engine());
        QQmlComponent component(view->engine());
        component.setData(barComponent, QUrl());
        bar.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{u"store"_s, QVariant::fromValue<QObject*>(store.get())}})));
        if (!bar) {
            qWarning() << component.errorString();
            return nullptr;
        }
        bar->setParentItem(view->contentItem());
        view->resize(380, 40);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get(), 30'000)) {
            return nullptr;
        }
        return bar.get();
    }

    // GET /v6/deployments requests received after the first `after` of the log.
    [[nodiscard]] QStringList deploymentRequestsAfter(qsizetype after) const
    {
        QStringList targets;
        const auto log = sim.requests();
        for (qsizetype i = after; i < log.size(); ++i) {
            if (log[i].method == "GET" && log[i].target.startsWith(u"/v6/deployments"_s)) {
                targets << log[i].target;
            }
        }
        return targets;
    }

    QTemporaryDir dir;
    ApiSimulator sim;
    MessageCenter messages;
    SettingsManager settings{std::make_unique<QSettings>(dir.filePath(u"prefs.conf"_s), QSettings::IniFormat),
                             messages};
    NotificationManager notifications{settings, std::nullopt};
    std::unique_ptr<KeychainManager> keychain;
    std::unique_ptr<VercelAPI> api;
    std::unique_ptr<DeploymentStore> store;
    std::unique_ptr<QQuickView> view;
    std::unique_ptr<QQuickItem> bar;
};

void seedSample(ApiSimulator& sim)
{
    sim.seedSample();
}

QQuickItem* pill(QQuickItem* bar, const QString& name)
{
    return bar->findChild<QQuickItem*>(name);
}

QString choiceOf(QQuickItem* pill)
{
    return pill->findChild<QQuickItem*>(u"choice"_s)->property("text").toString();
}

// The lines of a menu as shown, "-" for a separator; a check mark or box would show as "*".
QString lines(const QMenu& menu)
{
    QStringList out;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            out << u"-"_s;
        } else {
            out << action->iconText() + (action->isCheckable() ? u"*"_s : QString());
        }
    }
    return out.join(u'|');
}

// Opens a pill's menu with a click on the pill, as the user does.
QMenu* openMenu(QQuickItem* pill)
{
    const QPointF centre = pill->mapToScene(QPointF(pill->width() / 2, pill->height() / 2));
    QTest::mouseClick(pill->window(), Qt::LeftButton, {}, centre.toPoint());
    auto* menu = pill->findChild<NativeMenu*>();
    if (menu == nullptr || !menu->isOpen()) {
        return nullptr;
    }
    return menu->lastMenuForTesting();
}

// A real click of the X server's pointer at a point of the screen.
bool clickOnScreen(QPoint at)
{
    return QProcess::execute(u"xdotool"_s, {u"mousemove"_s, QString::number(at.x()), QString::number(at.y()),
                                            u"click"_s, u"1"_s}) == 0;
}

QAction* entry(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->iconText() == title) {
            return action;
        }
    }
    return nullptr;
}

// Clicks the entry of that title in an open menu.
bool choose(QMenu* menu, const QString& title)
{
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->iconText() == title) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return true;
        }
    }
    return false;
}

} // namespace

class ProjectSelectorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Appearance::shared().setForcedScheme(Appearance::Scheme::Light); }

    // Labels follow the store; a team without a name goes by its slug, in the pill and the menu.
    void labelsAndMenus()
    {
        PickerFixture f(seedSample);
        QVERIFY(f.settle());
        QQuickItem* bar = f.showBar();
        QVERIFY(bar);
        QCOMPARE(bar->height(), 40.0);
        QQuickItem* team = pill(bar, u"teamPicker"_s);
        QQuickItem* project = pill(bar, u"projectPicker"_s);
        QVERIFY(team && project);
        QVERIFY(team->isVisible());
        QCOMPARE(choiceOf(team), u"Personal"_s);
        QCOMPARE(choiceOf(project), u"All Projects"_s);
        // Both at the leading edge, in that order, 12 apart.
        QCOMPARE(team->mapToItem(bar, QPointF(0, 0)).x(), 16.0);
        QCOMPARE(project->mapToItem(bar, QPointF(0, 0)).x(), 16.0 + team->width() + 12);

        // A screen reader hears which control it is and what it shows.
        QAccessibleInterface* teamAccess =
            QAccessible::queryAccessibleInterface(team->findChild<QQuickItem*>(u"dropdown"_s));
        QVERIFY(teamAccess);
        QCOMPARE(teamAccess->text(QAccessible::Name), u"Team"_s);
        QCOMPARE(teamAccess->text(QAccessible::Value), u"Personal"_s);

        QMenu* menu = openMenu(team);
        QVERIFY(menu);
        QCOMPARE(lines(*menu), u"All Teams|Personal Account|-|Acme Inc.|nightly-labs"_s);
        menu->close();

        QStringList projectNames;
        for (const Project& p : f.store->projects()) {
            projectNames << p.name;
        }
        QVERIFY(!projectNames.isEmpty());
        menu = openMenu(project);
        QVERIFY(menu);
        QCOMPARE(lines(*menu), u"All Projects|-|"_s + projectNames.join(u'|'));
        menu->close();

        const auto labs = std::ranges::find(f.store->teams(), u"nightly-labs"_s, &Team::slug);
        QVERIFY(labs != f.store->teams().cend());
        f.store->selectTeam(*labs);
        QCOMPARE(choiceOf(team), u"nightly-labs"_s);
        QCOMPARE(teamAccess->text(QAccessible::Value), u"nightly-labs"_s);
        QVERIFY(f.settle());
        QVERIFY(!f.store->projects().isEmpty());
        f.store->selectProject(f.store->projects().at(0));
        QCOMPARE(choiceOf(project), f.store->projects().at(0).name);
    }

    // A team the token may not act for is marked in the menu, in the trailing column, and stays
    // choosable; a full team is not marked. "All Teams" leaves the marked one out.
    void limitedTeamMarked()
    {
        PickerFixture f([](ApiSimulator& sim) {
            sim.seedSample();
            sim.addTeam(u"team_guarded"_s, u"guarded"_s, u"Guarded & Co"_s, {u"mfa"_s}, u"MEMBER"_s);
        });
        QVERIFY(f.settle());
        QQuickItem* bar = f.showBar();
        QVERIFY(bar);
        QMenu* menu = openMenu(pill(bar, u"teamPicker"_s));
        QVERIFY(menu);
        QCOMPARE(lines(*menu), u"All Teams|Personal Account|-|Acme Inc.|nightly-labs|Guarded & Co\tLimited"_s);
        QAction* guarded = entry(menu, u"Guarded & Co\tLimited"_s);
        QVERIFY(guarded && guarded->isEnabled());
        QCOMPARE(guarded->text(), u"Guarded && Co\tLimited"_s);
        // "All Teams", first, merges every team the token may read; the pill says so.
        QVERIFY(choose(menu, u"All Teams"_s));
        QTRY_VERIFY(f.store->isAllTeams());
        QTRY_COMPARE(choiceOf(pill(bar, u"teamPicker"_s)), u"All Teams"_s);
        QTRY_COMPARE(f.store->refusedTeams(), QStringList{u"Guarded & Co"_s});
    }

    // A bar made before the store has loaded anything lists what arrives later, and the projects
    // of a team chosen afterwards: its menus follow every list the store assigns.
    void menusFollowTheStore()
    {
        PickerFixture f(seedSample);
        QVERIFY(f.store->teams().isEmpty());
        QQuickItem* bar = f.showBar();
        QVERIFY(bar);
        QVERIFY(f.settle());
        QQuickItem* team = pill(bar, u"teamPicker"_s);
        QQuickItem* project = pill(bar, u"projectPicker"_s);
        QVERIFY(team->isVisible());
        QMenu* menu = openMenu(team);
        QVERIFY(menu);
        QCOMPARE(lines(*menu), u"All Teams|Personal Account|-|Acme Inc.|nightly-labs"_s);
        menu->close();

        const auto names = [&f] {
            QStringList out;
            for (const Project& p : f.store->projects()) {
                out << p.name;
            }
            return out;
        };
        const QStringList personal = names();
        const auto labs = std::ranges::find(f.store->teams(), u"nightly-labs"_s, &Team::slug);
        QVERIFY(labs != f.store->teams().cend());
        f.store->selectTeam(*labs);
        QVERIFY(f.settle());
        const QStringList ofLabs = names();
        QVERIFY(!ofLabs.isEmpty());
        QVERIFY(ofLabs != personal);
        menu = openMenu(project);
        QVERIFY(menu);
        QCOMPARE(lines(*menu), u"All Projects|-|"_s + ofLabs.join(u'|'));
        menu->close();
    }

    // Without teams only the project pill shows, at the leading edge; without projects its menu
    // has no divider.
    void withoutTeamsOnlyProjects()
    {
        PickerFixture f(
            [](ApiSimulator& sim) { sim.setUser(sim.newUserId(), u"solo@example.com"_s, u"Solo"_s); });
        QVERIFY(f.settle());
        QVERIFY(f.store->teams().isEmpty());
        QVERIFY(f.store->projects().isEmpty());
        QQuickItem* bar = f.showBar();
        QVERIFY(bar);
        QVERIFY(!pill(bar, u"teamPicker"_s)->isVisible());
        QQuickItem* project = pill(bar, u"projectPicker"_s);
        QCOMPARE(project->mapToItem(bar, QPointF(0, 0)).x(), 16.0);
        QMenu* menu = openMenu(project);
        QVERIFY(menu);
        QCOMPARE(lines(*menu), u"All Projects"_s);
        menu->close();
    }

    // Each entry reaches the service: the next list request carries the choice.
    void choosingReloadsForTheChoice_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("teamFirst");
        QTest::addColumn<bool>("projectFirst");
        QTest::addColumn<QString>("pillShows");
        QTest::addColumn<QString>("requestHas");
        QTest::addColumn<QString>("requestLacks");
        QTest::newRow("a team") << u"teamPicker"_s << u"Acme Inc."_s << false << false << u"Acme Inc."_s
                                << u"teamId=%1"_s << QString();
        QTest::newRow("back to the personal account") << u"teamPicker"_s << u"Personal Account"_s << true
                                                      << false << u"Personal"_s << QString() << u"teamId="_s;
        QTest::newRow("a project") << u"projectPicker"_s << u"%2"_s << false << false << u"%2"_s
                                   << u"projectId=%3"_s << QString();
        QTest::newRow("back to all projects") << u"projectPicker"_s << u"All Projects"_s << false << true
                                              << u"All Projects"_s << QString() << u"projectId="_s;
    }
    void choosingReloadsForTheChoice()
    {
        QFETCH(QString, picker);
        QFETCH(QString, entry);
        QFETCH(bool, teamFirst);
        QFETCH(bool, projectFirst);
        QFETCH(QString, pillShows);
        QFETCH(QString, requestHas);
        QFETCH(QString, requestLacks);

        PickerFixture f(seedSample);
        QVERIFY(f.settle());
        const auto acme = std::ranges::find(f.store->teams(), u"acme"_s, &Team::slug);
        QVERIFY(acme != f.store->teams().cend());
        const Team acmeTeam = *acme;
        if (teamFirst) {
            f.store->selectTeam(acmeTeam);
            QVERIFY(f.settle());
        }
        QVERIFY(!f.store->projects().isEmpty());
        const Project firstProject = f.store->projects().at(0);
        if (projectFirst) {
            f.store->selectProject(firstProject);
            QVERIFY(f.settle());
        }
        const auto fill = [&](QString text) {
            return text.replace(u"%1"_s, acmeTeam.id)
                .replace(u"%2"_s, firstProject.name)
                .replace(u"%3"_s, firstProject.id);
        };

        QQuickItem* bar = f.showBar();
        QVERIFY(bar);
        QQuickItem* target = pill(bar, picker);
        QMenu* menu = openMenu(target);
        QVERIFY(menu);
        const qsizetype before = f.sim.requests().size();
        QVERIFY(choose(menu, fill(entry)));
        QTRY_COMPARE(choiceOf(target), fill(pillShows));
        QTRY_VERIFY(!f.deploymentRequestsAfter(before).isEmpty());
        QVERIFY(f.settle());
        const QString request = f.deploymentRequestsAfter(before).constLast();
        if (!requestHas.isEmpty()) {
            QVERIFY2(request.contains(fill(requestHas)), qPrintable(request));
        }
        if (!requestLacks.isEmpty()) {
            QVERIFY2(!request.contains(requestLacks), qPrintable(request));
        }
        QVERIFY(!PopupMenus::shared().isOpen());
    }

    // What QML calls: a record by its id, none for an empty id; an id the store no longer lists
    // (a menu opened before the list changed) changes nothing and sends nothing.
    void selectionById_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("team");
        QTest::addColumn<QString>("project");
        QTest::newRow("known team") << u"selectTeam"_s << u"labs"_s << true << u"nightly-labs"_s << QString();
        QTest::newRow("no team") << u"selectTeam"_s << QString() << true << QString() << QString();
        QTest::newRow("team gone") << u"selectTeam"_s << u"team_gone"_s << false << u"acme"_s << u"first"_s;
        QTest::newRow("known project")
            << u"selectProject"_s << u"second"_s << true << u"acme"_s << u"second"_s;
        QTest::newRow("no project") << u"selectProject"_s << QString() << true << u"acme"_s << QString();
        QTest::newRow("project gone")
            << u"selectProject"_s << u"prj_gone"_s << false << u"acme"_s << u"first"_s;
    }
    void selectionById()
    {
        QFETCH(QString, method);
        QFETCH(QString, id);
        QFETCH(bool, accepted);
        QFETCH(QString, team);
        QFETCH(QString, project);

        PickerFixture f(seedSample);
        QVERIFY(f.settle());
        // Start from a team and a project, so every row has something to change or keep.
        const auto acme = std::ranges::find(f.store->teams(), u"acme"_s, &Team::slug);
        const auto labs = std::ranges::find(f.store->teams(), u"nightly-labs"_s, &Team::slug);
        QVERIFY(acme != f.store->teams().cend() && labs != f.store->teams().cend());
        const QString labsId = labs->id;
        f.store->selectTeam(*acme);
        QVERIFY(f.settle());
        QVERIFY(f.store->projects().size() >= 2);
        const QList<Project> projects = f.store->projects();
        f.store->selectProject(projects.at(0));
        QVERIFY(f.settle());
        const auto projectName = [&](const QString& which) {
            return which == u"first"_s    ? projects.at(0).name
                   : which == u"second"_s ? projects.at(1).name
                                          : which;
        };
        const QString given = id == u"labs"_s ? labsId : id == u"second"_s ? projects.at(1).id : id;

        const qsizetype before = f.sim.requests().size();
        bool result = !accepted;
        QVERIFY(QMetaObject::invokeMethod(f.store.get(), method.toLatin1().constData(),
                                          Q_RETURN_ARG(bool, result), Q_ARG(QString, given)));
        QCOMPARE(result, accepted);
        QVERIFY(f.settle());
        QCOMPARE(f.store->selectedTeam() ? f.store->selectedTeam()->slug : QString(), team);
        QCOMPARE(f.store->selectedProject() ? f.store->selectedProject()->name : QString(),
                 projectName(project));
        QCOMPARE(f.deploymentRequestsAfter(before).isEmpty(), !accepted);
    }

    // The pill's fill and outline in each appearance, and a long name cut short inside the bar.
    void pillLook_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::newRow("light") << false << QColor(0xF2, 0xF2, 0xF2) << QColor(0x94, 0x94, 0x94);
        QTest::newRow("dark") << true << QColor(0x1A, 0x1A, 0x1A) << QColor(0x5D, 0x5D, 0x5D);
    }
    void pillLook()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        const QString longName =
            u"a-project-whose-name-is-far-too-long-for-the-bar-of-the-popup-"_s.repeated(2);
        PickerFixture f([&](ApiSimulator& sim) {
            sim.seedSample();
            sim.addProject(QString(), sim.newProjectId(), longName);
        });
        QVERIFY(f.settle());
        Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
        const auto restore =
            qScopeGuard([] { Appearance::shared().setForcedScheme(Appearance::Scheme::Light); });
        QQuickItem* bar = f.showBar();
        QVERIFY(bar);
        QQuickItem* team = pill(bar, u"teamPicker"_s);
        QQuickItem* project = pill(bar, u"projectPicker"_s);

        // 10 of padding on either side of the content.
        for (QQuickItem* p : {team, project}) {
            auto* content = p->findChild<QQuickItem*>(u"content"_s);
            QVERIFY(content);
            QCOMPARE(content->x(), 10.0);
            QCOMPARE(p->width() - content->x() - content->width(), 10.0);
        }

        const QImage image = f.view->grabWindow();
        const QPointF topLeft = team->mapToScene(QPointF(0, 0));
        const int middle = qRound(topLeft.y() + team->height() / 2);
        QCOMPARE(image.pixelColor(qRound(topLeft.x()) + 4, middle), fill);
        QCOMPARE(image.pixelColor(qRound(topLeft.x()), middle), border);

        const auto found = std::ranges::find(f.store->projects(), longName, &Project::name);
        QVERIFY(found != f.store->projects().cend());
        f.store->selectProject(*found);
        QTRY_COMPARE(choiceOf(project), longName);
        const qreal right = project->mapToItem(bar, QPointF(project->width(), 0)).x();
        QVERIFY2(right <= bar->width() - 16, qPrintable(QString::number(right)));
        QVERIFY(project->findChild<QQuickItem*>(u"choice"_s)->property("truncated").toBool());
        // The team pill keeps its own width beside it.
        QCOMPARE(team->width(), team->implicitWidth());
    }

    // In the real popup: a pick leaves it open with the keyboard back, the next click outside
    // closes it.
    void popupOutlivesThePick()
    {
        testing::ShellFixture f(true);
        AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
        delegate.applicationDidFinishLaunching();
        QTRY_VERIFY(!f.store->teams().isEmpty());
        delegate.togglePopover();
        QQuickView* view = delegate.popover()->view();
        QVERIFY(QTest::qWaitForWindowActive(view, 30'000));

        QQmlComponent component(view->engine());
        component.setData(barComponent, QUrl());
        std::unique_ptr<QQuickItem> bar(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{u"store"_s, QVariant::fromValue<QObject*>(f.store.get())}})));
        QVERIFY2(bar, qPrintable(component.errorString()));
        bar->setParentItem(view->rootObject());
        bar->setY(48);
        bar->setZ(1);

        QQuickItem* team = pill(bar.get(), u"teamPicker"_s);
        QMenu* menu = openMenu(team);
        QVERIFY(menu);
        QVERIFY(PopupMenus::shared().isOpen());
        QTRY_VERIFY(menu->isVisible());
        // On a desktop the menu may take activation; the offscreen platform never activates a
        // popup, so another window stands in for it. That is not the user leaving, and the
        // popup must get the keyboard back once the menu is gone.
        QWindow menuStandIn;
        menuStandIn.resize(50, 50);
        menuStandIn.show();
        menuStandIn.requestActivate();
        QTRY_VERIFY(menuStandIn.isActive());
        QVERIFY(menu->isVisible());
        QVERIFY(delegate.popover()->isShown());

        QVERIFY(choose(menu, u"Acme Inc."_s));
        QTRY_COMPARE(choiceOf(team), u"Acme Inc."_s);
        QVERIFY(f.store->selectedTeam().has_value());
        QCOMPARE(f.store->selectedTeam()->slug, u"acme"_s);
        QVERIFY(!PopupMenus::shared().isOpen());
        QTRY_VERIFY(view->isActive());
        QVERIFY(delegate.popover()->isShown());

        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(-20, -20));
        QVERIFY(!delegate.popover()->isShown());
        bar.reset();
    }

    // The same with the X server's own pointer (the run under Xvfb): the menu takes the pointer
    // grab from the popup and hands it back, so a click that only dismisses the menu leaves the
    // popup open, and the click after a pick that lands outside closes it.
    void realClicksOnX11()
    {
        if (QGuiApplication::platformName() != u"xcb"_s) {
            QSKIP("needs an X server: the run under Xvfb covers it");
        }
        testing::ShellFixture f(true);
        AppDelegate delegate(f.collaborators(), AppDelegate::Tray::Always);
        delegate.applicationDidFinishLaunching();
        QTRY_VERIFY(!f.store->teams().isEmpty());
        delegate.popover()->show(QRect(300, 10, 20, 20));
        QQuickView* view = delegate.popover()->view();
        QVERIFY(QTest::qWaitForWindowActive(view, 30'000));

        QQmlComponent component(view->engine());
        component.setData(barComponent, QUrl());
        std::unique_ptr<QQuickItem> bar(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{u"store"_s, QVariant::fromValue<QObject*>(f.store.get())}})));
        QVERIFY2(bar, qPrintable(component.errorString()));
        bar->setParentItem(view->rootObject());
        bar->setY(48);
        bar->setZ(1);
        QQuickItem* team = pill(bar.get(), u"teamPicker"_s);
        auto* dropdown = team->findChild<NativeMenu*>();
        QVERIFY(dropdown);
        const auto openTeamMenu = [&]() -> QMenu* {
            const QPointF centre = team->mapToScene(QPointF(team->width() / 2, team->height() / 2));
            if (!clickOnScreen(view->mapToGlobal(centre.toPoint()))) {
                return nullptr;
            }
            if (!QTest::qWaitFor(
                    [&] { return dropdown->isOpen() && dropdown->lastMenuForTesting()->isVisible(); })) {
                return nullptr;
            }
            return dropdown->lastMenuForTesting();
        };

        // A click beside the menu but inside the popup only dismisses the menu.
        QMenu* menu = openTeamMenu();
        QVERIFY(menu);
        QVERIFY(clickOnScreen(view->mapToGlobal(QPoint(200, 400))));
        QTRY_VERIFY(!dropdown->isOpen());
        QTest::qWait(200);
        QVERIFY(delegate.popover()->isShown());

        menu = openTeamMenu();
        QVERIFY(menu);
        QAction* acme = entry(menu, u"Acme Inc."_s);
        QVERIFY(acme);
        QVERIFY(clickOnScreen(menu->mapToGlobal(menu->actionGeometry(acme).center())));
        QTRY_COMPARE(choiceOf(team), u"Acme Inc."_s);
        QTRY_VERIFY(view->isActive());
        QTest::qWait(200);
        QVERIFY(delegate.popover()->isShown());

        // Far from the popup and from the menu that was.
        QVERIFY(clickOnScreen(view->mapToGlobal(QPoint(view->width() + 300, view->height() + 100))));
        QTRY_VERIFY(!delegate.popover()->isShown());
        bar.reset();
    }
};

QTEST_MAIN(ProjectSelectorTest)
#include "tst_project_selector.moc"
