#include "shell/DBusMenu.h"

#include "shell/TrayMenu.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace quorvane {

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children) {
        argument << QDBusVariant(QVariant::fromValue(child));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    item.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant variant;
        argument >> variant;
        DBusMenuLayoutItem child;
        variant.variant().value<QDBusArgument>() >> child;
        item.children << child;
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& keys)
{
    argument.beginStructure();
    argument << keys.id << keys.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& keys)
{
    argument.beginStructure();
    argument >> keys.id >> keys.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

void registerDBusMenuTypes()
{
    qDBusRegisterMetaType<DBusMenuItem>();
    qDBusRegisterMetaType<DBusMenuItemList>();
    qDBusRegisterMetaType<DBusMenuLayoutItem>();
    qDBusRegisterMetaType<DBusMenuItemKeys>();
    qDBusRegisterMetaType<DBusMenuItemKeysList>();
    qDBusRegisterMetaType<DBusMenuEvent>();
    qDBusRegisterMetaType<DBusMenuEventList>();
}

// The object hosts call: a QDBusContext, so that an unknown id is answered with an error.
class DBusMenuInterface : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    explicit DBusMenuInterface(DBusMenuExporter& exporter) : QObject(&exporter), m_exporter(exporter)
    {
        connect(&exporter.menu(), &TrayMenu::changed, this,
                [this] { Q_EMIT LayoutUpdated(m_exporter.menu().revision(), 0); });
    }

    [[nodiscard]] static uint version() { return 3; }
    [[nodiscard]] static QString textDirection() { return u"ltr"_s; }
    [[nodiscard]] static QString status() { return u"normal"_s; }
    [[nodiscard]] static QStringList iconThemePath() { return {}; }

public Q_SLOTS:
    Q_SCRIPTABLE uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                quorvane::DBusMenuLayoutItem& layout)
    {
        bool found = false;
        layout = m_exporter.layout(parentId, recursionDepth, propertyNames, &found);
        if (!found) {
            unknownId(parentId);
        }
        return m_exporter.menu().revision();
    }

    Q_SCRIPTABLE quorvane::DBusMenuItemList GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames)
    {
        DBusMenuItemList items;
        for (const int id : ids) {
            if (id == 0 || m_exporter.menu().contains(id)) {
                items << DBusMenuItem{id, m_exporter.properties(id, propertyNames)};
            }
        }
        return items;
    }

    Q_SCRIPTABLE QDBusVariant GetProperty(int id, const QString& name)
    {
        if (id != 0 && !m_exporter.menu().contains(id)) {
            unknownId(id);
            return QDBusVariant(QVariant(0));
        }
        const QVariant value = m_exporter.properties(id, {name}).value(name);
        if (!value.isValid()) {
            sendErrorReply(QDBusError::InvalidArgs, u"No property %1 on item %2"_s.arg(name).arg(id));
            return QDBusVariant(QVariant(0));
        }
        return QDBusVariant(value);
    }

    Q_SCRIPTABLE void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp)
    {
        Q_UNUSED(data)
        Q_UNUSED(timestamp)
        if (id != 0 && !m_exporter.menu().contains(id)) {
            unknownId(id);
            return;
        }
        // "hovered", "opened" and "closed" change nothing here.
        if (eventId == u"clicked") {
            m_exporter.menu().trigger(id);
        }
    }

    Q_SCRIPTABLE QList<int> EventGroup(const quorvane::DBusMenuEventList& events)
    {
        QList<int> errors;
        for (const DBusMenuEvent& event : events) {
            if (event.id != 0 && !m_exporter.menu().contains(event.id)) {
                errors << event.id;
            } else if (event.eventId == u"clicked") {
                m_exporter.menu().trigger(event.id);
            }
        }
        if (!events.isEmpty() && errors.size() == events.size()) {
            sendErrorReply(QDBusError::InvalidArgs, u"No such items"_s);
        }
        return errors;
    }

    // The menu is up to date whenever it is shown: nothing to load first.
    Q_SCRIPTABLE bool AboutToShow(int id)
    {
        if (id != 0 && !m_exporter.menu().contains(id)) {
            unknownId(id);
        }
        return false;
    }

    Q_SCRIPTABLE QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors)
    {
        for (const int id : ids) {
            if (id != 0 && !m_exporter.menu().contains(id)) {
                idErrors << id;
            }
        }
        return {};
    }

Q_SIGNALS:
    Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);
    Q_SCRIPTABLE void ItemsPropertiesUpdated(const quorvane::DBusMenuItemList& updatedProps,
                                             const quorvane::DBusMenuItemKeysList& removedProps);
    Q_SCRIPTABLE void ItemActivationRequested(int id, uint timestamp);

private:
    void unknownId(int id)
    {
        if (calledFromDBus()) {
            sendErrorReply(QDBusError::InvalidArgs, u"No menu item %1"_s.arg(id));
        }
    }

    DBusMenuExporter& m_exporter;
};

DBusMenuExporter::DBusMenuExporter(TrayMenu& menu, QDBusConnection bus, QObject* parent)
    : QObject(parent), m_menu(menu), m_bus(std::move(bus))
{
    registerDBusMenuTypes();
}

DBusMenuExporter::~DBusMenuExporter()
{
    if (m_exported) {
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
    }
}

bool DBusMenuExporter::exportMenu()
{
    if (m_exported) {
        return true;
    }
    auto* object = new DBusMenuInterface(*this);
    m_exported = m_bus.registerObject(QString::fromLatin1(objectPath), object,
                                      QDBusConnection::ExportScriptableSlots | QDBusConnection::ExportScriptableSignals
                                          | QDBusConnection::ExportAllProperties);
    if (!m_exported) {
        delete object;
    }
    return m_exported;
}

QVariantMap DBusMenuExporter::properties(int id, const QStringList& names) const
{
    QVariantMap all;
    if (id == 0) {
        all.insert(u"children-display"_s, u"submenu"_s);
    } else {
        for (const TrayMenu::Entry& entry : m_menu.entries()) {
            if (entry.id != id) {
                continue;
            }
            if (entry.separator) {
                all.insert(u"type"_s, u"separator"_s);
            } else {
                all.insert(u"label"_s, QString(entry.label).replace(u'_', u"__"_s));
                all.insert(u"enabled"_s, entry.enabled);
            }
            all.insert(u"visible"_s, true);
        }
    }
    if (names.isEmpty()) {
        return all;
    }
    QVariantMap chosen;
    for (const QString& name : names) {
        if (all.contains(name)) {
            chosen.insert(name, all.value(name));
        }
    }
    return chosen;
}

DBusMenuLayoutItem DBusMenuExporter::layout(int parentId, int depth, const QStringList& names, bool* found) const
{
    *found = parentId == 0 || m_menu.contains(parentId);
    if (!*found) {
        return {};
    }
    DBusMenuLayoutItem item{parentId, properties(parentId, names), {}};
    // Only the root has children; a depth of 0 asks for the item alone, -1 for everything.
    if (parentId == 0 && depth != 0) {
        for (const TrayMenu::Entry& entry : m_menu.entries()) {
            item.children << DBusMenuLayoutItem{entry.id, properties(entry.id, names), {}};
        }
    }
    return item;
}

} // namespace quorvane

#include "DBusMenu.moc"
