#include "components/Appearance.h"
#include "components/NativeMenu.h"
#include "list/ListFixture.h"

#include <QApplication>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QMenu>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSet>
#include <QUrl>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest/quicktest.h>
#include <array>
#include <memory>

Q_IMPORT_QML_PLUGIN(com_quorvane_componentsPlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_storePlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_views_listPlugin)

using namespace Qt::StringLiterals;
using quorvane::testing::ListFixture;
using Fault = quorvane::simulator::ApiSimulator::Fault;
using Route = quorvane::simulator::ApiSimulator::Route;

// What the QML cases reach of the world: a real store over the local simulator that they fill,
// fail and hold, the appearance, and the addresses handed to the browser.
class Harness : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* store READ store NOTIFY storeChanged)
    Q_PROPERTY(QStringList opened READ opened NOTIFY openedChanged)

public:
    Harness()
    {
        // The native menu is a widget: the cases need a widget application, made before the
        // test runner would make a plain one.
        m_app = std::make_unique<QApplication>(m_argc, m_argv.data());
        // The pixels the cases read come from the software renderer, the same on every machine.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        // Ages are worded in the locale the cases expect.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QDesktopServices::setUrlHandler(u"https"_s, this, "capture");
        QDesktopServices::setUrlHandler(u"http"_s, this, "capture");
    }

    [[nodiscard]] QObject* store() const { return m_fixture ? m_fixture->store.get() : nullptr; }
    [[nodiscard]] QStringList opened() const { return m_opened; }

    // A fresh simulator account; the previous one and its store go.
    Q_INVOKABLE void reset()
    {
        m_teams.clear();
        m_fixture.reset();
        m_fixture = std::make_unique<ListFixture>();
        m_opened.clear();
        Q_EMIT storeChanged();
        Q_EMIT openedChanged();
    }
    // count ready deployments a minute apart.
    Q_INVOKABLE void seed(int count) { m_fixture->seed(count); }
    // One deployment created ageMs ago; returns its uid.
    Q_INVOKABLE QString add(double ageMs, const QString& state, const QString& target, bool git)
    {
        return m_fixture->add(qint64(ageMs), state, target.isEmpty() ? std::nullopt : std::optional(target),
                              git);
    }
    Q_INVOKABLE void setState(const QString& uid, const QString& state)
    {
        m_fixture->sim.setDeploymentState(uid, state);
    }
    Q_INVOKABLE void setSingleLiveProduction(bool on) { m_fixture->sim.setSingleLiveProduction(on); }
    // The next count deployment requests answer status.
    Q_INVOKABLE void failDeployments(int status, int count)
    {
        m_fixture->sim.setFault(
            Route::Deployments,
            Fault::respond(status, R"({"error":{"code":"internal","message":"Server exploded"}})")
                .times(count));
    }
    // The next deployment request waits for release().
    Q_INVOKABLE void holdDeployments()
    {
        m_fixture->sim.setFault(Route::Deployments, Fault::hold().times(1));
    }
    // Deployment pages from now on carry no inspector address.
    Q_INVOKABLE void dropInspectorUrls()
    {
        m_fixture->sim.setFault(Route::Deployments, Fault::mutateJson([](QJsonObject& body) {
                                    QJsonArray list = body.value(u"deployments"_s).toArray();
                                    for (auto it = list.begin(); it != list.end(); ++it) {
                                        QJsonObject d = it->toObject();
                                        d.remove(u"inspectorUrl"_s);
                                        *it = d;
                                    }
                                    body.insert(u"deployments"_s, list);
                                }));
    }
    // One deployment with the given host address (any text the service might send).
    // One deployment with the given addresses (any text the service might send).
    Q_INVOKABLE QString addWithUrls(const QString& url, const QString& inspectorUrl, double ageMs = 1000)
    {
        quorvane::simulator::ApiSimulator::DeploymentSpec spec;
        spec.projectId = QString::fromLatin1(ListFixture::project);
        spec.created = m_fixture->sim.now() - qint64(ageMs);
        spec.url = url;
        spec.inspectorUrl = inspectorUrl;
        return m_fixture->sim.addDeployment(spec);
    }

    // One deployment with the given name, branch and commit message.
    Q_INVOKABLE QString addWithText(const QString& name, const QString& branch, const QString& message)
    {
        quorvane::simulator::ApiSimulator::DeploymentSpec spec;
        spec.projectId = QString::fromLatin1(ListFixture::project);
        spec.created = m_fixture->sim.now() - 1000;
        spec.name = name;
        quorvane::simulator::ApiSimulator::GitMeta git;
        git.sha = m_fixture->sim.randomBase62(40).toLower();
        git.message = message;
        git.ref = branch;
        git.repo = u"site"_s;
        git.org = u"ada"_s;
        spec.git = git;
        return m_fixture->sim.addDeployment(spec);
    }

    // The lines of the menu a NativeMenu has open; empty when none.
    Q_INVOKABLE QStringList menuTitles(QObject* nativeMenu) const
    {
        QStringList titles;
        if (QMenu* menu = openMenu(nativeMenu)) {
            for (QAction* action : menu->actions()) {
                titles << (action->isSeparator() ? u"-"_s : action->text());
            }
        }
        return titles;
    }
    // Chooses a line of the open menu, as a click on it would.
    Q_INVOKABLE bool choose(QObject* nativeMenu, const QString& title)
    {
        QMenu* menu = openMenu(nativeMenu);
        if (menu == nullptr) {
            return false;
        }
        for (QAction* action : menu->actions()) {
            if (action->text() == title) {
                action->trigger();
                menu->close();
                return true;
            }
        }
        return false;
    }
    // A team of that id (added when new, limited when asked) and, unless limited, one ready deployment
    // of it ageMs old; returns its uid.
    Q_INVOKABLE QString addTeamDeployment(const QString& teamId, const QString& name, double ageMs, bool limited)
    {
        auto& sim = m_fixture->sim;
        if (!m_teams.contains(teamId)) {
            m_teams.insert(teamId);
            sim.addTeam(teamId, teamId.mid(5), name, limited ? QStringList{u"mfa"_s} : QStringList{});
            sim.addProject(teamId, u"prj_"_s + teamId, u"shop"_s);
        }
        if (limited)
            return {};
        quorvane::simulator::ApiSimulator::DeploymentSpec spec;
        spec.account = teamId;
        spec.projectId = u"prj_"_s + teamId;
        spec.created = sim.now() - qint64(ageMs);
        return sim.addDeployment(spec);
    }
    Q_INVOKABLE void selectAllTeams() { m_fixture->store->selectAllTeams(); }
    // Where to save a scene's pixels for a look: $QUORVANE_SCREENSHOTS/<name>.png; empty when unset.
    Q_INVOKABLE QString screenshotPath(const QString& name) const
    {
        const QString dir = qEnvironmentVariable("QUORVANE_SCREENSHOTS");
        return dir.isEmpty() ? QString() : dir + u'/' + name + u".png"_s;
    }
    Q_INVOKABLE void release() { m_fixture->sim.releaseHeld(); }
    Q_INVOKABLE int held() const { return m_fixture->sim.heldCount(); }
    Q_INVOKABLE int deploymentRequests() const
    {
        int n = 0;
        for (const auto& r : m_fixture->sim.requests()) {
            n += r.target.startsWith(u"/v6/deployments"_s) ? 1 : 0;
        }
        return n;
    }
    // Starts the store signed in and waits for its first load.
    Q_INVOKABLE bool start()
    {
        const bool ok = m_fixture->start();
        Q_EMIT storeChanged();
        return ok;
    }
    // Starts it without waiting, for the states of a load that has not ended.
    Q_INVOKABLE void startLater()
    {
        m_fixture->create();
        Q_EMIT storeChanged();
    }
    // The next user request waits for release().
    Q_INVOKABLE void holdUser() { m_fixture->sim.setFault(Route::User, Fault::hold().times(1)); }
    // Runs the whole initial load again, as at a start, while the list stays.
    Q_INVOKABLE void reloadAll()
    {
        // Dropping the task lets it run on to its end.
        [[maybe_unused]] QCoro::Task<> running = m_fixture->store->loadInitialData();
    }
    Q_INVOKABLE void selectProject()
    {
        m_fixture->store->selectProject(m_fixture->store->projects().value(0));
    }
    Q_INVOKABLE bool settle() { return m_fixture->settle(); }

    Q_INVOKABLE void force(const QString& scheme)
    {
        quorvane::Appearance::shared().setForcedScheme(quorvane::Appearance::schemeFromText(scheme));
    }

Q_SIGNALS:
    void storeChanged();
    void openedChanged();

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(u"qrc:/qt/qml"_s);
        engine->rootContext()->setContextProperty(u"harness"_s, this);
        force(u"light"_s);
    }
    void cleanupTestCase()
    {
        m_fixture.reset();
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QDesktopServices::unsetUrlHandler(u"http"_s);
    }
    void capture(const QUrl& url)
    {
        m_opened << url.toString();
        Q_EMIT openedChanged();
    }

private:
    static QMenu* openMenu(QObject* nativeMenu)
    {
        auto* menu = qobject_cast<quorvane::NativeMenu*>(nativeMenu);
        QMenu* shown = menu ? menu->lastMenuForTesting() : nullptr;
        return shown && shown->isVisible() ? shown : nullptr;
    }

    // Ends with main, before the static teardown that the Qt Quick theme must not outlive.
    int m_argc = 1;
    char m_name[15] = "tst_list_views";
    std::array<char*, 2> m_argv{m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
    std::unique_ptr<ListFixture> m_fixture;
    QStringList m_opened;
    QSet<QString> m_teams;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_list_views, Harness)

#include "tst_list_views.moc"
