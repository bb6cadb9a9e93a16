/*
 * Serves a fake deployment-hosting REST API on the loopback address, answering from teams,
 * projects and deployments held in memory. A request passes from TeeTcpServer, which keeps its raw
 * bytes, through SimulatorHttpServer to ApiSimulator::handle, which logs it, finds the route,
 * checks the token, applies a fault set for that route, and writes what answer and serialize
 * build. Deployment states are worked out from the clock in m_now at the time of asking, so moving
 * the clock moves builds along. Ids come from a generator with a fixed seed, so the same calls in
 * the same order give the same ids. Call listen before port or baseUrl, and add tokens before
 * sending requests, since an unknown token is refused.
 */
#include "simulator/ApiSimulator.h"

#include <QAbstractHttpServer>
#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace quorvane::simulator {

namespace {

// Keeps a copy of every byte received, so the log can show the request exactly as sent:
// QHttpServerRequest only offers a re-encoded QUrl and a hash of headers.
class TeeSocket : public QTcpSocket
{
public:
    using QTcpSocket::QTcpSocket;
    // Bytes received but not yet claimed by a logged request. It grows on readyRead and is cut
    // back by takeLogged, so on a kept-open connection the next request head starts at index 0.
    QByteArray raw;
};

// Hands out TeeSocket objects in place of the plain sockets QTcpServer would create. This is what
// lets the dynamic_cast in SimulatorHttpServer::handleRequest succeed.
class TeeTcpServer : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new TeeSocket(this);
        // On failure the socket never enters the pending queue, so nobody else would delete it
        // before the server itself goes; it is freed here.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Connected before the HTTP server's own readyRead handler, so it peeks before the parser reads.
        connect(socket, &QIODevice::readyRead, socket,
                [socket] { socket->raw += socket->peek(socket->bytesAvailable()); });
        // An override of incomingConnection has to queue the socket itself, or the HTTP server
        // would never be given the connection. peek in the handler above leaves the bytes in the
        // socket, so the parser still sees the full request.
        addPendingConnection(socket);
    }
};

// Used only when the raw request line is not at hand; otherwise the method is logged as the client
// spelled it.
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
    // Two ways to fill the record: from the raw bytes when a complete head is in the buffer, else
    // from the parsed request. The body is taken from the parsed request in both cases, so chunk
    // framing does not end up in it.
    ApiSimulator::LoggedRequest out;
    out.body = request.body();
    // A null tee, meaning the socket is not a TeeSocket, gives -1 and takes the same path as a
    // buffer with no blank line.
    const qsizetype end = tee ? tee->raw.indexOf("\r\n\r\n") : -1;
    if (end < 0) {
        out.method = methodName(request.method());
        // Removing scheme and authority leaves path and query, the same shape as the target in a
        // request line, so handle can split both kinds alike.
        out.target = QString::fromLatin1(request.url().toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority));
        for (const auto& [name, value] : request.headers())
            out.headers.append({name, value});
        if (tee)
            tee->raw.clear();
        return out;
    }
    // Splitting on the line feed leaves a carriage return at the end of each line, which trimmed()
    // removes below. value() rather than at() gives an empty string for a missing part, so a
    // malformed request line yields an empty method or target instead of an assertion.
    const QList<QByteArray> lines = tee->raw.left(end).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    out.method = requestLine.value(0);
    out.target = QString::fromLatin1(requestLine.value(1));
    qint64 contentLength = 0;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // Skips lines with no colon and lines that start with one, as neither has a header name.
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

// Supplies the text after the status code in the status line. A code outside the table, such as a
// fault with status 418, still gets a word, so the line keeps its three parts.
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

QJsonValue optionalString(const std::optional<QString>& s)
{
    return s ? QJsonValue(*s) : QJsonValue(QJsonValue::Null);
}

// The three states that cancel accepts. Any other string, including a made-up one passed to
// setDeploymentState, counts as finished.
bool isInProgress(const QString& state)
{
    return state == "QUEUED"_L1 || state == "INITIALIZING"_L1 || state == "BUILDING"_L1;
}

QString orFallback(const QString& s, const QString& fallback)
{
    return s.isEmpty() ? fallback : s;
}

// The pattern is built once, on first use. It matches a single non-empty path segment between the
// fixed parts, and group 1 is the deployment id; routeOf uses it to match and answer uses it to
// extract.
const QRegularExpression& cancelPath()
{
    static const QRegularExpression re(u"^/v12/deployments/([^/]+)/cancel$"_s);
    return re;
}

} // namespace

