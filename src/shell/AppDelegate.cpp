#include "shell/AppDelegate.h"

#include "components/Appearance.h"
#include "components/Theme.h"
#include "shell/MenuBarIcon.h"
#include "shell/Popover.h"
#include "shell/PopoverContentController.h"
#include "shell/PopoverPlacement.h"
#include "shell/StatusLine.h"
#include "shell/StatusNotifierItem.h"
#include "shell/TrayMenu.h"
#include "storage/SettingsManager.h"
#include "store/DeploymentStore.h"
#include "store/NotificationManager.h"
#include "components/Links.h"
#include "views/navigation/PopupNavigation.h"
#include "views/screens/ScreenServices.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QCursor>
#include <QScreen>
#include <QTimer>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace quorvane {

namespace {

// The theme folder that holds the symbolic icon: the installed tree beside the binary, or the
// build folder's own when run from there. Empty when neither has it (hosts then look in their
// usual places).
QString iconThemePath()
{
    const QString name = u"hicolor/symbolic/apps/%1.svg"_s.arg(menubaricon::symbolicIconName);
    const QDir binary(QCoreApplication::applicationDirPath());
    for (const QString& candidate : {u"../share/icons"_s, u"../../data/icons"_s}) {
        const QString folder = QDir::cleanPath(binary.filePath(candidate));
        if (QFileInfo::exists(folder + u'/' + name)) {
            return folder;
        }
    }
    return {};
}

} // namespace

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
    if (hasTray()) {
        m_cancellables << connect(&store, &DeploymentStore::deploymentsChanged, this, &AppDelegate::updateToolTip);
        m_cancellables << connect(&store, &DeploymentStore::isAuthenticatedChanged, this, &AppDelegate::updateToolTip);
        m_cancellables << connect(&store, &DeploymentStore::isLoadingChanged, this, &AppDelegate::updateToolTip);
        m_cancellables << connect(&store, &DeploymentStore::isAwaitingFirstPageChanged, this,
                                  &AppDelegate::updateToolTip);
        m_cancellables << connect(&store, &DeploymentStore::errorChanged, this, &AppDelegate::updateToolTip);
        updateToolTip();
        setupMenu();
    }
    m_cancellables << connect(&store, &DeploymentStore::isAuthenticatedChanged, this, [&store] {
        if (!store.isAuthenticated())
            PopupNavigation::shared().clear();
    });
    [[maybe_unused]] QCoro::Task<> permission = m_collaborators.notifications.requestAuthorization();
    if (!hasTray()) {
        showWithoutTray();
    } else {
        // Built once the start's own work is done, so the first click only shows it.
        QTimer::singleShot(0, m_popover.get(), &Popover::prepare);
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
    m_menu = std::make_unique<TrayMenu>();
    // An item of our own where a StatusNotifierItem host is: it can say more than Qt's (an icon
    // by name, its status) and hears where the host was clicked.
    if (StatusNotifierItem::watcherPresent()) {
        m_notifierItem = std::make_unique<StatusNotifierItem>();
        m_notifierItem->setIconThemePath(iconThemePath());
        m_notifierItem->setMenu(m_menu.get());
        // Drawn before the host hears of it: a host that reads an item without an icon may show
        // a placeholder until it restarts (GNOME Shell's extension does).
        updateMenuBarIcon(MenuBarIconState::Normal);
        if (m_notifierItem->registerItem()) {
            connect(m_notifierItem.get(), &StatusNotifierItem::activated, this, &AppDelegate::activate);
            connect(m_notifierItem.get(), &StatusNotifierItem::contextMenuRequested, this,
                    &AppDelegate::showContextMenu);
            connect(m_notifierItem.get(), &StatusNotifierItem::activationTokenProvided, this,
                    [this](const QString& token) {
                        if (m_popover)
                            m_popover->setActivationToken(token);
                    });
            return;
        }
        m_notifierItem.reset();
        m_drawnLook.reset();
    }
    if (m_tray == Tray::Detect && !QSystemTrayIcon::isSystemTrayAvailable()) {
        m_menu.reset();
        return;
    }
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    m_contextMenu = m_menu->createMenu();
    m_statusItem->setContextMenu(m_contextMenu.get());
    m_statusItem->setToolTip(u"Quorvane"_s);
    updateMenuBarIcon(MenuBarIconState::Normal);
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) {
            togglePopover();
        }
    });
    m_statusItem->show();
}

void AppDelegate::setupMenu()
{
    DeploymentStore& store = m_collaborators.store();
    const auto update = [this, &store] { m_menu->setDeployments(store.deployments(), store.isAuthenticated()); };
    m_cancellables << connect(&store, &DeploymentStore::deploymentsChanged, this, update);
    m_cancellables << connect(&store, &DeploymentStore::isAuthenticatedChanged, this, update);
    update();
    connect(m_menu.get(), &TrayMenu::openDeploymentRequested, this,
            [this](const QString& uid) { openDeploymentAt(uid, false, m_lastItemClick); });
    connect(m_menu.get(), &TrayMenu::openRequested, this, [this] { openPopoverAt(m_lastItemClick); });
    connect(m_menu.get(), &TrayMenu::refreshRequested, this, [this] { m_collaborators.store().startRefresh(); });
    connect(m_menu.get(), &TrayMenu::quitRequested, QCoreApplication::instance(), &QCoreApplication::quit,
            Qt::QueuedConnection);
}

void AppDelegate::showContextMenu(QPoint position)
{
    // A menu without a parent window has nothing to hang from on Wayland; there hosts draw the
    // exported menu themselves.
    if (QGuiApplication::platformName() != "xcb"_L1) {
        return;
    }
    if (!m_contextMenu) {
        m_contextMenu = m_menu->createMenu();
    }
    m_contextMenu->popup(position.isNull() ? QCursor::pos() : position);
}

