// The faults a test sets on a route, and the answers they hold back until it releases them; the
// exchange in SimulatorHttp.cpp applies them.
#include "simulator/ApiSimulator.h"

#include <QTcpSocket>
#include <utility>
#include <vector>

namespace quorvane::simulator {

// ---- Fault factories -------------------------------------------------------------------------

ApiSimulator::Fault ApiSimulator::Fault::respond(int status, QByteArray body, QByteArray contentType)
{
    Fault f;
    f.kind = Kind::Respond;
    f.status = status;
    f.body = std::move(body);
    f.contentType = std::move(contentType);
    return f;
}

ApiSimulator::Fault ApiSimulator::Fault::mutateJson(std::function<void(QJsonObject&)> edit)
{
    Fault f;
    f.kind = Kind::Mutate;
    f.mutate = std::move(edit);
    return f;
}

ApiSimulator::Fault ApiSimulator::Fault::hold()
{
    Fault f;
    f.kind = Kind::Hold;
    return f;
}

ApiSimulator::Fault ApiSimulator::Fault::stall()
{
    Fault f;
    f.kind = Kind::Stall;
    return f;
}

ApiSimulator::Fault ApiSimulator::Fault::stallMidBody()
{
    Fault f;
    f.kind = Kind::StallMidBody;
    return f;
}

ApiSimulator::Fault ApiSimulator::Fault::drop()
{
    Fault f;
    f.kind = Kind::Drop;
    return f;
}

ApiSimulator::Fault ApiSimulator::Fault::redirect(int status, QByteArray location)
{
    Fault f;
    f.kind = Kind::Redirect;
    f.status = status;
    f.location = std::move(location);
    return f;
}

ApiSimulator::Fault ApiSimulator::Fault::closeAfterApplying()
{
    Fault f;
    f.kind = Kind::CloseAfterApplying;
    return f;
}

ApiSimulator::Fault ApiSimulator::Fault::endlessBody(QByteArray start, QByteArray repeat)
{
    Fault f;
    f.kind = Kind::EndlessBody;
    f.body = std::move(start);
    f.repeat = repeat.isEmpty() ? QByteArrayLiteral(" ") : std::move(repeat);
    return f;
}

// ---- Faults set and answers held -------------------------------------------------------------

void ApiSimulator::setFault(Route route, Fault fault)
{
    m_faults[route] = std::move(fault);
}
void ApiSimulator::clearFaults()
{
    m_faults.clear();
}

void ApiSimulator::releaseHeld()
{
    const std::vector<Held> held = std::exchange(m_held, {});
    for (const Held& h : held) {
        if (h.socket && h.socket->state() == QAbstractSocket::ConnectedState)
            h.socket->write(h.bytes);
    }
}

bool ApiSimulator::releaseHeldAt(int index)
{
    if (index < 0 || index >= int(m_held.size()))
        return false;
    const Held h = m_held[size_t(index)];
    m_held.erase(m_held.begin() + index);
    if (h.socket && h.socket->state() == QAbstractSocket::ConnectedState)
        h.socket->write(h.bytes);
    return true;
}

int ApiSimulator::heldCount() const
{
    return int(m_held.size());
}

} // namespace quorvane::simulator
