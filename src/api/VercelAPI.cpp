#include "api/VercelAPI.h"

#include "storage/KeychainManager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLocale>
#include <QTimeZone>
#include <QHostAddress>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <QCoroNetworkReply>

#include <algorithm>
#include <cstring>
#include <limits>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace quorvane {

namespace {

// Nothing is remembered between requests: the session keeps no cookies.
class DiscardingCookieJar : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl&) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie>&, const QUrl&) override { return false; }
};

// Ids come from the service or the user; encoding them keeps them from adding a
// query parameter or a path segment. Real ids are plain tokens and stay as they are.
QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A bearer token is visible ASCII; anything else (a line break above all) could
// change the request's headers, so such a token is never sent.
bool isSendableToken(const QString& token)
{
    return std::all_of(token.cbegin(), token.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// The network layer reports HTTP error statuses as errors too; those are responses
// the client examines itself, not transport failures.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    const int code = error;
    return (code >= QNetworkReply::ContentAccessDenied && code <= QNetworkReply::UnknownContentError) ||
           (code >= QNetworkReply::ProtocolInvalidOperationError && code <= QNetworkReply::ProtocolFailure) ||
           (code >= QNetworkReply::InternalServerError && code <= QNetworkReply::UnknownServerError);
}

// Retry-After is a number of seconds or an HTTP date; X-RateLimit-Reset is seconds since the epoch.
RetryHint retryHintOf(const QNetworkReply& reply)
{
    RetryHint hint;
    const QByteArray retryAfter = reply.rawHeader("Retry-After").trimmed();
    bool ok = false;
    const qint64 seconds = retryAfter.toLongLong(&ok);
    if (ok && seconds >= 0) {
        hint.afterSeconds = seconds;
    } else if (!retryAfter.isEmpty()) {
        // The HTTP date form, always in GMT: "Sun, 06 Nov 1994 08:49:37 GMT". l10n: not translated.
        QDateTime at = QLocale::c().toDateTime(QString::fromLatin1(retryAfter), u"ddd, dd MMM yyyy HH:mm:ss 'GMT'"_s);
        at.setTimeZone(QTimeZone::utc());
        if (at.isValid())
            hint.atMs = at.toMSecsSinceEpoch();
    }
    if (!hint.afterSeconds && !hint.atMs) {
        const qint64 reset = reply.rawHeader("X-RateLimit-Reset").trimmed().toLongLong(&ok);
        if (ok && reset > 0 && reset < std::numeric_limits<qint64>::max() / 1000)
            hint.atMs = reset * 1000;
    }
    return hint;
}

QByteArray userAgent()
{
#ifdef QUORVANE_VERSION
    return QByteArrayLiteral("Quorvane/" QUORVANE_VERSION);
#else
    return QByteArrayLiteral("Quorvane");
#endif
}

// The body of a request that changes something. Qt's HTTP channel sends a request again, on a new
// connection, when the connection closes after the request went out but before an answer began;
// for a read that is harmless, for a redeploy it is a second build. Before it resends, the channel
// rewinds the body; this body refuses every rewind, so such a request fails instead of going out
// twice. An empty body is given too, so that a cancel is covered as well.
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray data, QObject* parent = nullptr) : QIODevice(parent), m_data(std::move(data))
    {
        open(QIODevice::ReadOnly);
    }

    [[nodiscard]] bool isSequential() const override { return false; }
    [[nodiscard]] qint64 size() const override { return m_data.size(); }
    bool seek(qint64) override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, m_data.size() - pos());
        if (n <= 0)
            return -1;
        std::memcpy(data, m_data.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
};

struct DeleteLater
{
    void operator()(QObject* object) const { object->deleteLater(); }
};

// What the network layer holds for a reply before it waits for the body to be taken.
constexpr qint64 readChunk = 256 * 1024;

