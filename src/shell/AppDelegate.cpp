#include "shell/AppDelegate.h"

#include "components/Appearance.h"
#include "components/Theme.h"
#include "shell/MenuBarIcon.h"
#include "shell/Popover.h"
#include "shell/PopoverContentController.h"
#include "storage/SettingsManager.h"
#include "store/DeploymentStore.h"
#include "store/NotificationManager.h"
#include "components/Links.h"
#include "views/navigation/PopupNavigation.h"
#include "views/screens/ScreenServices.h"

#include <QGuiApplication>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace quorvane {

AppDelegate::Collaborators AppDelegate::sharedCollaborators()
{
    return {[]() -> DeploymentStore& { return DeploymentStore::shared(); },
            SettingsManager::shared(),
            MessageCenter::shared(),
            NotificationManager::shared(),
            Appearance::shared(),
            Theme::shared()};
}

AppDelegate::AppDelegate(Collaborators collaborators, Tray tray, QObject* parent)
    : QObject(parent), m_collaborators(std::move(collaborators)), m_tray(tray)
{
}

AppDelegate::~AppDelegate()
{
    applicationWillTerminate();
}

void AppDelegate::applicationDidFinishLaunching()
{
    m_panelKnownDark = menubaricon::panelKnownDark(qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    setupStatusItem();
    setupPopover();
    setupObservers();
    // Created now so the first load runs before anyone opens the popup.
    DeploymentStore& store = m_collaborators.store();
    m_cancellables << connect(&store, &DeploymentStore::isAuthenticatedChanged, this, [&store] {
        if (!store.isAuthenticated())
            PopupNavigation::shared().clear();
    });
    [[maybe_unused]] QCoro::Task<> permission = m_collaborators.notifications.requestAuthorization();
    if (!m_statusItem) {
        showWithoutTray();
    }
}

void AppDelegate::applicationWillTerminate()
{
    for (const auto& connection : std::as_const(m_cancellables)) {
        disconnect(connection);
    }
    m_cancellables.clear();
}

void AppDelegate::setupStatusItem()
{
    if (m_tray == Tray::Detect && !QSystemTrayIcon::isSystemTrayAvailable()) {
        return;
    }
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    m_statusItem->setToolTip(u"Quorvane"_s);
    updateMenuBarIcon(MenuBarIconState::Normal);
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            togglePopover();
        }
    });
    m_statusItem->show();
}

void AppDelegate::setupPopover()
{
    // The settings page reads and writes these through QML; the scene is built later.
    useServices(m_collaborators.settings, m_collaborators.notifications);
    m_content = std::make_unique<PopoverContentController>(m_collaborators.store, m_collaborators.theme);
    m_popover = std::make_unique<Popover>(*m_content);
    m_popover->setOrdinaryWindow(!m_statusItem);
    connect(m_popover.get(), &Popover::failed, this, [](const QString& message) {
        std::fprintf(stderr, "Quorvane: the interface could not be loaded:\n%s\n", qPrintable(message));
    });
}

void AppDelegate::setupObservers()
{
    m_cancellables << connect(&m_collaborators.messages, &MessageCenter::deploymentStatusChanged, this,
                              [this](MenuBarIconState state) {
                                  // A value that names no state is ignored; the icon keeps what it shows.
                                  if (state == MenuBarIconState::Normal || state == MenuBarIconState::Building
                                      || state == MenuBarIconState::Error) {
                                      updateMenuBarIcon(state);
                                  }
                              });
    m_cancellables << connect(&m_collaborators.messages, &MessageCenter::menuBarIconSettingChanged, this,
                              [this] { updateMenuBarIcon(m_currentIconState); });
    m_cancellables << connect(&m_collaborators.notifications, &NotificationManager::deploymentActivated, this,
                              &AppDelegate::openDeployment);
    m_cancellables << connect(&m_collaborators.notifications, &NotificationManager::openAddressRequested, this,
                              [](const QUrl& address) { Links::open(address.toString()); });
    // The plain triangle is drawn in the panel's foreground, which (unless the preference or the
    // desktop says otherwise) follows the appearance.
    m_cancellables << connect(&m_collaborators.appearance, &Appearance::isDarkChanged, this,
                              [this] { updateMenuBarIcon(m_currentIconState); });
}

void AppDelegate::updateMenuBarIcon(MenuBarIconState state)
{
    if (!m_statusItem) {
        return;
    }
    m_currentIconState = state;
    const bool darkPanel = menubaricon::drawForDarkPanel(m_collaborators.settings.trayIconColor(), m_panelKnownDark,
                                                         m_collaborators.appearance.isDark());
    const QColor color =
        menubaricon::colorFor(state, m_collaborators.settings.dynamicMenuBarIcon(), darkPanel);
    // Every refresh broadcasts the state; handing the tray host the same picture again would cost
    // it a redraw (and a round trip over the bus) every ten seconds for nothing.
    if (color != m_drawnColor) {
        m_drawnColor = color;
        m_statusItem->setIcon(menubaricon::iconInColor(color));
    }
}

void AppDelegate::togglePopover()
{
    if (!m_popover) {
        return;
    }
    if (m_popover->isShown()) {
        m_popover->close();
    } else if (!m_popover->justClosedByDeactivation()) {
        openPopover();
    }
}

void AppDelegate::openPopover()
{
    if (!m_popover || m_popover->isShown()) {
        return;
    }
    // Asked for over the bus or without a tray, there is no icon to stand beside: the pointer
    // (where the user just clicked a bar or a launcher) stands in.
    m_popover->show(m_statusItem ? m_statusItem->geometry() : QRect());
}

void AppDelegate::openDeployment(const QString& uid, bool revealLog)
{
    DeploymentStore& store = m_collaborators.store();
    // Signed out, the popup shows the sign-in page; a request kept for later would open a page of
    // an account that may not be the one signed in next.
    if (store.isAuthenticated())
        PopupNavigation::shared().showDeployment(uid, revealLog);
    else
        PopupNavigation::shared().clear();
    openPopover();
}

void AppDelegate::showWithoutTray()
{
    if (m_reachableOverBus) {
        std::fprintf(stderr, "Quorvane: no system tray was found on this desktop, so Quorvane opens as a "
                             "window instead. Closing the window hides it; starting Quorvane again (or a "
                             "status bar module, see quorvane --help) brings it back.\n");
        m_popover->show(QRect());
        return;
    }
    std::fprintf(stderr, "Quorvane: no system tray was found on this desktop, so Quorvane opens as a "
                         "window instead. Closing the window quits Quorvane.\n");
    // With nothing in a tray or on the bus to bring it back, a closed window would leave an
    // unreachable process.
    connect(m_popover.get(), &Popover::shownChanged, this, [](bool shown) {
        if (!shown) {
            QCoreApplication::quit();
        }
    });
    m_popover->show(QRect());
}

} // namespace quorvane
