#include "api/VercelAPI.h"
#include "components/Appearance.h"
#include "components/SoftwareRendering.h"
#include "components/Theme.h"
#include "shell/AppDelegate.h"
#include "shell/Popover.h"
#include "simulator/ApiSimulator.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "storage/MessageCenter.h"
#include "storage/SettingsManager.h"
#include "store/DeploymentStore.h"
#include "store/NotificationManager.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace quorvane;
using simulator::ApiSimulator;

namespace {

constexpr auto token = "frames-test-token";

// Signed in to an account of twenty deployments, of which the newest `building` are still building.
struct Account
{
    explicit Account(int building)
    {
        if (!sim.listen()) {
            qFatal("the simulator could not listen");
        }
        sim.addToken(QString::fromLatin1(token), ApiSimulator::TokenKind::Valid);
        const QString project = sim.newProjectId();
        sim.addProject({}, project, u"storefront"_s);
        for (int i = 0; i < 20; ++i) {
            ApiSimulator::DeploymentSpec spec;
            spec.projectId = project;
            spec.created = sim.now() - qint64(i + 1) * 600'000;
            spec.state = i < building ? u"BUILDING"_s : u"READY"_s;
            sim.addDeployment(spec);
        }
        auto secrets = std::make_unique<MemorySecretBackend>();
        secrets->add(QString(KeychainManager::tokenKey), QByteArray(token));
        keychain = std::make_unique<KeychainManager>(std::move(secrets));
        api = std::make_unique<VercelAPI>(*keychain, sim.baseUrl().toString());
        store = std::make_unique<DeploymentStore>(*api, *keychain, notifications, settings, messages);
        appearance.setForcedScheme(Appearance::Scheme::Light);
    }

    ~Account()
    {
        if (!QTest::qWaitFor([this] { return store->pendingTasks() == 0; }, 20'000)) {
            qFatal("the store's background tasks did not finish");
        }
    }

    AppDelegate::Collaborators collaborators()
    {
        return {[this]() -> DeploymentStore& { return *store; },
                settings,
                messages,
                notifications,
                appearance,
                theme};
    }

    QTemporaryDir dir;
    ApiSimulator sim;
    MessageCenter messages;
    SettingsManager settings{std::make_unique<QSettings>(dir.filePath(u"prefs.conf"_s), QSettings::IniFormat),
                             messages};
    NotificationManager notifications{settings, std::nullopt};
    Appearance& appearance = Appearance::shared();
    Theme& theme = Theme::shared();
    std::unique_ptr<KeychainManager> keychain;
    std::unique_ptr<VercelAPI> api;
    std::unique_ptr<DeploymentStore> store;
};

// Every item of the scene named so, in the order of the item tree.
void collect(QQuickItem* item, const QString& name, QList<QQuickItem*>& found)
{
    if (item->objectName() == name) {
        found << item;
    }
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        collect(child, name, found);
    }
}

QList<QQuickItem*> pulses(QQuickView& view)
{
    QList<QQuickItem*> found;
    collect(view.contentItem(), u"pulse"_s, found);
    return found;
}

} // namespace

// What an open popup draws while nobody touches it: nothing at all when nothing moves, and the
// building dots' pulse at a bounded rate rather than at the display's.
class OpenPopupFramesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The application's renderer, whose frames these are.
    void initTestCase() { useSoftwareRendering(); }
    void framesWhileOpen_data();
    void framesWhileOpen();
};

void OpenPopupFramesTest::framesWhileOpen_data()
{
    QTest::addColumn<int>("building");
    QTest::newRow("nothing building") << 0;
    QTest::newRow("one building") << 1;
    QTest::newRow("three building") << 3;
}

void OpenPopupFramesTest::framesWhileOpen()
{
    QFETCH(int, building);
    Account account(building);
    AppDelegate delegate(account.collaborators(), AppDelegate::Tray::Always);
    delegate.applicationDidFinishLaunching();
    QTRY_COMPARE_WITH_TIMEOUT(account.store->deployments().size(), 20, 10'000);
    delegate.togglePopover();
    QQuickView* view = delegate.popover()->view();
    QVERIFY(view);
    QVERIFY(QTest::qWaitForWindowExposed(view, 30'000));
    QTRY_COMPARE(int(pulses(*view).size()), building);
    QList<QQuickItem*> rows;
    collect(view->contentItem(), u"rowView"_s, rows);
    // Each pulse and each build time starts over a little after the one before, as they do when
    // builds start at different moments: steps of their own would then fall apart.
    const QList<QQuickItem*> dots = pulses(*view);
    for (QQuickItem* dot : dots) {
        dot->setVisible(false);
        dot->setVisible(true);
        QTest::qWait(23);
    }
    for (QQuickItem* row : std::as_const(rows)) {
        if (row->property("ticking").toBool()) {
            row->setProperty("onScreen", false);
            row->setProperty("onScreen", true);
            QVERIFY(row->property("ticking").toBool());
            QTest::qWait(170);
        }
    }
    // What the opening itself draws is not the cost of staying open.
    QTest::qWait(500);

    int frames = 0;
    connect(view, &QQuickWindow::frameSwapped, this, [&frames] { ++frames; });
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(3000);
    const double seconds = double(clock.elapsed()) / 1000.0;
    disconnect(view, &QQuickWindow::frameSwapped, this, nullptr);

    if (building == 0) {
        QCOMPARE(frames, 0);
    } else {
        // However many pulse, they and the build times step together on one clock of 15 steps a
        // second, and a late step is dropped rather than made up: a loaded machine draws fewer
        // frames, never more. The few to spare are for the store's refresh. A clock per row would
        // draw 15 a second for each pulse and one more a second for each build time; the display's
        // animation driver would draw 60.
        QVERIFY2(frames > 0, "the pulse does not move");
        QVERIFY2(frames <= int(15 * seconds) + 3,
                 qPrintable(u"%1 frames in %2 s"_s.arg(frames).arg(seconds)));
    }

    // Closed, nothing runs.
    delegate.togglePopover();
    QVERIFY(!delegate.popover()->isShown());
    for (QQuickItem* pulse : pulses(*view)) {
        QTRY_VERIFY(!pulse->property("running").toBool());
    }
}

QTEST_MAIN(OpenPopupFramesTest)
#include "tst_open_popup_frames.moc"