// An answer's body, taken from the reply as it arrives, up to a bound.
struct BoundedBody
{
    explicit BoundedBody(qint64 limit) : limit(limit) {}

    // A declared length past the bound ends the exchange before any of the body is read.
    void checkDeclared(QNetworkReply& reply)
    {
        bool ok = false;
        const qint64 declared = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        // Content-Length counts the bytes on the wire; decompressed, the body is only longer.
        if (ok && declared > limit)
            stop(reply);
    }

    void take(QNetworkReply& reply)
    {
        if (tooLarge)
            return;
        const qint64 available = reply.bytesAvailable();
        if (available <= 0)
            return;
        if (body.size() + available > limit) {
            stop(reply);
            return;
        }
        body += reply.read(available);
    }

    void stop(QNetworkReply& reply)
    {
        tooLarge = true;
        // Given back at once, not when the reply is finally deleted.
        body = QByteArray();
        reply.abort();
    }

    qint64 limit;
    QByteArray body;
    bool tooLarge = false;
};

void configure(QNetworkAccessManager& network)
{
    network.setCookieJar(new DiscardingCookieJar(&network));
    network.setCache(nullptr);
    network.setStrictTransportSecurityEnabled(false);
}

} // namespace

namespace {
QString& sharedBaseURLOverride()
{
    static QString url;
    return url;
}
} // namespace

void VercelAPI::setSharedBaseURL(const QString& baseURL)
{
    sharedBaseURLOverride() = baseURL;
}

VercelAPI& VercelAPI::shared()
{
    static VercelAPI* instance = [] {
        if (!sharedBaseURLOverride().isEmpty()) {
            return new VercelAPI(KeychainManager::shared(), sharedBaseURLOverride());
        }
        auto base = baseURLFromEnvironment();
        return new VercelAPI(KeychainManager::shared(), base ? *base : QString(defaultBaseURL));
    }();
    return *instance;
}

VercelAPI::VercelAPI(KeychainManager& keychain, QString baseURL, Timeouts timeouts)
    : m_keychain(keychain), m_baseURL(std::move(baseURL)), m_timeouts(timeouts)
{
    while (m_baseURL.endsWith(u'/'))
        m_baseURL.chop(1);
    configure(m_network);
}

Expected<QString, QString> VercelAPI::validateBaseURL(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    //: %1 is the environment variable's name, %2 the reason.
    const auto refused = [](const QString& reason) {
        return QCoreApplication::translate("VercelAPI", "%1 is not usable: %2").arg(baseURLVariable, reason);
    };
    if (!url.isValid() || url.host().isEmpty())
        return unexpected(refused(QCoreApplication::translate("VercelAPI", "it is not an absolute address")));
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return unexpected(refused(QCoreApplication::translate("VercelAPI",
                "it must not carry credentials, a query or a fragment")));
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http"_s && !isLoopbackHost(url.host())) {
        //: %1 is the host name that was given.
        return unexpected(refused(QCoreApplication::translate("VercelAPI",
                "plain http is only accepted for this machine (127.0.0.1, ::1 or localhost), "
                "since the access token would travel in the clear; use https for %1")
                .arg(url.host())));
    }
    if (scheme != u"https"_s && scheme != u"http"_s)
        return unexpected(refused(QCoreApplication::translate("VercelAPI",
                "only https (or http to this machine) is supported")));
    QString normalized = url.toString(QUrl::FullyEncoded);
    while (normalized.endsWith(u'/'))
        normalized.chop(1);
    return normalized;
}

Expected<QString, QString> VercelAPI::baseURLFromEnvironment()
{
    const QString value = qEnvironmentVariable(baseURLVariable.data());
    if (value.isEmpty())
        return QString(defaultBaseURL);
    return validateBaseURL(value);
}

APIError VercelAPI::errorForResponse(int statusCode, const QByteArray& body)
{
    return APIError::forResponse(statusCode, body);
}