void AppDelegate::setupPopover()
{
    // The settings page reads and writes these through QML; the scene is built later.
    useServices(m_collaborators.settings, m_collaborators.notifications);
    m_content = std::make_unique<PopoverContentController>(m_collaborators.store, m_collaborators.theme);
    m_popover = std::make_unique<Popover>(*m_content);
    m_popover->setOrdinaryWindow(!hasTray());
    connect(m_popover.get(), &Popover::failed, this, [](const QString& message) {
        // The QML engine's own report follows in English: it is for whoever files the bug.
        std::fprintf(stderr, "%s\n%s\n", qPrintable(tr("Quorvane: the interface could not be loaded:")),
                     qPrintable(message));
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
    m_cancellables << connect(&m_collaborators.notifications, &NotificationManager::activationTokenReceived, this,
                              [this](const QString& token) { m_popover->setActivationToken(token); });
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
    if (!hasTray()) {
        return;
    }
    m_currentIconState = state;
    const TrayIconColor preference = m_collaborators.settings.trayIconColor();
    const bool darkPanel =
        menubaricon::drawForDarkPanel(preference, m_panelKnownDark, m_collaborators.appearance.isDark());
    const menubaricon::Look look =
        menubaricon::lookFor(state, m_collaborators.settings.dynamicMenuBarIcon(), preference, darkPanel);
    if (m_notifierItem) {
        // The newest deployment failed (or was blocked): hosts that make room for such items do.
        m_notifierItem->setNeedsAttention(state == MenuBarIconState::Error);
    }
    // Every refresh broadcasts the state; handing the tray host the same picture again would cost
    // it a redraw (and a round trip over the bus) every ten seconds for nothing.
    if (look == m_drawnLook) {
        return;
    }
    m_drawnLook = look;
    if (m_notifierItem) {
        m_notifierItem->setIcon(look.iconName, menubaricon::iconImages(look.color, look.edge));
    } else {
        m_statusItem->setIcon(menubaricon::iconInColor(look.color, look.edge));
    }
}

void AppDelegate::updateToolTip()
{
    const DeploymentStore& store = m_collaborators.store();
    const bool any = store.isAuthenticated() && !store.deployments().isEmpty();
    const Deployment newest = any ? store.deployments().constFirst() : Deployment();
    const QVariantMap state{{u"signedIn"_s, store.isAuthenticated()},
                            {u"name"_s, any ? newest.name : QString()},
                            {u"state"_s, any ? newest.stateText() : QString()},
                            {u"loading"_s, store.isLoading() || store.isAwaitingFirstPage()},
                            {u"error"_s, store.qmlError()}};
    // The newest deployment's name and state, kept to one line whatever the service sent; while
    // nothing is listed, loading or the failure, as status bars show it.
    const QString text = statusFields(state, QDateTime::currentMSecsSinceEpoch()).value(u"text"_s).toString();
    // The title is the application's name, which is not translated.
    if (m_notifierItem) {
        m_notifierItem->setToolTip(u"Quorvane"_s, text);
    } else if (m_statusItem && m_statusItem->toolTip() != u"Quorvane\n"_s + text) {
        // Every refresh announces the list; the tray hears only of a change.
        m_statusItem->setToolTip(u"Quorvane\n"_s + text);
    }
}

void AppDelegate::togglePopover()
{
    activate(QPoint());
}

void AppDelegate::activate(QPoint clickPosition)
{
    if (!m_popover) {
        return;
    }
    if (!clickPosition.isNull()) {
        m_lastItemClick = clickPosition;
    }
    if (m_popover->isShown()) {
        m_popover->close();
    } else if (!m_popover->justClosedByDeactivation()) {
        openPopoverAt(clickPosition);
        return;
    }
    // The host's token was for a window this click does not open.
    m_popover->setActivationToken({});
}

void AppDelegate::openPopover()
{
    openPopoverAt(QPoint());
}

void AppDelegate::openPopoverAt(QPoint clickPosition)
{
    if (!m_popover) {
        return;
    }
    if (m_popover->isShown()) {
        m_popover->setActivationToken({});
        return;
    }
    QRect anchor;
    if (!clickPosition.isNull()) {
        const QScreen* screen = QGuiApplication::screenAt(clickPosition);
        if (screen == nullptr) {
            screen = QGuiApplication::primaryScreen();
        }
        anchor = anchorForClick(clickPosition, screen ? screen->geometry() : QRect());
    } else if (m_statusItem) {
        anchor = m_statusItem->geometry();
    }
    // Asked for over the bus or without a tray, there is no icon to stand beside: the pointer
    // (where the user just clicked a bar or a launcher) stands in.
    m_popover->show(anchor);
}

void AppDelegate::openDeploymentAt(const QString& uid, bool revealLog, QPoint clickPosition)
{
    DeploymentStore& store = m_collaborators.store();
    // Signed out, the popup shows the sign-in page; a request kept for later would open a page of
    // an account that may not be the one signed in next.
    if (store.isAuthenticated())
        PopupNavigation::shared().showDeployment(uid, revealLog);
    else
        PopupNavigation::shared().clear();
    openPopoverAt(clickPosition);
}

void AppDelegate::showWithoutTray()
{
    if (m_reachableOverBus) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(tr("Quorvane: no system tray was found on this desktop, so Quorvane opens as a "
                                   "window instead. Closing the window hides it; starting Quorvane again (or a "
                                   "status bar module, see quorvane --help) brings it back.")));
        m_popover->show(QRect());
        return;
    }
    std::fprintf(stderr, "%s\n",
                 qPrintable(tr("Quorvane: no system tray was found on this desktop, so Quorvane opens as a "
                               "window instead. Closing the window quits Quorvane.")));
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
