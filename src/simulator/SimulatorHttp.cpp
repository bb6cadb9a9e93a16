// The HTTP side of the simulator: the server and its sockets, the request log, routing, the token
// check and the faults that replace or spoil an answer.
#include "simulator/ApiSimulator.h"
#include "simulator/SimulatorDetail.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane::simulator {

using namespace detail;

namespace {

// Keeps a copy of every byte received, so the log can show the request exactly as sent:
// QHttpServerRequest only offers a re-encoded QUrl and a hash of headers.
class TeeSocket : public QTcpSocket
{
public:
    using QTcpSocket::QTcpSocket;
    QByteArray raw;
    int id = 0;
    // The request last answered with a redirect here, until the next request arrives.
    std::optional<ApiSimulator::LoggedRequest> redirected;
    QString redirectedTo;
};

class TeeTcpServer : public QTcpServer
{
public:
    explicit TeeTcpServer(int& accepted) : m_accepted(accepted) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new TeeSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->id = ++m_accepted;
        // Connected before the HTTP server's own readyRead handler, so it peeks before the parser reads.
        connect(socket, &QIODevice::readyRead, socket,
                [socket] { socket->raw += socket->peek(socket->bytesAvailable()); });
        addPendingConnection(socket);
    }

private:
    int& m_accepted;
};

QByteArray methodName(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// Splits the next request head off the tee buffer; the body comes from the parsed request.
ApiSimulator::LoggedRequest takeLogged(TeeSocket* tee, const QHttpServerRequest& request)
{
    ApiSimulator::LoggedRequest out;
    out.body = request.body();
    out.connection = tee ? tee->id : 0;
    const qsizetype end = tee ? tee->raw.indexOf("\r\n\r\n") : -1;
    if (end < 0) {
        out.method = methodName(request.method());
        out.target = QString::fromLatin1(request.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
        for (const auto& [name, value] : request.headers())
            out.headers.append({name, value});
        if (tee)
            tee->raw.clear();
        return out;
    }
    const QList<QByteArray> lines = tee->raw.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    out.method = requestLine.value(0);
    out.target = QString::fromLatin1(requestLine.value(1));
    qint64 contentLength = 0;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        out.headers.append({name, value});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
        if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0)
            chunked = value.toLower().contains("chunked");
    }
    // Clients here do not pipeline, so a chunked body simply ends the buffer.
    if (chunked)
        tee->raw.clear();
    else
        tee->raw.remove(0, std::min<qint64>(tee->raw.size(), end + 4 + contentLength));
    return out;
}

bool sameBytes(const ApiSimulator::LoggedRequest& a, const ApiSimulator::LoggedRequest& b)
{
    return a.method == b.method && a.target == b.target && a.headers == b.headers && a.body == b.body;
}

// Where a redirect from the target leads, as a path and query on this server; empty when it leads
// to another origin, or back to the target itself (its copy could not be told from its follow).
QString sameOriginTarget(const QUrl& base, const QString& target, const QByteArray& location)
{
    const QUrl from = QUrl::fromEncoded(base.toEncoded() + target.toUtf8());
    const QUrl to = from.resolved(QUrl::fromEncoded(location));
    if (to.scheme() != from.scheme() || to.host() != from.host() || to.port() != from.port())
        return {};
    const QString path =
        QString::fromLatin1(to.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment));
    return path == target ? QString() : path;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

} // namespace

class SimulatorHttpServer : public QAbstractHttpServer
{
public:
    explicit SimulatorHttpServer(ApiSimulator* sim) : m_sim(sim) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        m_sim->handle(takeLogged(dynamic_cast<TeeSocket*>(socket), request), socket);
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override { socket->abort(); }

private:
    ApiSimulator* m_sim;
};

QByteArray ApiSimulator::LoggedRequest::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// ---- Server ------------------------------------------------------------------------------------

ApiSimulator::ApiSimulator(QObject* parent)
    : QObject(parent), m_server(std::make_unique<SimulatorHttpServer>(this)), m_random(20240610u),
      m_now(1718000000000) // 2024-06-10, a fixed point so bodies are reproducible
{
    m_user = {newUserId(), u"user@example.com"_s, u"Test User"_s, u"testuser"_s};
}