QCoro::Task<ApiResult<VercelAPI::Response>> VercelAPI::exchange(QString path, QByteArray method,
                                                                std::optional<QByteArray> body,
                                                                std::optional<QString> token, qint64 maxBytes)
{
    if (!token) {
        std::optional<QString> stored = co_await m_keychain.getToken();
        token = std::move(stored);
    }
    if (!token)
        co_return unexpected(ClientError(APIError::noToken()));
    if (!isSendableToken(*token))
        co_return unexpected(ClientError(APIError::invalidToken()));

    const QUrl url(m_baseURL + path, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        co_return unexpected(ClientError(APIError::invalidURL()));

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // A redirect elsewhere would carry the bearer token to another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(static_cast<int>(m_timeouts.idle.count()));
    request.setRawHeader("Authorization", "Bearer " + token->toLatin1());
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent());

    // A change goes on a connection of its own, never on a kept-alive one that the service may be
    // closing just then: since a change is never sent again, that close would fail it for nothing.
    // Declared before the reply, so the reply goes first.
    std::unique_ptr<QNetworkAccessManager, DeleteLater> ownConnection;
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    if (method == "GET" && !body) {
        reply.reset(m_network.get(request));
    } else {
        ownConnection.reset(new QNetworkAccessManager);
        configure(*ownConnection);
        request.setRawHeader("Connection", "close");
        // HTTP/1.1, where the refused rewind is what stops a resend; Qt's HTTP/2 path does not
        // rewind bodies, so the guard would not be the one holding there.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        auto* once = new OneShotBody(body.value_or(QByteArray()));
        reply.reset(ownConnection->sendCustomRequest(request, method, once));
        once->setParent(reply.get());
    }

    QTimer::singleShot(m_timeouts.total, reply.get(), [r = QPointer<QNetworkReply>(reply.get())] {
        if (r)
            r->abort();
    });

    // The body is taken as it arrives and the exchange ends the moment it passes maxBytes, so an
    // endless or oversized answer costs at most that much. The bound counts decompressed bytes;
    // Qt's own check against compression bombs stays in force beside it.
    auto reading = std::make_shared<BoundedBody>(maxBytes);
    QNetworkReply* const raw = reply.get();
    raw->setReadBufferSize(std::min<qint64>(maxBytes, readChunk));
    const auto take = [raw, reading] { reading->take(*raw); };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, reading] { reading->checkDeclared(*raw); });
    QObject::connect(raw, &QIODevice::readyRead, raw, take);

    co_await reply.get();
    take();
    QObject::disconnect(raw, nullptr, raw, nullptr);
    if (reading->tooLarge) {
        // A failure status says more than its body would have: it is reported without the body.
        const QVariant failed = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (failed.isValid() && (failed.toInt() < 200 || failed.toInt() > 299)) {
            co_return unexpected(
                ClientError(errorForResponse(failed.toInt(), QByteArray()).withRetryHint(retryHintOf(*reply))));
        }
        co_return unexpected(ClientError(APIError::responseTooLarge(maxBytes)));
    }

    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Both limits end the exchange by aborting it; nobody else aborts, so a cancellation
    // is a time-out, and saying "canceled" would mislead.
    if (error == QNetworkReply::OperationCanceledError) {
        co_return unexpected(ClientError(TransportError{QNetworkReply::TimeoutError, QCoreApplication::translate("VercelAPI",
                "The request timed out.")}));
    }
    if (error == QNetworkReply::ContentReSendError)
        co_return unexpected(ClientError(TransportError{error, QCoreApplication::translate("VercelAPI",
                notRepeatedMessage.data())}));
    // An error beside a success status is the body's own (Qt refuses a compressed body that grows
    // out of all proportion, for one): what was read of it is no answer.
    const bool success = status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
    if (error != QNetworkReply::NoError && (success || !(status.isValid() && isHttpStatusError(error))))
        co_return unexpected(ClientError(TransportError{error, reply->errorString()}));
    if (!status.isValid())
        co_return unexpected(ClientError(APIError::invalidResponse()));

    Response response{status.toInt(), std::move(reading->body)};
    if (response.statusCode < 200 || response.statusCode > 299) {
        co_return unexpected(
            ClientError(errorForResponse(response.statusCode, response.body).withRetryHint(retryHintOf(*reply))));
    }
    co_return response;
}

