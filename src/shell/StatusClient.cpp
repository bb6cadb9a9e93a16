#include "shell/StatusClient.h"

#include "shell/SessionInterface.h"
#include "shell/StatusLine.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QDateTime>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

using instancebus::text;

QVariantMap asMap(const QVariant& value)
{
    if (value.canConvert<QDBusArgument>()) {
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    }
    return value.toMap();
}

} // namespace

StatusClient::StatusClient(bool plainText, QObject* parent) : QObject(parent), m_plainText(plainText)
{
    // The tooltip tells the newest deployment's age; it moves on while nothing else does.
    m_ageTimer.setInterval(30'000);
    connect(&m_ageTimer, &QTimer::timeout, this, &StatusClient::print);
}

int StatusClient::printOnce()
{
    if (!fetch()) {
        return 1;
    }
    print();
    return 0;
}

bool StatusClient::startFollowing()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Listening before the first read, so no change falls between the two.
    bus.connect(text(instancebus::serviceName), text(instancebus::objectPath),
                u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s, this,
                SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    auto* watcher = new QDBusServiceWatcher(text(instancebus::serviceName), bus,
                                            QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [] {
        std::fprintf(stderr, "%s\n", qPrintable(tr("Quorvane: the running instance has ended.")));
        QCoreApplication::exit(1);
    });
    if (!fetch()) {
        return false;
    }
    print();
    m_ageTimer.start();
    return true;
}

bool StatusClient::fetch()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "%s\n",
                     qPrintable(tr("Quorvane: there is no session bus, so no running Quorvane can be asked.")));
        return false;
    }
    QDBusMessage get =
        QDBusMessage::createMethodCall(text(instancebus::serviceName), text(instancebus::objectPath),
                                       u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << text(instancebus::interfaceName) << u"State"_s;
    const QDBusMessage reply = bus.call(get, QDBus::Block, 5'000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        if (reply.errorName() == u"org.freedesktop.DBus.Error.ServiceUnknown" ||
            reply.errorName() == u"org.freedesktop.DBus.Error.NameHasNoOwner") {
            std::fprintf(stderr, "%s\n", qPrintable(tr("Quorvane is not running in this session.")));
        } else {
            //: %1 is the D-Bus error, as the bus words it.
            std::fprintf(stderr, "%s\n",
                         qPrintable(tr("Quorvane did not answer: %1").arg(reply.errorMessage())));
        }
        return false;
    }
    m_state = asMap(reply.arguments().constFirst().value<QDBusVariant>().variant());
    return true;
}

void StatusClient::onPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                       const QStringList& invalidated)
{
    if (interface != text(instancebus::interfaceName)) {
        return;
    }
    if (changed.contains(u"State"_s)) {
        m_state = asMap(changed.value(u"State"_s));
    } else if (invalidated.contains(u"State"_s) && !fetch()) {
        return;
    }
    print();
}

void StatusClient::print()
{
    const QByteArray line = statusLine(m_state, QDateTime::currentMSecsSinceEpoch(), m_plainText);
    if (line == m_lastLine) {
        return;
    }
    m_lastLine = line;
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    // A bar reads line by line from a pipe: each one must leave at once.
    std::fflush(stdout);
}

} // namespace quorvane