ApiSimulator::~ApiSimulator() = default;

bool ApiSimulator::listen(quint16 port)
{
    auto* tcp = new TeeTcpServer(m_connections);
    if (!tcp->listen(QHostAddress::LocalHost, port)) {
        delete tcp;
        return false;
    }
    m_port = tcp->serverPort();
    m_server->bind(tcp); // takes ownership
    return true;
}

int ApiSimulator::connectionCount() const
{
    return m_connections;
}

quint16 ApiSimulator::port() const
{
    return m_port;
}

QUrl ApiSimulator::baseUrl() const
{
    QUrl url;
    url.setScheme(u"http"_s);
    url.setHost(u"127.0.0.1"_s);
    url.setPort(m_port);
    return url;
}

QList<ApiSimulator::LoggedRequest> ApiSimulator::requests() const
{
    return m_log;
}
QList<ApiSimulator::LoggedRequest> ApiSimulator::requestsAsked() const
{
    const auto same = [](const LoggedRequest& a, const LoggedRequest& b) {
        return a.method == b.method && a.target == b.target && a.body == b.body;
    };
    // A copy that follows a redirected request is the client's own only while the client follows
    // the redirect: its target is asked for after the redirected request.
    const auto followed = [this](qsizetype copy) {
        const LoggedRequest& c = m_log.at(copy);
        qsizetype redirected = copy - 1;
        while (redirected >= 0 && m_log.at(redirected).connection != c.connection)
            --redirected;
        for (qsizetype i = redirected + 1; i < m_log.size(); ++i) {
            if (i != copy && m_log.at(i).target == c.sameAsRedirectedTo)
                return true;
        }
        return false;
    };
    QList<LoggedRequest> asked;
    // Requests closed unanswered whose copy has not come yet; each excuses one later copy.
    QList<LoggedRequest> awaitingCopy;
    for (qsizetype i = 0; i < m_log.size(); ++i) {
        const LoggedRequest& request = m_log.at(i);
        if (!request.sameAsRedirectedTo.isEmpty() && followed(i))
            continue;
        const auto original = std::find_if(awaitingCopy.begin(), awaitingCopy.end(),
                                           [&](const LoggedRequest& r) { return same(r, request); });
        if (original != awaitingCopy.end())
            awaitingCopy.erase(original);
        else
            asked.append(request);
        if (request.closedUnanswered)
            awaitingCopy.append(request);
    }
    return asked;
}

void ApiSimulator::clearLog()
{
    m_log.clear();
}
void ApiSimulator::setRequestLogLimit(int n)
{
    m_logLimit = n;
    if (n >= 0 && m_log.size() > n)
        m_log.remove(0, m_log.size() - n);
}

// ---- Request handling -------------------------------------------------------------------------

