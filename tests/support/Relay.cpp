#include "support/Relay.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace quorvane::testing {

Relay::Relay(quint16 target, QObject* parent) : QObject(parent), m_target(target)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* client = m_server.nextPendingConnection()) {
            relay(client);
        }
    });
}

bool Relay::up(quint16 port)
{
    if (!m_server.listen(QHostAddress::LocalHost, port)) {
        return false;
    }
    m_port = m_server.serverPort();
    return true;
}

void Relay::down()
{
    m_server.close();
    for (QTcpSocket* client : m_server.findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
        client->abort();
    }
}

void Relay::relay(QTcpSocket* client)
{
    auto* upstream = new QTcpSocket(client);
    auto* backlog = new QByteArray;
    auto* drip = new QTimer(client);
    connect(client, &QObject::destroyed, [backlog] { delete backlog; });
    connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] {
        if (upstream->state() == QAbstractSocket::ConnectedState) {
            upstream->write(client->readAll());
        }
    });
    connect(upstream, &QTcpSocket::connected, upstream, [client, upstream] { upstream->write(client->readAll()); });
    connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream, backlog, drip] {
        if (m_trickle.count() == 0) {
            client->write(upstream->readAll());
            return;
        }
        backlog->append(upstream->readAll());
        if (!drip->isActive()) {
            drip->start(m_trickle);
        }
    });
    connect(drip, &QTimer::timeout, client, [client, backlog, drip] {
        if (backlog->isEmpty()) {
            drip->stop();
            return;
        }
        client->write(backlog->left(1));
        backlog->remove(0, 1);
    });
    connect(upstream, &QTcpSocket::disconnected, client, [client, backlog] {
        if (backlog->isEmpty()) {
            client->disconnectFromHost();
        }
    });
    connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
    client->setParent(&m_server);
    upstream->connectToHost(QHostAddress::LocalHost, m_target);
}

} // namespace quorvane::testing
