#pragma once

#include <QObject>
#include <QTcpServer>
#include <chrono>

namespace quorvane::testing {

// A loopback relay in front of a server, byte for byte. Closing its listener makes the server
// unreachable (connections refused) without losing what the server holds; trickling hands the
// answers back one byte at a time, as a network too slow for any limit would.
class Relay : public QObject
{
    Q_OBJECT

public:
    explicit Relay(quint16 target, QObject* parent = nullptr);

    // Listens on 127.0.0.1 (0: any free port; later calls should pass port() to come back).
    bool up(quint16 port = 0);
    // Refuses new connections and cuts the open ones.
    void down();
    [[nodiscard]] quint16 port() const { return m_port; }
    [[nodiscard]] bool isListening() const { return m_server.isListening(); }
    // Zero: as fast as it comes; otherwise one byte of every answer per interval.
    void setTrickle(std::chrono::milliseconds interval) { m_trickle = interval; }

private:
    void relay(class QTcpSocket* client);

    quint16 m_target;
    quint16 m_port = 0;
    QTcpServer m_server;
    std::chrono::milliseconds m_trickle{0};
};

} // namespace quorvane::testing