void ApiSimulator::handle(const LoggedRequest& received, QTcpSocket* socket)
{
    // One reading of the clock per answer, so a body never mixes two moments.
    syncClock();
    LoggedRequest request = received;
    auto* tee = dynamic_cast<TeeSocket*>(socket);
    if (tee && tee->redirected) {
        if (sameBytes(request, *tee->redirected))
            request.sameAsRedirectedTo = tee->redirectedTo;
        tee->redirected.reset();
    }
    if (m_logLimit != 0)
        m_log.append(request);
    if (m_logLimit > 0 && m_log.size() > m_logLimit)
        m_log.removeFirst();
    const auto markClosedUnanswered = [this, logged = m_logLimit != 0] {
        if (logged && !m_log.isEmpty())
            m_log.last().closedUnanswered = true;
    };
    if (m_logFile)
        writeLogLine(request);
    const qsizetype q = request.target.indexOf(u'?');
    const QString path = QUrl::fromPercentEncoding(request.target.left(q).toUtf8());
    const QString query = q < 0 ? QString() : request.target.mid(q + 1);

    const std::optional<Route> route = routeOf(request.method, path);
    if (!route) {
        const auto [head, body] =
            serialize(envelope(404, u"not_found"_s, u"The requested API endpoint was not found."_s));
        socket->write(head + body);
        Q_EMIT requestReceived();
        return;
    }

    const std::optional<Answer> tokenError = checkToken(*route, request);
    QList<std::pair<QByteArray, QByteArray>> limitHeaders;
    if (!tokenError) {
        if (std::optional<Answer> limited = spendBudget(*route, limitHeaders)) {
            const auto [head, body] = serialize(*limited);
            socket->write(head + body);
            Q_EMIT requestReceived();
            return;
        }
    }
    std::optional<Fault> fault;
    const auto forThisTeam = [&](const Fault& f) {
        return f.teamId.isEmpty() ||
               QUrlQuery(QUrl::fromEncoded(request.target.toUtf8()).query()).queryItemValue(u"teamId"_s) == f.teamId;
    };
    if (auto it = m_faults.find(*route);
        it != m_faults.end() && (!tokenError || it->second.skipAuth) && forThisTeam(it->second)) {
        fault = it->second;
        if (it->second.remaining > 0 && --it->second.remaining == 0)
            m_faults.erase(it);
    }

    using Kind = Fault::Kind;
    const Kind kind = fault ? fault->kind : Kind::Mutate;
    if (fault && kind == Kind::Respond) {
        Answer a;
        a.status = fault->status;
        a.rawBody = fault->body;
        a.contentType = fault->contentType;
        a.extraHeaders = fault->headers;
        const auto [head, body] = serialize(a);
        socket->write(head + body);
    } else if (fault && kind == Kind::Redirect) {
        Answer a;
        a.status = fault->status;
        a.extraHeaders.append({QByteArrayLiteral("Location"), fault->location});
        const auto [head, body] = serialize(a);
        socket->write(head + body);
        if (tee) {
            tee->redirected = request;
            tee->redirectedTo = sameOriginTarget(baseUrl(), request.target, fault->location);
        }
    } else if (fault && kind == Kind::Drop) {
        markClosedUnanswered();
        socket->abort();
    } else if (fault && kind == Kind::EndlessBody) {
        streamEndlessly(socket, fault->body, fault->repeat);
    } else if (fault && kind == Kind::Stall) {
        // Swallowed: the connection stays open until the client gives up.
    } else if (fault && kind == Kind::CloseAfterApplying) {
        if (!tokenError)
            answer(*route, request, path, query);
        markClosedUnanswered();
        socket->disconnectFromHost();
    } else {
        Answer a = tokenError ? *tokenError : answer(*route, request, path, query);
        a.extraHeaders += limitHeaders;
        if (fault && kind == Kind::Mutate && fault->mutate && a.json)
            fault->mutate(*a.json);
        const auto [head, body] = serialize(a);
        if (fault && kind == Kind::Hold) {
            m_held.push_back({socket, head + body});
            Q_EMIT requestHeld();
        } else if (fault && kind == Kind::StallMidBody) {
            socket->write(head + body.left(body.size() / 2));
        } else {
            socket->write(head + body);
        }
    }
    Q_EMIT requestReceived();
}

std::optional<ApiSimulator::Route> ApiSimulator::routeOf(const QByteArray& method, const QString& path) const
{
    const auto matched = match(method, path);
    return matched ? std::optional(matched->first) : std::nullopt;
}

std::optional<ApiSimulator::Answer> ApiSimulator::checkToken(Route route, const LoggedRequest& request) const
{
    const auto refused = [this] {
        return m_revokedStatus == 401 ? envelope(401, u"not_authenticated"_s, u"Not authenticated"_s)
                                      : envelope(403, u"forbidden"_s, u"Not authorized"_s, true);
    };
    const QByteArray auth = request.header("Authorization");
    if (auth.isEmpty() || auth.trimmed() == "Bearer") {
        Answer a = envelope(403, u"forbidden"_s, u"The request is missing an authentication token"_s);
        QJsonObject error = a.json->value(u"error"_s).toObject();
        error.insert(u"missingToken"_s, true);
        a.json->insert(u"error"_s, error);
        return a;
    }
    if (!auth.startsWith("Bearer ") || auth.size() <= 7)
        return refused();
    const auto it = m_tokens.constFind(QString::fromUtf8(auth.mid(7)));
    if (it == m_tokens.constEnd() || it->kind == TokenKind::Revoked)
        return refused();
    if (it->kind == TokenKind::Scoped && (route == Route::User || route == Route::Teams || route == Route::TeamsV1))
        return envelope(403, u"forbidden"_s, u"You don't have permission to access this resource."_s);
    return std::nullopt;
}