QCoro::Task<ApiResult<void>> VercelAPI::send(QString path, QByteArray method, std::optional<QByteArray> body)
{
    auto response =
        co_await exchange(std::move(path), std::move(method), std::move(body), std::nullopt, ReadLimits::change);
    if (!response)
        co_return unexpected(response.error());
    co_return {};
}

QCoro::Task<QString> VercelAPI::teamQuery(QChar separator)
{
    const std::optional<QString> teamId = co_await m_keychain.getTeamId();
    QString query;
    if (teamId)
        query = separator + u"teamId="_s + encoded(*teamId);
    co_return query;
}

QCoro::Task<ApiResult<User>> VercelAPI::fetchUser()
{
    auto response = co_await request<UserResponse>(u"/v2/user"_s, "GET", std::nullopt, std::nullopt, ReadLimits::user);
    if (!response)
        co_return unexpected(response.error());
    co_return std::move(response->user);
}

QCoro::Task<ApiResult<std::optional<User>>> VercelAPI::validateToken(QString token)
{
    auto user = co_await request<UserResponse>(u"/v2/user"_s, "GET", std::nullopt, token, ReadLimits::user);
    if (user)
        co_return std::optional<User>(std::move(user->user));
    // A token limited to a team or project may not read the user, but can list projects.
    if (!user.error().isHttpStatus(403) && !user.error().isHttpStatus(404))
        co_return unexpected(user.error());
    auto projects = co_await request<ProjectsResponse>(u"/v9/projects?limit=1"_s, "GET", std::nullopt, token,
                                                       ReadLimits::projects);
    if (!projects)
        co_return unexpected(projects.error());
    co_return std::optional<User>();
}

QCoro::Task<ApiResult<QList<Team>>> VercelAPI::fetchTeams()
{
    auto response = co_await exchange(u"/v2/teams"_s, "GET", std::nullopt, std::nullopt, ReadLimits::teams);
    if (!response)
        co_return unexpected(response.error());
    auto teams = TeamsResponse::fromJson(response->body, ReadLimits::teamsPerPage);
    if (!teams)
        co_return unexpected(ClientError(APIError::decodingError(teams.error())));
    co_return std::move(teams->teams);
}

QCoro::Task<Scope> VercelAPI::storedScope()
{
    const std::optional<QString> teamId = co_await m_keychain.getTeamId();
    co_return Scope{teamId};
}

QString VercelAPI::scopeQuery(const Scope& scope, QChar separator)
{
    return scope.teamId ? separator + u"teamId="_s + encoded(*scope.teamId) : QString();
}

QCoro::Task<ApiResult<QList<Project>>> VercelAPI::fetchProjects(int limit)
{
    const Scope scope = co_await storedScope();
    auto projects = co_await fetchProjects(scope, limit);
    co_return projects;
}

QCoro::Task<ApiResult<QList<Project>>> VercelAPI::fetchProjects(Scope scope, int limit)
{
    const QString path = u"/v9/projects?limit="_s + QString::number(limit) + scopeQuery(scope, u'&');
    auto response = co_await exchange(path, "GET", std::nullopt, std::nullopt, ReadLimits::projects);
    if (!response)
        co_return unexpected(response.error());
    auto projects = ProjectsResponse::fromJson(response->body, limit);
    if (!projects)
        co_return unexpected(ClientError(APIError::decodingError(projects.error())));
    co_return std::move(projects->projects);
}

