#include "support/NotificationRecorder.h"

#include <QAtomicInteger>
#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace quorvane::testing {
namespace {

const QString notificationsInterface = u"org.freedesktop.Notifications"_s;

QString uniqueConnectionName()
{
    static QAtomicInteger<int> counter;
    return u"quorvane-notification-recorder-%1"_s.arg(counter.fetchAndAddRelaxed(1));
}

QString signatureOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<QDBusArgument>()) {
        return value.value<QDBusArgument>().currentSignature();
    }
    return QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
}

} // namespace

NotificationRecorder::NotificationRecorder(QObject* parent)
    : QDBusVirtualObject(parent), m_connectionName(uniqueConnectionName()),
      m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName))
{
    m_connection.registerVirtualObject(path, this, QDBusConnection::SingleNode);
}

NotificationRecorder::~NotificationRecorder()
{
    stop();
    m_connection.unregisterObject(path);
    m_connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool NotificationRecorder::start()
{
    return m_connection.isConnected() && m_connection.registerService(service);
}

void NotificationRecorder::stop()
{
    if (m_connection.isConnected()) {
        m_connection.unregisterService(service);
    }
}

void NotificationRecorder::release()
{
    const QList<QDBusMessage> held = std::exchange(m_held, {});
    for (const QDBusMessage& call : held) {
        m_connection.send(call.createReply(QVariant(m_capabilities)));
    }
}

void NotificationRecorder::invokeAction(quint32 id, const QString& actionKey)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, notificationsInterface, u"ActionInvoked"_s);
    signal << id << actionKey;
    m_connection.send(signal);
}

void NotificationRecorder::sendActivationToken(quint32 id, const QString& token)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, notificationsInterface, u"ActivationToken"_s);
    signal << id << token;
    m_connection.send(signal);
}

void NotificationRecorder::closeNotification(quint32 id, quint32 reason)
{
    QDBusMessage signal = QDBusMessage::createSignal(path, notificationsInterface, u"NotificationClosed"_s);
    signal << id << reason;
    m_connection.send(signal);
}

bool NotificationRecorder::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Introspection and properties are left to QtDBus, which asks introspect() for our part.
    if (!message.interface().isEmpty() && message.interface() != notificationsInterface) {
        return false;
    }
    const QString member = message.member();
    if (member == u"Notify") {
        recordNotify(message);
        const Notification& recorded = m_notifications.constLast();
        if (recorded.signature == u"susssasa{sv}i") {
            connection.send(message.createReply(QVariant::fromValue(recorded.id)));
        } else {
            // A real server's bindings reject a call of the wrong shape before it is shown.
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, u"wrong signature"_s));
        }
        Q_EMIT notified();
    } else if (member == u"GetCapabilities") {
        if (m_hold) {
            m_held.append(message);
        } else {
            connection.send(message.createReply(QVariant(m_capabilities)));
        }
        Q_EMIT capabilitiesAsked();
    } else if (member == u"GetServerInformation") {
        connection.send(message.createReply(
            QVariantList{u"quorvane-recorder"_s, u"Quorvane tests"_s, u"1.0"_s, u"1.2"_s}));
    } else if (member == u"CloseNotification") {
        connection.send(message.createReply());
    } else {
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, u"no method %1"_s.arg(member)));
    }
    return true;
}

void NotificationRecorder::recordNotify(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    Notification recorded;
    recorded.id = ++m_lastId;
    recorded.signature = message.signature();
    recorded.appName = arguments.value(0).toString();
    recorded.replacesId = arguments.value(1).toUInt();
    recorded.appIcon = arguments.value(2).toString();
    recorded.summary = arguments.value(3).toString();
    recorded.body = arguments.value(4).toString();
    recorded.actions = arguments.value(5).toStringList();
    const QVariant hints = arguments.value(6);
    if (hints.metaType() == QMetaType::fromType<QDBusArgument>()) {
        const auto map = hints.value<QDBusArgument>();
        if (map.currentType() == QDBusArgument::MapType) {
            map.beginMap();
            while (!map.atEnd()) {
                QString key;
                QDBusVariant value;
                map.beginMapEntry();
                map >> key >> value;
                map.endMapEntry();
                recorded.hints.insert(key, value.variant());
                recorded.hintSignatures.insert(key, signatureOf(value.variant()));
            }
            map.endMap();
        }
    }
    recorded.expireTimeout = arguments.value(7).toInt();
    m_notifications.append(recorded);
}

QString NotificationRecorder::introspect(const QString&) const
{
    return uR"(<interface name="org.freedesktop.Notifications">
  <method name="Notify">
    <arg name="app_name" type="s" direction="in"/>
    <arg name="replaces_id" type="u" direction="in"/>
    <arg name="app_icon" type="s" direction="in"/>
    <arg name="summary" type="s" direction="in"/>
    <arg name="body" type="s" direction="in"/>
    <arg name="actions" type="as" direction="in"/>
    <arg name="hints" type="a{sv}" direction="in"/>
    <arg name="expire_timeout" type="i" direction="in"/>
    <arg name="id" type="u" direction="out"/>
  </method>
  <method name="GetCapabilities">
    <arg name="capabilities" type="as" direction="out"/>
  </method>
  <method name="GetServerInformation">
    <arg name="name" type="s" direction="out"/>
    <arg name="vendor" type="s" direction="out"/>
    <arg name="version" type="s" direction="out"/>
    <arg name="spec_version" type="s" direction="out"/>
  </method>
  <method name="CloseNotification">
    <arg name="id" type="u" direction="in"/>
  </method>
  <signal name="NotificationClosed">
    <arg name="id" type="u"/>
    <arg name="reason" type="u"/>
  </signal>
  <signal name="ActionInvoked">
    <arg name="id" type="u"/>
    <arg name="action_key" type="s"/>
  </signal>
</interface>
)"_s;
}

} // namespace quorvane::testing