void ApiSimulator::setRateLimit(Route route, int total, qint64 windowMs)
{
    if (total <= 0)
        m_rateLimits.erase(route);
    else
        m_rateLimits[route] = {total, std::max<qint64>(windowMs, 1), 0, 0};
}

std::optional<ApiSimulator::Answer>
ApiSimulator::spendBudget(Route route, QList<std::pair<QByteArray, QByteArray>>& headers)
{
    const auto it = m_rateLimits.find(route);
    if (it == m_rateLimits.end())
        return std::nullopt;
    RateWindow& w = it->second;
    if (w.used == 0 || m_now >= w.startedAt + w.windowMs) {
        w.startedAt = m_now;
        w.used = 0;
    }
    if (w.used >= w.total)
        return rateLimited(w);
    ++w.used;
    const qint64 reset = w.startedAt + w.windowMs;
    headers.append({QByteArrayLiteral("X-RateLimit-Limit"), QByteArray::number(w.total)});
    headers.append({QByteArrayLiteral("X-RateLimit-Remaining"), QByteArray::number(w.total - w.used)});
    headers.append({QByteArrayLiteral("X-RateLimit-Reset"), QByteArray::number((reset + 999) / 1000)});
    return std::nullopt;
}

bool ApiSimulator::setRequestLogFile(const QString& path)
{
    m_logFile.reset();
    if (path.isEmpty())
        return true;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    m_logFile = std::move(file);
    return true;
}

void ApiSimulator::writeLogLine(const LoggedRequest& request)
{
    QJsonArray headers;
    for (const auto& [name, value] : request.headers) {
        // The scheme stays visible, so a reader can still tell a missing token from a sent one.
        const bool secret = QByteArrayView(name).compare("authorization", Qt::CaseInsensitive) == 0;
        const qsizetype space = value.indexOf(' ');
        const QByteArray shown = !secret ? value : space > 0 ? value.left(space) + " ********" : "********";
        headers.append(QJsonArray{QString::fromLatin1(name), QString::fromUtf8(shown)});
    }
    const QJsonObject line{{u"time"_s, m_now},
                           {u"method"_s, QString::fromLatin1(request.method)},
                           {u"target"_s, request.target},
                           {u"headers"_s, headers},
                           {u"body"_s, QString::fromUtf8(request.body)}};
    m_logFile->write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    m_logFile->flush();
}

void ApiSimulator::streamEndlessly(QTcpSocket* socket, const QByteArray& start, const QByteArray& repeat)
{
    const auto chunk = [](const QByteArray& data) {
        return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
    };
    QByteArray piece;
    while (piece.size() < 64 * 1024)
        piece += repeat;
    const QByteArray next = chunk(piece);
    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n"
                  "Transfer-Encoding: chunked\r\n\r\n" +
                  chunk(start));
    // Topped up as the client reads, never more than a little ahead of it: the stand-in itself
    // stays small however long the client goes on.
    const QPointer<QTcpSocket> guarded(socket);
    const auto topUp = [this, guarded, next] {
        while (guarded && guarded->state() == QAbstractSocket::ConnectedState && guarded->bytesToWrite() < 256 * 1024) {
            guarded->write(next);
            m_endlessBytes += next.size();
        }
    };
    connect(socket, &QIODevice::bytesWritten, socket, topUp);
    topUp();
}

std::pair<QByteArray, QByteArray> ApiSimulator::serialize(const Answer& a)
{
    const QByteArray body = a.json ? QJsonDocument(*a.json).toJson(QJsonDocument::Compact) : a.rawBody;
    const QByteArray contentType =
        a.json ? QByteArrayLiteral("application/json; charset=utf-8") : a.contentType;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + reasonPhrase(a.status) + "\r\n";
    if (!contentType.isEmpty())
        head += "Content-Type: " + contentType + "\r\n";
    for (const auto& [name, value] : a.extraHeaders)
        head += name + ": " + value + "\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Cache-Control: private, no-cache\r\n\r\n";
    return {head, body};
}
} // namespace quorvane::simulator
