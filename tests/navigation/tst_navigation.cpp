#include "api/VercelAPI.h"
#include "components/Appearance.h"
#include "simulator/ApiSimulator.h"
#include "storage/KeychainManager.h"
#include "storage/MemorySecretBackend.h"
#include "storage/MessageCenter.h"
#include "storage/SettingsManager.h"
#include "store/DeploymentStore.h"
#include "store/NotificationManager.h"
#include "views/screens/BuildLogModel.h"

#include <QCoreApplication>
#include <QPointingDevice>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QKeyEvent>
#include <QWheelEvent>
#include <QtQml/QQmlExtensionPlugin>
#include <QtQuickTest/quicktest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(com_quorvane_componentsPlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_storePlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_views_navigationPlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_views_screensPlugin)
Q_IMPORT_QML_PLUGIN(com_quorvane_views_listPlugin)

using namespace Qt::StringLiterals;
using namespace quorvane;
using simulator::ApiSimulator;

namespace {
constexpr auto token = "navigation-test-token";
}

// A signed-in store on the local simulator, for the scenes; and a touchpad, for their swipes.
class Fixture : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject* store READ store CONSTANT)

public:
    Fixture()
    {
        if (!sim.listen()) {
            qFatal("the simulator could not listen");
        }
        sim.addToken(QString::fromLatin1(token), ApiSimulator::TokenKind::Valid);
        sim.seedSample();
        auto secrets = std::make_unique<MemorySecretBackend>();
        secrets->add(QString(KeychainManager::tokenKey), QByteArray(token));
        keychain = std::make_unique<KeychainManager>(std::move(secrets));
        api = std::make_unique<VercelAPI>(*keychain, sim.baseUrl().toString());
        m_store = std::make_unique<DeploymentStore>(*api, *keychain, notifications, settings, messages);
        // No timer tick should land in the middle of a case.
        m_store->setRefreshPeriodForTesting(std::chrono::hours(1));
    }

    ~Fixture() override
    {
        sim.clearFaults();
        sim.releaseHeld();
        if (!QTest::qWaitFor([this] { return m_store->pendingTasks() == 0; }, 20'000)) {
            qFatal("the store's background tasks did not finish");
        }
        // A page that follows a build may have a log read on its way; it ends with the client.
        if (!QTest::qWaitFor([] { return BuildLogModel::readsInFlight() == 0; }, 20'000)) {
            qFatal("the build log's reads did not finish");
        }
    }

    [[nodiscard]] QObject* store() const { return m_store.get(); }

    // Requests for deployments are kept unanswered until releaseHeld().
    Q_INVOKABLE void holdDeployments()
    {
        sim.setFault(ApiSimulator::Route::Deployments, ApiSimulator::Fault::hold());
    }
    Q_INVOKABLE void releaseHeld()
    {
        sim.clearFaults();
        sim.releaseHeld();
    }
    Q_INVOKABLE [[nodiscard]] int heldCount() const { return sim.heldCount(); }
    Q_INVOKABLE [[nodiscard]] int deploymentRequests() const
    {
        int count = 0;
        for (const auto& request : sim.requests()) {
            count += request.target.startsWith("/v6/deployments"_L1) ? 1 : 0;
        }
        return count;
    }
    // The state the service reports for the deployment from now on.
    Q_INVOKABLE void setDeploymentState(const QString& uid, const QString& rawState)
    {
        sim.setDeploymentState(uid, rawState);
    }
    // What a tick of the refresh timer runs.
    Q_INVOKABLE void tick() { m_store->fireRefreshTimer(); }
    Q_INVOKABLE [[nodiscard]] int pendingTasks() const { return m_store->pendingTasks(); }

    // A touchpad scroll event as Qt's Wayland client delivers it (phase: Qt::ScrollPhase), sent to
    // the item's window at the item's centre.
    Q_INVOKABLE void scroll(QQuickItem* item, int phase, int dx, int dy)
    {
        if (item == nullptr || item->window() == nullptr) {
            qWarning("scroll: the item is not in a window");
            return;
        }
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        const QPoint pixels(dx, dy);
        QWheelEvent event(at, item->window()->mapToGlobal(at), pixels, pixels * 12, Qt::NoButton,
                          Qt::NoModifier, Qt::ScrollPhase(phase), false, Qt::MouseEventSynthesizedBySystem,
                          &m_touchpad);
        QCoreApplication::sendEvent(item->window(), &event);
    }

    // The appearance the Theme follows.
    Q_INVOKABLE void setDark(bool dark)
    {
        Appearance::shared().setForcedScheme(dark ? Appearance::Scheme::Dark : Appearance::Scheme::Light);
    }

    // A key held down on the window: its press, the repeats the keyboard sends while it is held, its
    // release.
    Q_INVOKABLE void holdKey(QQuickItem* item, int key, int repeats)
    {
        if (item == nullptr || item->window() == nullptr) {
            qWarning("holdKey: the item is not in a window");
            return;
        }
        for (int i = 0; i <= repeats; ++i) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), i > 0);
            QCoreApplication::sendEvent(item->window(), &press);
        }
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(item->window(), &release);
    }

private:
    QTemporaryDir dir;
    ApiSimulator sim;
    MessageCenter messages;
    SettingsManager settings{std::make_unique<QSettings>(dir.filePath(u"prefs.conf"_s), QSettings::IniFormat),
                             messages};
    NotificationManager notifications{settings, std::nullopt};
    std::unique_ptr<KeychainManager> keychain;
    std::unique_ptr<VercelAPI> api;
    std::unique_ptr<DeploymentStore> m_store;
    QPointingDevice m_touchpad{u"touchpad"_s,
                               11,
                               QInputDevice::DeviceType::TouchPad,
                               QPointingDevice::PointerType::Finger,
                               QInputDevice::Capability::Position | QInputDevice::Capability::Scroll,
                               5,
                               2};
};

class Setup : public QObject
{
    Q_OBJECT

public:
    Setup()
    {
        // Pixels from the software renderer, the same on every machine.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }

public Q_SLOTS:
    void applicationAvailable()
    {
        Appearance::shared().setForcedScheme(Appearance::Scheme::Light);
        m_fixture = std::make_unique<Fixture>();
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(u"qrc:/qt/qml"_s);
        engine->rootContext()->setContextProperty(u"fixture"_s, m_fixture.get());
    }

    void cleanupTestCase() { m_fixture.reset(); }

private:
    std::unique_ptr<Fixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_navigation, Setup)

#include "tst_navigation.moc"
