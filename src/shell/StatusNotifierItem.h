#pragma once

#include <QDBusArgument>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>

class QDBusServiceWatcher;

namespace quorvane {

class DBusMenuExporter;
class TrayMenu;

// One bitmap as StatusNotifierItem carries it: ARGB32 in network byte order.
struct SniPixmap
{
    int width = 0;
    int height = 0;
    QByteArray bytes;

    static SniPixmap fromImage(const QImage& image);
    [[nodiscard]] QImage toImage() const;
};
using SniPixmaps = QList<SniPixmap>;

struct SniToolTip
{
    QString iconName;
    SniPixmaps image;
    QString title;
    QString description;
};

QDBusArgument& operator<<(QDBusArgument& argument, const SniPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip);

namespace sni {
inline constexpr auto watcherService = "org.kde.StatusNotifierWatcher";
inline constexpr auto watcherPath = "/StatusNotifierWatcher";
inline constexpr auto itemInterface = "org.kde.StatusNotifierItem";
inline constexpr auto itemPath = "/StatusNotifierItem";
} // namespace sni

// The tray item as StatusNotifierItem hosts (waybar, GNOME Shell's AppIndicator extension, Plasma)
// read it, exported on the session bus. Hosts that draw by name get an icon name and the folder to
// look it up in; the others get the bitmaps. Its state changes are announced with the protocol's
// New* signals.
class StatusNotifierItem : public QObject
{
    Q_OBJECT

public:
    explicit StatusNotifierItem(QObject* parent = nullptr);
    ~StatusNotifierItem() override;

    // A watcher (and so a host) is on the session bus.
    [[nodiscard]] static bool watcherPresent();

    // Exports the item under a name of its own and registers it with the watcher, now and each
    // time a watcher appears again (a restarted bar). False when the bus refused the object.
    bool registerItem();
    // The menu hosts show for it (a single click on GNOME, a right click on Plasma and waybar),
    // exported with the item. Before registerItem.
    void setMenu(TrayMenu* menu);
    [[nodiscard]] bool hasMenu() const { return m_menu != nullptr; }
    [[nodiscard]] QString serviceName() const { return m_serviceName; }

    // name: drawn by hosts that look icons up (may be empty); pixmaps: for the others, and for
    // everyone when name is empty.
    void setIcon(const QString& name, const QList<QImage>& pixmaps);
    void setIconThemePath(const QString& path);
    void setNeedsAttention(bool needsAttention);
    void setToolTip(const QString& title, const QString& description);

    [[nodiscard]] QString iconName() const { return m_iconName; }
    [[nodiscard]] const SniPixmaps& iconPixmaps() const { return m_pixmaps; }
    [[nodiscard]] QString iconThemePath() const { return m_iconThemePath; }
    [[nodiscard]] QString status() const;
    [[nodiscard]] SniToolTip toolTip() const { return m_toolTip; }

Q_SIGNALS:
    // The host's primary click, with the position it passed (screen coordinates as the host knows
    // them; (0, 0) when it gave none).
    void activated(QPoint position);
    // A host that draws no exported menu asked for one at that position.
    void contextMenuRequested(QPoint position);
    // The host handed over an activation token for the window the next activation opens.
    void activationTokenProvided(const QString& token);

private:
    friend class StatusNotifierItemAdaptor;
    void announce(const char* signal, const QList<QVariant>& arguments = {});
    void registerWithWatcher();

    QString m_serviceName;
    QString m_iconName;
    SniPixmaps m_pixmaps;
    QString m_iconThemePath;
    bool m_needsAttention = false;
    SniToolTip m_toolTip;
    bool m_exported = false;
    QDBusServiceWatcher* m_watcher = nullptr;
    TrayMenu* m_menu = nullptr;
    DBusMenuExporter* m_menuExporter = nullptr;
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::SniPixmap)
Q_DECLARE_METATYPE(quorvane::SniToolTip)
