#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace quorvane {

class TrayMenu;

// The com.canonical.dbusmenu types: an item with its properties, one with its children (the
// children travel as variants, which lets the type nest), the names of removed properties, and
// one event of a group.
struct DBusMenuItem
{
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemList = QList<DBusMenuItem>;

struct DBusMenuLayoutItem
{
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

struct DBusMenuItemKeys
{
    int id = 0;
    QStringList properties;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;

struct DBusMenuEvent
{
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& keys);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& keys);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event);

// Registers the types above with QtDBus (once is enough; more is harmless).
void registerDBusMenuTypes();

// A TrayMenu on the session bus as com.canonical.dbusmenu, for the StatusNotifierItem's Menu
// property. Labels go out with their underscores doubled: the protocol reads one as a mnemonic.
class DBusMenuExporter : public QObject
{
    Q_OBJECT

public:
    static constexpr auto objectPath = "/MenuBar";

    DBusMenuExporter(TrayMenu& menu, QDBusConnection bus, QObject* parent = nullptr);
    ~DBusMenuExporter() override;

    // False when the bus refused the object (the path is taken).
    bool exportMenu();

    [[nodiscard]] TrayMenu& menu() const { return m_menu; }
    [[nodiscard]] DBusMenuLayoutItem layout(int parentId, int depth, const QStringList& names, bool* found) const;
    [[nodiscard]] QVariantMap properties(int id, const QStringList& names) const;

private:
    TrayMenu& m_menu;
    QDBusConnection m_bus;
    bool m_exported = false;
};

} // namespace quorvane

Q_DECLARE_METATYPE(quorvane::DBusMenuItem)
Q_DECLARE_METATYPE(quorvane::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(quorvane::DBusMenuItemKeys)
Q_DECLARE_METATYPE(quorvane::DBusMenuEvent)
