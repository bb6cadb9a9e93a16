#pragma once

#include "shell/DBusMenu.h"
#include "shell/StatusNotifierItem.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QObject>
#include <QStringList>
#include <QTest>

namespace quorvane::testing {

using namespace Qt::StringLiterals;

// A StatusNotifierItem host as panels are one: on a connection of its own, it owns the watcher's
// name, hears items register, and reads them over the bus.
class Host : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")

public:
    Host() : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"host"_s))
    {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmaps>();
        qDBusRegisterMetaType<SniToolTip>();
        registerDBusMenuTypes();
        start();
    }
    ~Host() override
    {
        stop();
        QDBusConnection::disconnectFromBus(u"host"_s);
    }

    void start()
    {
        m_bus.registerObject(u"/StatusNotifierWatcher"_s, this, QDBusConnection::ExportScriptableSlots);
        QVERIFY(m_bus.registerService(u"org.kde.StatusNotifierWatcher"_s));
    }
    void stop()
    {
        m_bus.unregisterService(u"org.kde.StatusNotifierWatcher"_s);
        m_bus.unregisterObject(u"/StatusNotifierWatcher"_s);
    }

    QVariant property(const QString& item, const QString& name)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(item, u"/StatusNotifierItem"_s,
                                                          u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
        get << u"org.kde.StatusNotifierItem"_s << name;
        const QDBusMessage reply = m_bus.call(get, QDBus::BlockWithGui, 5'000);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            qWarning() << "Get" << name << reply.errorMessage();
            return {};
        }
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    template<typename T>
    T demarshalled(const QString& item, const QString& name)
    {
        T value;
        property(item, name).value<QDBusArgument>() >> value;
        return value;
    }

    bool call(const QString& item, const QString& method, const QList<QVariant>& arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(item, u"/StatusNotifierItem"_s,
                                                              u"org.kde.StatusNotifierItem"_s, method);
        message.setArguments(arguments);
        return m_bus.call(message, QDBus::BlockWithGui, 5'000).type() == QDBusMessage::ReplyMessage;
    }

    // The item's own signals, as a host subscribes to them.
    void listen(const QString& item, const QString& signal, QObject* receiver, const char* slot)
    {
        QVERIFY(m_bus.connect(item, u"/StatusNotifierItem"_s, u"org.kde.StatusNotifierItem"_s, signal, receiver,
                              slot));
        // The bus takes a connection's messages in order: once this answer is back, the match rule
        // is in force, and no announcement made after it can pass unheard.
        const QDBusMessage ping = QDBusMessage::createMethodCall(u"org.freedesktop.DBus"_s, u"/org/freedesktop/DBus"_s,
                                                                 u"org.freedesktop.DBus"_s, u"GetId"_s);
        QCOMPARE(m_bus.call(ping).type(), QDBusMessage::ReplyMessage);
    }

    // A call on the item's menu object, as hosts that draw exported menus make it.
    QDBusMessage menuCall(const QString& item, const QString& method, const QList<QVariant>& arguments)
    {
        const QString path = property(item, u"Menu"_s).value<QDBusObjectPath>().path();
        QDBusMessage message = QDBusMessage::createMethodCall(item, path, u"com.canonical.dbusmenu"_s, method);
        message.setArguments(arguments);
        return m_bus.call(message, QDBus::BlockWithGui, 5'000);
    }

    // The whole menu, as GNOME Shell's extension and Plasma ask for it; revision 0 when the call
    // failed.
    DBusMenuLayoutItem layout(const QString& item, uint* revision = nullptr)
    {
        const QDBusMessage reply = menuCall(item, u"GetLayout"_s, {0, -1, QStringList()});
        DBusMenuLayoutItem root;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2) {
            qWarning() << "GetLayout" << reply.errorMessage();
            if (revision)
                *revision = 0;
            return root;
        }
        if (revision)
            *revision = reply.arguments().at(0).toUInt();
        reply.arguments().at(1).value<QDBusArgument>() >> root;
        return root;
    }

    // The user picked an entry of the menu the host drew.
    bool click(const QString& item, int id)
    {
        return menuCall(item, u"Event"_s,
                        {id, u"clicked"_s, QVariant::fromValue(QDBusVariant(QVariant(0))), 0u})
                   .type()
            == QDBusMessage::ReplyMessage;
    }

    QDBusConnection& bus() { return m_bus; }

    QStringList registered;

public Q_SLOTS:
    Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service) { registered << service; }

private:
    QDBusConnection m_bus;
};

// The id of the menu's top-level entry with that label; -1 when there is none.
inline int idOf(const DBusMenuLayoutItem& root, const QString& label)
{
    for (const DBusMenuLayoutItem& child : root.children) {
        if (child.properties.value(QStringLiteral("label")).toString() == label)
            return child.id;
    }
    return -1;
}

} // namespace quorvane::testing