QCoro::Task<ApiResult<DeploymentsResponse>> VercelAPI::fetchDeployments(std::optional<QString> projectId,
                                                                        std::optional<qint64> until, int limit)
{
    const Scope scope = co_await storedScope();
    auto response = co_await fetchDeployments(scope, std::move(projectId), until, limit);
    co_return response;
}

QCoro::Task<ApiResult<DeploymentsResponse>> VercelAPI::fetchDeployments(Scope scope, std::optional<QString> projectId,
                                                                        std::optional<qint64> until, int limit)
{
    QString path = u"/v6/deployments?limit="_s + QString::number(limit);
    if (projectId)
        path += u"&projectId="_s + encoded(*projectId);
    if (until)
        path += u"&until="_s + QString::number(*until);
    path += scopeQuery(scope, u'&');
    auto response = co_await exchange(path, "GET", std::nullopt, std::nullopt, ReadLimits::deployments);
    if (!response)
        co_return unexpected(response.error());
    auto page = DeploymentsResponse::fromJson(response->body, limit);
    if (!page)
        co_return unexpected(ClientError(APIError::decodingError(page.error())));
    co_return std::move(page).value();
}

QCoro::Task<ApiResult<void>> VercelAPI::cancelDeployment(QString uid)
{
    const Scope scope = co_await storedScope();
    auto result = co_await cancelDeployment(scope, std::move(uid));
    co_return result;
}

QCoro::Task<ApiResult<void>> VercelAPI::cancelDeployment(Scope scope, QString uid)
{
    const QString path = u"/v12/deployments/"_s + encoded(uid) + u"/cancel"_s + scopeQuery(scope, u'?');
    auto result = co_await send(path, "PATCH");
    co_return result;
}

QByteArray VercelAPI::redeployBody(const Deployment& deployment)
{
    QJsonObject body{{u"deploymentId"_s, deployment.uid}, {u"name"_s, deployment.name}};
    if (deployment.target)
        body.insert(u"target"_s, *deployment.target);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QCoro::Task<ApiResult<void>> VercelAPI::redeploy(Deployment deployment)
{
    const Scope scope = co_await storedScope();
    auto result = co_await redeploy(scope, std::move(deployment));
    co_return result;
}

QCoro::Task<ApiResult<void>> VercelAPI::redeploy(Scope scope, Deployment deployment)
{
    const QByteArray body = redeployBody(deployment);
    const QString path = u"/v13/deployments?forceNew=1"_s + scopeQuery(scope, u'&');
    auto result = co_await send(path, "POST", body);
    co_return result;
}

QCoro::Task<ApiResult<QList<BuildEvent>>> VercelAPI::fetchDeploymentEvents(QString uid, EventsQuery query)
{
    const bool backward = query.direction == EventsQuery::Direction::Backward;
    // follow=0: one JSON array, never the endless stream the service answers with follow=1.
    QString path = u"/v3/deployments/"_s + encoded(uid) + u"/events?direction="_s +
                   (backward ? u"backward"_s : u"forward"_s) + u"&follow=0&limit="_s + QString::number(query.limit);
    if (query.since)
        path += u"&since="_s + QString::number(*query.since);
    if (query.until)
        path += u"&until="_s + QString::number(*query.until);
    const QString team = co_await teamQuery(u'&');
    path += team;
    auto response = co_await exchange(std::move(path), "GET", std::nullopt, std::nullopt, ReadLimits::events);
    if (!response)
        co_return unexpected(response.error());
    auto events = BuildEvent::listFromJson(std::move(response->body), query.limit);
    if (!events)
        co_return unexpected(ClientError(APIError::decodingError(events.error())));
    // Read backward, the newest come first; the log reads top to bottom. The sort keeps the
    // order the service gave to events of one moment.
    if (backward)
        std::reverse(events->begin(), events->end());
    std::stable_sort(events->begin(), events->end(),
                     [](const BuildEvent& a, const BuildEvent& b) { return a.created < b.created; });
    co_return std::move(events).value();
}

} // namespace quorvane
