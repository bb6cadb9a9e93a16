#pragma once

#include "shell/MenuBarIcon.h"
#include "storage/MessageCenter.h"

#include <QColor>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPoint>
#include <QSystemTrayIcon>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QMenu;

namespace quorvane {

class Appearance;
class DeploymentStore;
class NotificationManager;
class Popover;
class PopoverContentController;
class SettingsManager;
class StatusNotifierItem;
class Theme;
class TrayMenu;

// Owns the tray icon, the popup and the two message subscriptions, and starts the store.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    enum class Tray
    {
        // Use the tray when the desktop has one, else show the popup as an ordinary window.
        Detect,
        // Create the tray icon even where no tray host answers (tests read its icon).
        Always,
    };

    struct Collaborators
    {
        std::function<DeploymentStore&()> store;
        SettingsManager& settings;
        MessageCenter& messages;
        NotificationManager& notifications;
        Appearance& appearance;
        Theme& theme;
    };

    // The process-wide collaborators.
    static Collaborators sharedCollaborators();

    explicit AppDelegate(Collaborators collaborators, Tray tray = Tray::Detect, QObject* parent = nullptr);
    ~AppDelegate() override;

    // The instance can be reached over the session bus (a second launch opens its popup): without
    // a tray, closing the window then hides it instead of quitting. Before launching.
    void setReachableOverBus(bool reachable) { m_reachableOverBus = reachable; }

    void applicationDidFinishLaunching();
    void applicationWillTerminate();

    void togglePopover();
    // A click on the tray item at a position the host passed (screen coordinates; (0, 0) when
    // it gave none): toggles the popup, opening it beside that point.
    void activate(QPoint clickPosition);
    // Opens the popup unless it is open already (a second launch asks for this).
    void openPopover();
    // A notification was clicked: the popup opens on that deployment's page (at its build log's
    // end with revealLog), on the list when the deployment is no longer loaded, and on the sign-in
    // page when nobody is signed in.
    void openDeployment(const QString& uid, bool revealLog) { openDeploymentAt(uid, revealLog, QPoint()); }

    // The XEmbed tray icon, where the desktop has an XEmbed tray and no StatusNotifierItem host.
    [[nodiscard]] QSystemTrayIcon* statusItem() const { return m_statusItem.get(); }
    // The StatusNotifierItem, where a watcher was on the session bus at launch.
    [[nodiscard]] StatusNotifierItem* statusNotifierItem() const { return m_notifierItem.get(); }
    [[nodiscard]] Popover* popover() const { return m_popover.get(); }
    // The tray icon's menu, where there is a tray.
    [[nodiscard]] TrayMenu* trayMenu() const { return m_menu.get(); }
    // The same menu as a QMenu: the XEmbed icon's context menu, or the one shown for a host that
    // asks for a context menu; null until one was needed.
    [[nodiscard]] QMenu* contextMenu() const { return m_contextMenu.get(); }
    [[nodiscard]] MenuBarIconState currentIconState() const { return m_currentIconState; }

private:
    void setupStatusItem();
    void setupPopover();
    void setupObservers();
    void updateMenuBarIcon(MenuBarIconState state);
    void showWithoutTray();
    void openPopoverAt(QPoint clickPosition);
    void openDeploymentAt(const QString& uid, bool revealLog, QPoint clickPosition);
    void updateToolTip();
    void setupMenu();
    void showContextMenu(QPoint position);
    [[nodiscard]] bool hasTray() const { return m_statusItem || m_notifierItem; }

    Collaborators m_collaborators;
    Tray m_tray;
    // Before the icons that show them.
    std::unique_ptr<TrayMenu> m_menu;
    std::unique_ptr<QMenu> m_contextMenu;
    std::unique_ptr<QSystemTrayIcon> m_statusItem;
    std::unique_ptr<StatusNotifierItem> m_notifierItem;
    std::unique_ptr<PopoverContentController> m_content;
    std::unique_ptr<Popover> m_popover;
    QList<QMetaObject::Connection> m_cancellables;
    MenuBarIconState m_currentIconState = MenuBarIconState::Normal;
    std::optional<menubaricon::Look> m_drawnLook; // what the tray has now
    // Where the host last said the item was clicked: an entry of the item's menu comes with no
    // position, and the icon is still there.
    QPoint m_lastItemClick;
    bool m_panelKnownDark = false;
    bool m_reachableOverBus = false;
};

} // namespace quorvane