// Bridges Qt's parser to ApiSimulator. It bypasses Qt's own responders and passes the socket on,
// because the faults need control over the bytes written, including writing none.
class SimulatorHttpServer : public QAbstractHttpServer
{
public:
    explicit SimulatorHttpServer(ApiSimulator* sim) : m_sim(sim) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override
    {
        m_sim->handle(takeLogged(dynamic_cast<TeeSocket*>(socket), request), socket);
        // True tells Qt the request is taken, even when handle has written nothing because of a
        // hold or a stall. False would lead to missingHandler, which closes the connection.
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override { socket->abort(); }

private:
    ApiSimulator* m_sim;
};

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

// The edit runs on the finished JSON body just before it is serialized, so Content-Length fits the
// edited text. It has no effect on an answer without JSON, and an empty function is skipped.
ApiSimulator::Fault ApiSimulator::Fault::mutateJson(std::function<void(QJsonObject&)> edit)
{
    Fault f;
    f.kind = Kind::Mutate;
    f.mutate = std::move(edit);
    return f;
}

// The request is carried out and its reply built at once, but the bytes wait in m_held until
// releaseHeld. A held cancel has therefore already taken effect.
ApiSimulator::Fault ApiSimulator::Fault::hold()
{
    Fault f;
    f.kind = Kind::Hold;
    return f;
}

// No reply at all, and the request is not carried out; the socket is left open, which lets a
// client's timeout be exercised.
ApiSimulator::Fault ApiSimulator::Fault::stall()
{
    Fault f;
    f.kind = Kind::Stall;
    return f;
}

// Carries out the request, then sends the whole head but only half the body, so the client waits
// for bytes that its Content-Length promised.
ApiSimulator::Fault ApiSimulator::Fault::stallMidBody()
{
    Fault f;
    f.kind = Kind::StallMidBody;
    return f;
}

// Aborts the connection without a reply and without carrying out the request.
ApiSimulator::Fault ApiSimulator::Fault::drop()
{
    Fault f;
    f.kind = Kind::Drop;
    return f;
}

// The reply has an empty body and a Location header. The location is sent as given, with no check
// that it is a valid URL or that the status is a redirect code.
ApiSimulator::Fault ApiSimulator::Fault::redirect(int status, QByteArray location)
{
    Fault f;
    f.kind = Kind::Redirect;
    f.status = status;
    f.location = std::move(location);
    return f;
}

// Names are compared without regard to case, and the first match wins if a header is repeated. An
// absent header and an empty one both give an empty array.
QByteArray ApiSimulator::LoggedRequest::header(QByteArrayView name) const
{
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// ---- Setup ------------------------------------------------------------------------------------

ApiSimulator::ApiSimulator(QObject* parent)
    : QObject(parent), m_server(std::make_unique<SimulatorHttpServer>(this)), m_random(20240610u),
      m_now(1718000000000) // 2024-06-10, a fixed point so bodies are reproducible
{
    // Set in the body because newUserId draws from m_random, which must already be seeded. This is
    // the first draw, so adding another before it would shift the ids that follow.
    m_user = {newUserId(), u"user@example.com"_s, u"Test User"_s, u"testuser"_s};
}

ApiSimulator::~ApiSimulator() = default;

// Port 0 lets the system choose a free port, which is why m_port is read back from the socket
// instead of copied from the argument. On failure m_port keeps its old value and nothing is bound.
bool ApiSimulator::listen(quint16 port)
{
    auto* tcp = new TeeTcpServer;
    if (!tcp->listen(QHostAddress::LocalHost, port)) {
        delete tcp;
        return false;
    }
    m_port = tcp->serverPort();
    m_server->bind(tcp); // takes ownership
    return true;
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

void ApiSimulator::addToken(const QString& token, TokenKind kind, const QString& scopeTeamId)
{
    m_tokens.insert(token, {kind, scopeTeamId});
}

// An unknown token is added by the subscript with a default scope. For a known one only the kind
// changes, so a token can be revoked while requests go on and keeps its team.
void ApiSimulator::setTokenKind(const QString& token, TokenKind kind)
{
    m_tokens[token].kind = kind;
}

// Only 401 is told apart: it gives "not_authenticated". Any other value gives a 403 with
// invalidToken set to true. The same answer serves missing, unknown and revoked tokens.
void ApiSimulator::setRevokedAnswer(int status)
{
    m_revokedStatus = status;
}

void ApiSimulator::setUser(const QString& id, const QString& email, const std::optional<QString>& name,
                           const std::optional<QString>& username)
{
    m_user = {id, email, name, username};
}

void ApiSimulator::addTeam(const QString& id, const QString& slug, const std::optional<QString>& name)
{
    syncClock();
    // Created 400 days before the current clock. The LL suffix is needed because 34,560,000,000 ms
    // does not fit a 32-bit int.
    m_teams.push_back({id, slug, name, m_now - 400LL * 24 * 3600 * 1000});
}

void ApiSimulator::addProject(const QString& accountId, const QString& id, const QString& name,
                              const std::optional<QString>& framework, std::optional<qint64> updatedAt)
{
    syncClock();
    // Created 90 days back. An absent updatedAt is stored as absent and worked out in projectJson
    // from the newest deployment. An empty accountId means the personal account.
    m_projects.push_back({accountId, id, name, framework, updatedAt, m_now - 90LL * 24 * 3600 * 1000});
}

// Fills the gaps in the spec and stores a copy. The order matters: the URLs use the name, and the
// inspector URL also uses the uid. The account's team and the project should be added first, since
// the slug and the default name are looked up now and not updated later.
QString ApiSimulator::addDeployment(const DeploymentSpec& spec)
{
    syncClock();
    Deployment d;
    d.uid = newDeploymentId();
    d.spec = spec;
    // A negative created stands for "now"; zero and above are kept as given.
    if (d.spec.created < 0)
        d.spec.created = m_now;
    if (d.spec.name.isEmpty()) {
        const Project* p = findProject(spec.projectId);
        d.spec.name = p ? p->name : u"deployment"_s;
    }
    if (!d.spec.url)
        d.spec.url = d.spec.name + u'-' + randomBase62(9).toLower() + u".vercel.app"_s;
    // mid(4) cuts off the "dpl_" prefix. The three-argument arg() replaces all markers in one
    // pass, so a percent sign in a name is not taken for a marker.
    if (!d.spec.inspectorUrl)
        d.spec.inspectorUrl =
            u"https://vercel.com/%1/%2/%3"_s.arg(accountSlug(d.spec.account), d.spec.name, d.uid.mid(4));
    d.source = spec.git ? u"git"_s : u"cli"_s;
    // Growing the list may move its elements, so pointers from findDeployment or sortedDeployments
    // must not be used after this call. The uid is the lasting handle.
    m_deployments.push_back(std::move(d));
    return m_deployments.back().uid;
}

// From here on the state is pinned and any lifecycle is ignored. The string is stored unchecked
// and sent as it is, which allows states a client does not know. An unknown uid is silently
// ignored.
void ApiSimulator::setDeploymentState(const QString& uid, const QString& rawState)
{
    syncClock();
    if (Deployment* d = findDeployment(uid)) {
        d->fixedState = rawState;
        d->stateChangedAt = m_now;
    }
}

void ApiSimulator::removeDeployment(const QString& uid)
{
    std::erase_if(m_deployments, [&](const Deployment& d) { return d.uid == uid; });
}

// Reads now() instead of m_now because a const method cannot sync the stored clock. An empty
// string means no such deployment.
QString ApiSimulator::deploymentState(const QString& uid) const
{
    const Deployment* d = findDeployment(uid);
    return d ? stateAt(*d, now()) : QString();
}

int ApiSimulator::deploymentCount() const
{
    return int(m_deployments.size());
}

// Applies to later redeploys only. With nullopt a redeployed build stays QUEUED until
// setDeploymentState or a cancel changes it.
void ApiSimulator::setRedeployLifecycle(std::optional<Lifecycle> lifecycle)
{
    m_redeployLifecycle = std::move(lifecycle);
}

// Reads the real time afresh when following it, without storing it. Code that builds an answer
// uses m_now instead, so that two reads cannot differ.
qint64 ApiSimulator::now() const
{
    return m_followsWallClock ? QDateTime::currentMSecsSinceEpoch() : m_now;
}
// Holds only while the wall clock is not followed; otherwise the next syncClock overwrites it. The
// same goes for advance. Going backwards is allowed, and lifecycle states go back with it.
void ApiSimulator::setNow(qint64 ms)
{
    m_now = ms;
}
void ApiSimulator::advance(qint64 ms)
{
    m_now += ms;
}
void ApiSimulator::setFollowsWallClock(bool follow)
{
    // Turning it off leaves the clock where the real time was, not where it was before.
    syncClock();
    m_followsWallClock = follow;
    // The first call ran under the old setting; this one runs under the new, so switching on takes
    // the real time at once instead of at the next request.
    syncClock();
}
void ApiSimulator::syncClock()
{
    if (m_followsWallClock)
        m_now = QDateTime::currentMSecsSinceEpoch();
}

// When on, a production deployment loses its aliasAssigned time once a newer one in the same
// project is ready. When off, each ready production deployment keeps its own.
void ApiSimulator::setSingleLiveProduction(bool on)
{
    m_singleLiveProduction = on;
}

// One fault per route: setting another replaces the first, along with its remaining count.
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
    // The list is emptied before any write, so a reply held from now on waits for the next
    // release. A reply whose socket is null or no longer connected is dropped.
    const std::vector<Held> held = std::exchange(m_held, {});
    for (const Held& h : held) {
        if (h.socket && h.socket->state() == QAbstractSocket::ConnectedState)
            h.socket->write(h.bytes);
    }
}

// A reply stays counted until releaseHeld, even if its client has disconnected meanwhile.
int ApiSimulator::heldCount() const
{
    return int(m_held.size());
}

QList<ApiSimulator::LoggedRequest> ApiSimulator::requests() const
{
    return m_log;
}
void ApiSimulator::clearLog()
{
    m_log.clear();
}
// Negative means no limit, 0 clears the log and stops logging, and a positive n keeps the newest
// n. With 10 entries and n = 3 the oldest 7 are removed.
void ApiSimulator::setRequestLogLimit(int n)
{
    m_logLimit = n;
    if (n >= 0 && m_log.size() > n)
        m_log.remove(0, m_log.size() - n);
}

QString ApiSimulator::randomBase62(int length)
{
    static constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString out;
    out.reserve(length);
    // bounded(62) gives 0 to 61, so the array's closing null character is never picked. Each
    // character is one draw, so changing a length also changes the ids made afterwards.
    for (int i = 0; i < length; ++i)
        out.append(QLatin1Char(alphabet[m_random.bounded(62)]));
    return out;
}

QString ApiSimulator::newDeploymentId()
{
    return u"dpl_"_s + randomBase62(28);
}
QString ApiSimulator::newProjectId()
{
    return u"prj_"_s + randomBase62(28);
}
QString ApiSimulator::newTeamId()
{
    return u"team_"_s + randomBase62(24);
}
QString ApiSimulator::newUserId()
{
    return randomBase62(24);
}

// ---- Request handling -------------------------------------------------------------------------

void ApiSimulator::handle(const LoggedRequest& request, QTcpSocket* socket)
{
    // One reading of the clock per answer, so a body never mixes two moments.
    syncClock();
    if (m_logLimit != 0)
        m_log.append(request);
    // Removing one entry is enough, since one was just added and setRequestLogLimit trims the list
    // when the limit shrinks.
    if (m_logLimit > 0 && m_log.size() > m_logLimit)
        m_log.removeFirst();
    const qsizetype q = request.target.indexOf(u'?');
    // Without a question mark q is -1, and left(-1) returns the whole target. For
    // /v6/deployments?limit=5 the path is /v6/deployments and the query limit=5. The query stays
    // encoded because QUrlQuery must split it before decoding, or an encoded ampersand in a value
    // would break it in two.
    const QString path = QUrl::fromPercentEncoding(request.target.left(q).toUtf8());
    const QString query = q < 0 ? QString() : request.target.mid(q + 1);

    const std::optional<Route> route = routeOf(request.method, path);
    // An unknown endpoint gets its 404 before the token is looked at, and faults do not apply
    // because they are stored by route.
    if (!route) {
        const auto [head, body] =
            serialize(envelope(404, u"not_found"_s, u"The requested API endpoint was not found."_s));
        socket->write(head + body);
        Q_EMIT requestReceived();
        return;
    }

    // Checked before the fault lookup, so a refused request does not use up a fault unless that
    // fault has skipAuth. The refusal is only kept here; a skipAuth fault can still replace or
    // edit it.
    const std::optional<Answer> tokenError = checkToken(*route, request);
    std::optional<Fault> fault;
    if (auto it = m_faults.find(*route); it != m_faults.end() && (!tokenError || it->second.skipAuth)) {
        // Copied, because the erase below destroys the stored fault. A count of 2 goes to 1, then
        // to 0, and the fault is gone after its second use. A count of 0 or less is never lowered,
        // so that fault stays until replaced or cleared.
        fault = it->second;
        if (it->second.remaining > 0 && --it->second.remaining == 0)
            m_faults.erase(it);
    }

    using Kind = Fault::Kind;
    // Without a fault the kind is just a placeholder that leads to the last branch, which is why
    // each test also checks fault.
    const Kind kind = fault ? fault->kind : Kind::Mutate;
    if (fault && kind == Kind::Respond) {
        Answer a;
        a.status = fault->status;
        a.rawBody = fault->body;
        a.contentType = fault->contentType;
        const auto [head, body] = serialize(a);
        socket->write(head + body);
    } else if (fault && kind == Kind::Redirect) {
        Answer a;
        a.status = fault->status;
        a.extraHeaders.append({QByteArrayLiteral("Location"), fault->location});
        const auto [head, body] = serialize(a);
        socket->write(head + body);
    } else if (fault && kind == Kind::Drop) {
        socket->abort();
    } else if (fault && kind == Kind::Stall) {
        // Swallowed: the connection stays open until the client gives up.
    } else {
        // The only place where a request is carried out. Normal, mutated, held and half-sent
        // replies pass through here, so a cancel or redeploy has changed the data before the
        // client learns of it.
        Answer a = tokenError ? *tokenError : answer(*route, request, path, query);
        if (fault && kind == Kind::Mutate && fault->mutate && a.json)
            fault->mutate(*a.json);
        const auto [head, body] = serialize(a);
        if (fault && kind == Kind::Hold) {
            m_held.push_back({socket, head + body});
            Q_EMIT requestHeld();
        } else if (fault && kind == Kind::StallMidBody) {
            // The split is by whole bytes: of a 101-byte body 50 are sent, while the head still
            // announces 101.
            socket->write(head + body.left(body.size() / 2));
        } else {
            socket->write(head + body);
        }
    }
    Q_EMIT requestReceived();
}

// Methods are matched in upper case and paths in full, so a trailing slash or a different version
// prefix finds no route. The path must already be decoded and without its query.
std::optional<ApiSimulator::Route> ApiSimulator::routeOf(const QByteArray& method, const QString& path) const
{
    if (method == "GET") {
        if (path == "/v2/user"_L1)
            return Route::User;
        if (path == "/v2/teams"_L1)
            return Route::Teams;
        if (path == "/v9/projects"_L1)
            return Route::Projects;
        if (path == "/v6/deployments"_L1)
            return Route::Deployments;
    } else if (method == "PATCH" && cancelPath().match(path).hasMatch()) {
        return Route::Cancel;
    } else if (method == "POST" && path == "/v13/deployments"_L1) {
        return Route::Redeploy;
    }
    return std::nullopt;
}

// Returns nothing when the token may use the route, else the refusal to send. Whether the token
// may see the requested team is decided later, in scopeOf.
std::optional<ApiSimulator::Answer> ApiSimulator::checkToken(Route route, const LoggedRequest& request) const
{
    const auto refused = [this] {
        return m_revokedStatus == 401 ? envelope(401, u"not_authenticated"_s, u"Not authenticated"_s)
                                      : envelope(403, u"forbidden"_s, u"Not authorized"_s, true);
    };
    const QByteArray auth = request.header("Authorization");
    // "Bearer " is 7 characters, so a size of 7 or less means there is no token after it. The
    // scheme is matched with this exact case.
    if (!auth.startsWith("Bearer ") || auth.size() <= 7)
        return refused();
    const auto it = m_tokens.constFind(QString::fromUtf8(auth.mid(7)));
    if (it == m_tokens.constEnd() || it->kind == TokenKind::Revoked)
        return refused();
    // A team-scoped token is valid but cannot read the user or the team list. Revoked does not
    // come into it, so this refusal is a 403 whatever setRevokedAnswer says.
    if (it->kind == TokenKind::Scoped && (route == Route::User || route == Route::Teams))
        return envelope(403, u"forbidden"_s, u"You don't have permission to access this resource."_s);
    return std::nullopt;
}

// Turns the token and the teamId parameter into the account to work on, where an empty account is
// the personal one. Called only after checkToken has accepted the token.
ApiSimulator::Scope ApiSimulator::scopeOf(const LoggedRequest& request, const QString& query) const
{
    const TokenInfo token = m_tokens.value(QString::fromUtf8(request.header("Authorization").mid(7)));
    const QUrlQuery q(query);
    const bool hasTeam = q.hasQueryItem(u"teamId"_s);
    const QString teamId = q.queryItemValue(u"teamId"_s, QUrl::FullyDecoded);
    const auto forbidden = [] {
        return Scope{{},
                     envelope(403, u"forbidden"_s, u"You don't have permission to access this resource."_s)};
    };
    // A scoped token works on its own team whether teamId is left out or names that team. Naming
    // another team is refused, even one that exists.
    if (token.kind == TokenKind::Scoped)
        return !hasTeam || teamId == token.scopeTeamId ? Scope{token.scopeTeamId, {}} : forbidden();
    // A token that is not scoped falls back to the personal account when no team is named. A
    // teamId that matches no added team gives 403, not 404.
    if (!hasTeam)
        return {};
    const bool member =
        std::any_of(m_teams.begin(), m_teams.end(), [&](const Team& t) { return t.id == teamId; });
    return member ? Scope{teamId, {}} : forbidden();
}

ApiSimulator::Answer ApiSimulator::answer(Route route, const LoggedRequest& request, const QString& path,
                                          const QString& query)
{
    // These two routes come first because they do not depend on an account: a teamId in their
    // query is not read and cannot cause a refusal.
    switch (route) {
    case Route::User: {
        Answer a;
        a.json = QJsonObject{{u"user"_s, userJson()}};
        return a;
    }
    case Route::Teams: {
        QJsonArray teams;
        for (const Team& t : m_teams)
            teams.append(teamJson(t));
        Answer a;
        a.json = QJsonObject{
            {u"teams"_s, teams},
            {u"pagination"_s,
             QJsonObject{{u"count"_s, teams.size()}, {u"next"_s, QJsonValue()}, {u"prev"_s, QJsonValue()}}}};
        return a;
    }
    default:
        break;
    }

    const Scope scope = scopeOf(request, query);
    if (scope.error)
        return *scope.error;
    // Each of these gets the resolved account and not the raw teamId, so none of them can reach
    // another account's data.
    switch (route) {
    case Route::Projects:
        return listProjects(scope.account, query);
    case Route::Deployments:
        return listDeployments(scope.account, query);
    case Route::Cancel:
        return cancel(scope.account,
                      QUrl::fromPercentEncoding(cancelPath().match(path).captured(1).toUtf8()));
    case Route::Redeploy:
        return redeploy(scope.account, request.body);
    default:
        return envelope(404, u"not_found"_s, u"The requested API endpoint was not found."_s);
    }
}

namespace {

// Reads an integer query value; absent gives the fallback, malformed gives nothing.
std::optional<qint64> integerParam(const QUrlQuery& q, const QString& key, qint64 fallback)
{
    if (!q.hasQueryItem(key))
        return fallback;
    bool ok = false;
    const qint64 v = q.queryItemValue(key, QUrl::FullyDecoded).toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

} // namespace

ApiSimulator::Answer ApiSimulator::listDeployments(const QString& account, const QString& query)
{
    const QUrlQuery q(query);
    const std::optional<qint64> limit = integerParam(q, u"limit"_s, 20);
    // Out-of-range limits are refused, not clamped. The lower bound of 1 also means an empty page
    // can only come from an empty list, which the index pageSize - 1 below relies on.
    if (!limit || *limit < 1 || *limit > 100)
        return envelope(400, u"bad_request"_s,
                        u"Invalid request: `limit` must be an integer from 1 to 100."_s);
    // When absent, the largest integer takes its place, so the filter below lets ordinary times
    // through without a special case.
    const std::optional<qint64> until = integerParam(q, u"until"_s, std::numeric_limits<qint64>::max());
    if (!until)
        return envelope(400, u"bad_request"_s, u"Invalid request: `until` must be a number."_s);

    std::vector<const Deployment*> all =
        sortedDeployments(account, q.queryItemValue(u"projectId"_s, QUrl::FullyDecoded));
    // until is exclusive and next is the created time of the last entry shown, so a client pages
    // by passing next back. With times 50, 40, 30, 20, 10 and limit 2, the first page is 50, 40
    // with next 40, and until=40 then gives 30, 20.
    std::erase_if(all, [&](const Deployment* d) { return d->spec.created >= *until; });
    const auto pageSize = std::min<qsizetype>(qsizetype(all.size()), qsizetype(*limit));

    QJsonArray list;
    for (qsizetype i = 0; i < pageSize; ++i)
        list.append(deploymentJson(*all[size_t(i)]));
    const bool older = qsizetype(all.size()) > pageSize;
    QJsonObject pagination{
        {u"count"_s, pageSize},
        {u"next"_s, older ? QJsonValue(all[size_t(pageSize - 1)]->spec.created) : QJsonValue()},
        {u"prev"_s, pageSize > 0 ? QJsonValue(all.front()->spec.created) : QJsonValue()}};
    Answer a;
    a.json = QJsonObject{{u"deployments"_s, list}, {u"pagination"_s, pagination}};
    return a;
}

ApiSimulator::Answer ApiSimulator::listProjects(const QString& account, const QString& query)
{
    const QUrlQuery q(query);
    const std::optional<qint64> limit = integerParam(q, u"limit"_s, 20);
    if (!limit || *limit < 1 || *limit > 100)
        return envelope(400, u"bad_request"_s,
                        u"Invalid request: `limit` must be an integer from 1 to 100."_s);

    std::vector<std::pair<qint64, QJsonObject>> projects;
    for (const Project& p : m_projects) {
        if (p.accountId == account) {
            QJsonObject o = projectJson(p);
            // The sort key is read out of the finished JSON, so the order agrees with the
            // updatedAt the client sees, including one derived from deployments.
            projects.emplace_back(o.value(u"updatedAt"_s).toInteger(), o);
        }
    }
    // Newest update first; the stable sort keeps projects with equal times in the order they were
    // added.
    std::stable_sort(projects.begin(), projects.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    const auto pageSize = std::min<qsizetype>(qsizetype(projects.size()), qsizetype(*limit));
    QJsonArray list;
    for (qsizetype i = 0; i < pageSize; ++i)
        list.append(projects[size_t(i)].second);
    const bool more = qsizetype(projects.size()) > pageSize;
    Answer a;
    a.json = QJsonObject{
        {u"projects"_s, list},
        {u"pagination"_s,
         QJsonObject{{u"count"_s, pageSize},
                     {u"next"_s, more ? QJsonValue(projects[size_t(pageSize - 1)].first) : QJsonValue()},
                     {u"prev"_s, QJsonValue()}}}};
    return a;
}

// Finished deployments are refused with 400. An id that belongs to another account gets the same
// 404 as an unknown one, so the reply does not reveal that it exists.
ApiSimulator::Answer ApiSimulator::cancel(const QString& account, const QString& uid)
{
    Deployment* d = findDeployment(uid);
    if (!d || d->spec.account != account)
        return envelope(404, u"not_found"_s, u"Deployment not found"_s);
    if (!isInProgress(stateAt(*d, m_now)))
        return envelope(400, u"bad_request"_s,
                        u"Deployment cannot be canceled because it is not building."_s);
    // Pinning the state stops a lifecycle from carrying on to its end. stateChangedAt becomes
    // canceledAt in the body returned below.
    d->fixedState = u"CANCELED"_s;
    d->stateChangedAt = m_now;
    Answer a;
    a.json = deploymentJson(*d);
    return a;
}

// Queues a new deployment modelled on an existing one, keeping its project, account, git data and
// creator. The body is checked in full before anything is added, so a refused request leaves the
// data as it was.
ApiSimulator::Answer ApiSimulator::redeploy(const QString& account, const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return envelope(400, u"bad_request"_s, u"Invalid request: the body must be a JSON object."_s);
    const QJsonObject o = doc.object();
    if (!o.value(u"deploymentId"_s).isString())
        return envelope(400, u"bad_request"_s,
                        u"Invalid request: missing required property `deploymentId`."_s);
    if (!o.value(u"name"_s).isString())
        return envelope(400, u"bad_request"_s, u"Invalid request: missing required property `name`."_s);
    const QJsonValue target = o.value(u"target"_s);
    // A missing target and an explicit null are both accepted and mean no target, even if the
    // source had one. Numbers, booleans, arrays and objects are refused.
    if (!target.isUndefined() && !target.isNull() && !target.isString())
        return envelope(400, u"bad_request"_s, u"Invalid request: `target` should be a string."_s);

    const Deployment* source = findDeployment(o.value(u"deploymentId"_s).toString());
    if (!source || source->spec.account != account)
        return envelope(404, u"not_found"_s, u"Deployment not found"_s);

    // A copy, since addDeployment may move the stored deployments and leave source dangling.
    DeploymentSpec spec = source->spec;
    spec.name = o.value(u"name"_s).toString();
    spec.created = m_now;
    spec.target = target.isString() ? std::optional<QString>(target.toString()) : std::nullopt;
    spec.state = u"QUEUED"_s;
    // Cleared so that addDeployment makes fresh URLs; otherwise the new deployment would share
    // those of its source. The undefined aliasAssigned makes deploymentJson derive the value
    // instead of repeating an override.
    spec.url.reset();
    spec.inspectorUrl.reset();
    spec.aliasAssigned = QJsonValue(QJsonValue::Undefined);
    spec.lifecycle = m_redeployLifecycle;
    const QString uid = addDeployment(spec);
    Answer a;
    a.json = deploymentJson(*findDeployment(uid));
    return a;
}

// ---- JSON bodies ------------------------------------------------------------------------------

QString ApiSimulator::stateAt(const Deployment& d, qint64 t) const
{
    if (d.fixedState)
        return *d.fixedState;
    if (const auto& lc = d.spec.lifecycle) {
        if (t < d.spec.created + lc->queuedMs)
            return u"QUEUED"_s;
        if (t < d.spec.created + lc->queuedMs + lc->buildingMs)
            return u"BUILDING"_s;
        return lc->finalState;
    }
    return d.spec.state;
}

// Tells whether a newer production deployment of the same project and account is READY at t. One
// that is still building or has failed does not displace the older one. Equal created times are
// settled by uid, as in sortedDeployments, so two deployments cannot supersede each other.
bool ApiSimulator::supersededAt(const Deployment& d, qint64 t) const
{
    return std::any_of(m_deployments.begin(), m_deployments.end(), [&](const Deployment& other) {
        const bool newer =
            other.spec.created != d.spec.created ? other.spec.created > d.spec.created : other.uid > d.uid;
        return newer && other.spec.projectId == d.spec.projectId && other.spec.account == d.spec.account &&
               other.spec.target == u"production"_s && stateAt(other, t) == "READY"_L1;
    });
}

// Builds the body used by the list, cancel and redeploy answers. It reads m_now without syncing,
// so the caller has to sync the clock first, as handle does.
QJsonObject ApiSimulator::deploymentJson(const Deployment& d) const
{
    const DeploymentSpec& s = d.spec;
    const QString state = stateAt(d, m_now);
    const bool production = s.target == u"production"_s;

    // Build timestamps: from the lifecycle when there is one, else plausible fixed offsets.
    std::optional<qint64> buildingAt;
    std::optional<qint64> readyAt;
    if (const auto& lc = s.lifecycle) {
        if (m_now >= s.created + lc->queuedMs)
            buildingAt = s.created + lc->queuedMs;
        // Both tests are needed: a build canceled before its end passes neither, and one whose
        // state was pinned to finalState early gets no ready time that lies in the future.
        if (state == lc->finalState && m_now >= s.created + lc->queuedMs + lc->buildingMs)
            readyAt = s.created + lc->queuedMs + lc->buildingMs;
    } else {
        if (state != "QUEUED"_L1 && state != "INITIALIZING"_L1)
            buildingAt = s.created + 1800;
        // Failed builds get an end time too, while canceled ones only have a start.
        if (state == "READY"_L1 || state == "ERROR"_L1)
            readyAt = s.created + 41000;
    }

    const QString creatorName = m_user.username.value_or(m_user.id);
    // Without an explicit creator the deployment belongs to the current user. The user's id stands
    // in when there is no username, so the name fields are not left blank.
    const Creator creator = s.creator.value_or(Creator{m_user.id, m_user.email, creatorName, creatorName});
    // Stays an empty object for a deployment without git data, so the key is present in both
    // cases.
    QJsonObject meta;
    if (s.git) {
        const GitMeta& g = *s.git;
        meta = {{u"githubCommitSha"_s, g.sha},
                {u"githubCommitMessage"_s, g.message},
                {u"githubCommitRef"_s, g.ref},
                {u"githubRepo"_s, g.repo},
                {u"githubOrg"_s, g.org},
                {u"githubCommitOrg"_s, g.org},
                {u"githubCommitRepo"_s, g.repo},
                {u"githubCommitAuthorName"_s, orFallback(g.authorName, m_user.name.value_or(creatorName))},
                {u"githubCommitAuthorLogin"_s, orFallback(g.authorLogin, creatorName)},
                {u"githubCommitAuthorEmail"_s, m_user.email},
                {u"githubDeployment"_s, u"1"_s},
                {u"githubCommitRepoId"_s, u"712345678"_s},
                {u"githubRepoId"_s, u"712345678"_s},
                {u"githubRepoOwnerType"_s, s.account.isEmpty() ? u"User"_s : u"Organization"_s},
                {u"githubRepoVisibility"_s, u"private"_s},
                {u"githubCommitRepoVisibility"_s, u"private"_s}};
    }

    QJsonValue aliasAssigned = s.aliasAssigned;
    // Undefined means "work it out"; anything else in the spec, including an explicit null, is
    // sent as it is. The worked-out value is the ready time while the deployment is live and null
    // otherwise.
    if (aliasAssigned.isUndefined()) {
        const bool live = production && state == "READY"_L1 && readyAt &&
                          !(m_singleLiveProduction && supersededAt(d, m_now));
        aliasAssigned = live ? QJsonValue(*readyAt) : QJsonValue();
    }

    QJsonObject o{
        {u"uid"_s, d.uid},
        {u"name"_s, s.name},
        {u"url"_s, s.url.value_or(QString())},
        {u"created"_s, s.created},
        {u"createdAt"_s, s.created},
        {u"buildingAt"_s, buildingAt ? QJsonValue(*buildingAt) : QJsonValue()},
        {u"state"_s, state},
        {u"readyState"_s, state},
        {u"type"_s, u"LAMBDAS"_s},
        {u"source"_s, d.source},
        {u"target"_s, optionalString(s.target)},
        {u"projectId"_s, s.projectId},
        {u"creator"_s, QJsonObject{{u"uid"_s, creator.uid},
                                   {u"email"_s, creator.email},
                                   {u"username"_s, creator.username},
                                   {u"githubLogin"_s, creator.githubLogin}}},
        {u"meta"_s, meta},
        {u"inspectorUrl"_s, optionalString(s.inspectorUrl)},
        {u"isRollbackCandidate"_s, production && state == "READY"_L1},
        {u"aliasAssigned"_s, aliasAssigned},
        {u"aliasError"_s, QJsonValue()},
        {u"checksState"_s, isInProgress(state) ? u"registered"_s : u"completed"_s},
        {u"checksConclusion"_s, state == "READY"_L1   ? u"succeeded"_s
                                : isInProgress(state) ? u"skipped"_s
                                                      : u"failed"_s},
    };
    if (readyAt)
        o.insert(u"ready"_s, *readyAt);
    // Only a pinned state has a recorded moment of change. A deployment that is CANCELED by its
    // spec or lifecycle therefore gets no canceledAt.
    if (state == "CANCELED"_L1 && d.fixedState)
        o.insert(u"canceledAt"_s, d.stateChangedAt);
    if (state == "READY"_L1)
        o.insert(u"readySubstate"_s, production ? u"PROMOTED"_s : u"STAGED"_s);
    return o;
}

QJsonObject ApiSimulator::userJson() const
{
    // createdAt is taken from the clock at each call, so it moves as the clock does. A missing
    // name is sent as null, whereas a missing username is left out altogether.
    QJsonObject o{
        {u"id"_s, m_user.id},
        {u"email"_s, m_user.email},
        {u"name"_s, optionalString(m_user.name)},
        {u"avatar"_s, QJsonValue()},
        {u"defaultTeamId"_s, m_teams.empty() ? QJsonValue() : QJsonValue(m_teams.front().id)},
        {u"version"_s, u"northstar"_s},
        {u"createdAt"_s, m_now - 700LL * 24 * 3600 * 1000},
        {u"softBlock"_s, QJsonValue()},
        {u"stagingPrefix"_s, m_user.username.value_or(m_user.id).left(8)},
        {u"billing"_s, QJsonObject{{u"plan"_s, u"hobby"_s}, {u"status"_s, u"active"_s}}},
    };
    if (m_user.username)
        o.insert(u"username"_s, *m_user.username);
    return o;
}

// The current user is made the confirmed owner of each team, so a later setUser changes the ids in
// here as well. updatedAt repeats createdAt, as teams are not changed after being added.
QJsonObject ApiSimulator::teamJson(const Team& t) const
{
    return {{u"id"_s, t.id},
            {u"slug"_s, t.slug},
            {u"name"_s, optionalString(t.name)},
            {u"avatar"_s, QJsonValue()},
            {u"createdAt"_s, t.createdAt},
            {u"creatorId"_s, m_user.id},
            {u"updatedAt"_s, t.createdAt},
            {u"membership"_s, QJsonObject{{u"role"_s, u"OWNER"_s},
                                          {u"confirmed"_s, true},
                                          {u"uid"_s, m_user.id},
                                          {u"teamId"_s, t.id},
                                          {u"createdAt"_s, t.createdAt},
                                          {u"accessRequestedAt"_s, QJsonValue()}}}};
}

QJsonObject ApiSimulator::projectJson(const Project& p) const
{
    const std::vector<const Deployment*> recent = sortedDeployments(p.accountId, p.id);
    QJsonArray latest;
    // The newest three at most; a project with fewer lists what it has.
    for (size_t i = 0; i < std::min<size_t>(recent.size(), 3); ++i) {
        const Deployment& d = *recent[i];
        const QString state = stateAt(d, m_now);
        latest.append(QJsonObject{{u"id"_s, d.uid},
                                  {u"createdAt"_s, d.spec.created},
                                  {u"state"_s, state},
                                  {u"readyState"_s, state},
                                  {u"url"_s, d.spec.url.value_or(QString())},
                                  {u"target"_s, optionalString(d.spec.target)},
                                  {u"type"_s, u"LAMBDAS"_s}});
    }
    // An explicit value wins, else the later of the project's creation and its newest deployment.
    // The check for an empty list is needed even with an explicit value, because the argument of
    // value_or is evaluated in any case.
    const qint64 updatedAt = p.updatedAt.value_or(
        recent.empty() ? p.createdAt : std::max(p.createdAt, recent.front()->spec.created));
    QJsonObject o{{u"id"_s, p.id},
                  {u"name"_s, p.name},
                  {u"accountId"_s, p.accountId.isEmpty() ? m_user.id : p.accountId},
                  {u"framework"_s, optionalString(p.framework)},
                  {u"createdAt"_s, p.createdAt},
                  {u"updatedAt"_s, updatedAt},
                  {u"nodeVersion"_s, u"20.x"_s},
                  {u"buildCommand"_s, QJsonValue()},
                  {u"outputDirectory"_s, QJsonValue()},
                  {u"rootDirectory"_s, QJsonValue()},
                  {u"serverlessFunctionRegion"_s, u"iad1"_s},
                  {u"live"_s, false},
                  {u"latestDeployments"_s, latest}};
    // The repository link is taken from the newest deployment, so a project whose latest one came
    // from the command line shows no link even if older ones have git data.
    if (!recent.empty() && recent.front()->spec.git) {
        const GitMeta& g = *recent.front()->spec.git;
        o.insert(u"link"_s, QJsonObject{{u"type"_s, u"github"_s},
                                        {u"repo"_s, g.repo},
                                        {u"org"_s, g.org},
                                        {u"productionBranch"_s, u"main"_s}});
    }
    return o;
}

// An account that matches no team, which includes the empty personal one, gives the username, or
// the user id if there is none.
QString ApiSimulator::accountSlug(const QString& account) const
{
    for (const Team& t : m_teams) {
        if (t.id == account)
            return t.slug;
    }
    return m_user.username.value_or(m_user.id);
}

// Searches across accounts by id alone and gives null if nothing matches. The pointer is valid
// only until the next addProject.
const ApiSimulator::Project* ApiSimulator::findProject(const QString& id) const
{
    const auto it =
        std::find_if(m_projects.begin(), m_projects.end(), [&](const Project& p) { return p.id == id; });
    return it == m_projects.end() ? nullptr : &*it;
}

ApiSimulator::Deployment* ApiSimulator::findDeployment(const QString& uid)
{
    const auto it = std::find_if(m_deployments.begin(), m_deployments.end(),
                                 [&](const Deployment& d) { return d.uid == uid; });
    return it == m_deployments.end() ? nullptr : &*it;
}

const ApiSimulator::Deployment* ApiSimulator::findDeployment(const QString& uid) const
{
    // Shares the search with the other overload. Casting const away is sound here because that
    // overload reads the list and changes nothing.
    return const_cast<ApiSimulator*>(this)->findDeployment(uid);
}

// Lists an account's deployments newest first; an empty projectId takes in all its projects. The
// pointers refer to m_deployments, so they are for use before the next add or remove.
std::vector<const ApiSimulator::Deployment*> ApiSimulator::sortedDeployments(const QString& account,
                                                                             const QString& projectId) const
{
    std::vector<const Deployment*> out;
    for (const Deployment& d : m_deployments) {
        if (d.spec.account == account && (projectId.isEmpty() || d.spec.projectId == projectId))
            out.push_back(&d);
    }
    std::sort(out.begin(), out.end(), [](const Deployment* a, const Deployment* b) {
        // Equal times are ordered by uid. std::sort does not keep the order of equal elements, so
        // without this the pages of a list could vary.
        return a->spec.created != b->spec.created ? a->spec.created > b->spec.created : a->uid > b->uid;
    });
    return out;
}

// Builds the common error shape, an "error" object with a code and a message. invalidToken is
// written only when a value is passed, so false and absent remain distinct.
ApiSimulator::Answer ApiSimulator::envelope(int status, const QString& code, const QString& message,
                                            std::optional<bool> invalidToken)
{
    QJsonObject error{{u"code"_s, code}, {u"message"_s, message}};
    if (invalidToken)
        error.insert(u"invalidToken"_s, *invalidToken);
    Answer a;
    a.status = status;
    a.json = QJsonObject{{u"error"_s, error}};
    return a;
}

// Returns head and body apart so that a stalled reply can cut the body without touching the head.
// When json is set, rawBody and contentType are ignored.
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
    // Written even for an empty body, so a client on a kept-open connection knows where the reply
    // ends.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Cache-Control: private, no-cache\r\n\r\n";
    return {head, body};
}

// ---- Seeding ----------------------------------------------------------------------------------

ApiSimulator::SampleAccount ApiSimulator::seedSample()
{
    syncClock();
    SampleAccount sample;
    sample.userId = newUserId();
    setUser(sample.userId, u"ada@example.com"_s, u"Ada Lovelace"_s, u"ada"_s);
    const QString acme = newTeamId();
    const QString labs = newTeamId();
    addTeam(acme, u"acme"_s, u"Acme Inc."_s);
    addTeam(labs, u"nightly-labs"_s); // no display name: views fall back to the slug
    sample.teamIds = {acme, labs};

    struct ProjectSeed
    {
        QString account;
        QString name;
        std::optional<QString> framework;
        QString org; // empty: deployed from the command line, without git meta
    };
    const std::vector<ProjectSeed> seeds{
        {{}, u"portfolio"_s, u"nextjs"_s, u"ada"_s}, {{}, u"notes-cli"_s, std::nullopt, {}},
        {acme, u"web"_s, u"nextjs"_s, u"acme"_s},    {acme, u"docs"_s, u"astro"_s, u"acme"_s},
        {acme, u"api"_s, std::nullopt, u"acme"_s},   {labs, u"landing"_s, u"vite"_s, u"nightly-labs"_s},
    };
    const QStringList messages{
        u"Fix login redirect\n\nThe callback dropped the query string."_s,
        u"Add dark mode toggle"_s,
        u"Bump dependencies"_s,
        u"Refactor pricing table"_s,
        u"Update README"_s,
        u"Speed up image loading"_s,
    };
    const QStringList branches{u"feature/dark-mode"_s, u"fix/login"_s, u"renovate/deps"_s};
    constexpr qint64 hour = 3600 * 1000;

    int seedIndex = 0;
    for (const ProjectSeed& seed : seeds) {
        const QString projectId = newProjectId();
        addProject(seed.account, projectId, seed.name, seed.framework);
        if (seed.account.isEmpty())
            sample.personalProjectIds.append(projectId);
        else
            sample.teamProjectIds[seed.account].append(projectId);
        for (int i = 0; i < 6; ++i) {
            DeploymentSpec spec;
            spec.account = seed.account;
            spec.projectId = projectId;
            // Steps back 5 hours and 137 seconds per deployment, shifted by an hour per project so
            // that their times interleave. For i = 2 and seedIndex = 1 that is 12 hours and 274
            // seconds ago. The newest is at least an hour old, which leaves the in-progress builds
            // below at the top.
            spec.created = m_now - (qint64(i) * 5 + 1 + seedIndex) * hour - qint64(i) * 137000;
            if (i % 3 == 0)
                spec.target = u"production"_s;
            // Of each six, number 2 failed and number 4 was canceled. The production ones are 0
            // and 3, so both are READY, and setSingleLiveProduction decides whether the older
            // still counts as live.
            spec.state = i == 2 ? u"ERROR"_s : i == 4 ? u"CANCELED"_s : u"READY"_s;
            if (!seed.org.isEmpty()) {
                GitMeta git;
                git.sha = randomBase62(40).toLower();
                git.message = messages.at((i + seedIndex) % messages.size());
                // Production deployments come from main and the others from a branch, so ref and
                // target agree.
                git.ref = spec.target ? u"main"_s : branches.at(i % branches.size());
                git.repo = seed.name;
                git.org = seed.org;
                spec.git = git;
            }
            addDeployment(spec);
        }
        ++seedIndex;
    }

    // A few still on their way, so a demo shows builds finishing and failing.
    const auto inProgress = [&](const QString& account, const QString& projectId,
                                std::optional<QString> target, QString ref, QString message, Lifecycle lc,
                                qint64 age) {
        DeploymentSpec spec;
        spec.account = account;
        spec.projectId = projectId;
        spec.created = m_now - age;
        spec.target = std::move(target);
        const Project* p = findProject(projectId);
        // The two empty values at the end are the author fields, which deploymentJson fills from
        // the current user.
        spec.git = GitMeta{randomBase62(40).toLower(),
                           std::move(message),
                           std::move(ref),
                           p ? p->name : QString(),
                           account.isEmpty() ? u"ada"_s : accountSlug(account),
                           {},
                           {}};
        spec.lifecycle = lc;
        addDeployment(spec);
    };
    // Queued for 4 seconds and already 2 old, so it starts building in 2 seconds and is READY in
    // 62. The next one starts in 3 seconds and is READY in 48. The last is already building and
    // turns to ERROR in 13. They move only if the clock does, by advance, setNow or following the
    // wall clock.
    inProgress({}, sample.personalProjectIds.at(0), std::nullopt, u"feature/contact-form"_s,
               u"Add contact form"_s, {4000, 60000, u"READY"_s}, 2000);
    inProgress(acme, sample.teamProjectIds[acme].at(0), u"production"_s, u"main"_s,
               u"Ship new landing page"_s, {8000, 45000, u"READY"_s}, 5000);
    inProgress(acme, sample.teamProjectIds[acme].at(1), std::nullopt, u"docs/broken-link"_s,
               u"Link to the new API guide"_s, {3000, 30000, u"ERROR"_s}, 20000);
    return sample;
}

// Adds many deployments one minute apart, the newest a minute old, for trying out long lists and
// paging. An unknown projectId is accepted, and the name "bulk" is then used.
void ApiSimulator::seedBulk(const QString& account, const QString& projectId, int count)
{
    syncClock();
    const Project* p = findProject(projectId);
    const QString name = p ? p->name : u"bulk"_s;
    // max keeps a negative count from turning into a huge unsigned size; the loop then does not
    // run either.
    m_deployments.reserve(m_deployments.size() + size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        DeploymentSpec spec;
        spec.account = account;
        spec.projectId = projectId;
        // Set here so that addDeployment need not search for the project again for each entry.
        spec.name = name;
        spec.created = m_now - (qint64(i) + 1) * 60000;
        if (i % 10 == 0)
            spec.target = u"production"_s;
        // Fails numbers 7, 32, 57 and so on. These are never multiples of 10, so the production
        // deployments all stay READY.
        spec.state = i % 25 == 7 ? u"ERROR"_s : u"READY"_s;
        spec.git = GitMeta{randomBase62(40).toLower(),
                           u"Change number %1"_s.arg(count - i),
                           spec.target ? u"main"_s : u"feature/%1"_s.arg(i % 7),
                           name,
                           accountSlug(account),
                           {},
                           {}};
        addDeployment(spec);
    }
}

} // namespace quorvane::simulator
