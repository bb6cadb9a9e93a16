#pragma once

#include "api/APIError.h"
#include "model/Account.h"
#include "model/BuildEvent.h"
#include "model/Deployment.h"
#include "model/Scope.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

namespace quorvane {

class KeychainManager;

struct RequestTimeouts
{
    std::chrono::milliseconds idle{30'000}; // without any data arriving
    std::chrono::milliseconds total{60'000}; // for the whole exchange
};

// The most an answer of each route may hold, decompressed; reading stops, and the request fails,
// once it passes. Each is many times what the service sends for the page the client asks for
// (a user is about 2 KB, a page of 20 deployments about 60 KB, 20 projects with their latest
// deployments a few hundred KB, 100 build events up to 100 lines of 50,000 characters), so only
// a broken or hostile answer reaches it.
struct ReadLimits
{
    static constexpr qint64 user = 256 * 1024;
    static constexpr qint64 teams = 2 * 1024 * 1024;
    static constexpr qint64 projects = 4 * 1024 * 1024;
    static constexpr qint64 deployments = 4 * 1024 * 1024;
    static constexpr qint64 events = 8 * 1024 * 1024;
    // A cancel's or redeploy's answer (one deployment) and any error envelope.
    static constexpr qint64 change = 1024 * 1024;
    // Teams read without a limit are cut to the most the service lists on one page.
    static constexpr int teamsPerPage = 100;
};

// Client of the service's REST API. Stateless between requests: the token and team id
// are read from the token store each time a request is built.
class VercelAPI
{
public:
    using Timeouts = RequestTimeouts;

    static constexpr QLatin1StringView defaultBaseURL{"https://api.vercel.com"};
    static constexpr QLatin1StringView baseURLVariable{"QUORVANE_API_URL"};
    // A change whose connection closed before the answer began: it may have taken effect.
    // The English source; notRepeatedText() is what the user reads.
    static constexpr QLatin1StringView notRepeatedMessage{QT_TRANSLATE_NOOP(
        "VercelAPI", "The connection closed before Vercel answered. The request was not sent again; it may have taken effect.")};

    // The process-wide client on the token store's shared instance, addressed at
    // QUORVANE_API_URL when that is set and acceptable, else at the service.
    static VercelAPI& shared();
    // Addresses the shared client elsewhere (the demo's simulator). Only before the first shared().
    static void setSharedBaseURL(const QString& baseURL);

    VercelAPI(KeychainManager& keychain, QString baseURL, Timeouts timeouts = {});
    VercelAPI(const VercelAPI&) = delete;
    VercelAPI& operator=(const VercelAPI&) = delete;

    [[nodiscard]] const QString& baseURL() const { return m_baseURL; }

    // An override of the base address is accepted for https, or for plain http to this
    // machine only, so the bearer token never crosses a network in the clear. The error
    // text says why an address is refused.
    static Expected<QString, QString> validateBaseURL(const QString& address);
    // QUORVANE_API_URL validated, or the service's address when it is unset.
    static Expected<QString, QString> baseURLFromEnvironment();

    // Sends one request and decodes a 2xx body as T (T::fromJson). token replaces the
    // stored token, for checking a token before it is stored. maxBytes bounds the answer.
    template <class T>
    QCoro::Task<ApiResult<T>> request(QString path, QByteArray method, std::optional<QJsonObject> body = {},
                                      std::optional<QString> token = {}, qint64 maxBytes = ReadLimits::change);
    // Sends one request whose 2xx body is ignored.
    QCoro::Task<ApiResult<void>> send(QString path, QByteArray method, std::optional<QByteArray> body = {});

    QCoro::Task<ApiResult<User>> fetchUser();
    // The user of the token, or none for a token limited to a team or project.
    QCoro::Task<ApiResult<std::optional<User>>> validateToken(QString token);
    QCoro::Task<ApiResult<QList<Team>>> fetchTeams();
    QCoro::Task<ApiResult<QList<Project>>> fetchProjects(int limit);
    QCoro::Task<ApiResult<DeploymentsResponse>> fetchDeployments(std::optional<QString> projectId,
                                                                 std::optional<qint64> until, int limit);
    QCoro::Task<ApiResult<void>> cancelDeployment(QString uid);
    QCoro::Task<ApiResult<void>> redeploy(Deployment deployment);
    // The same for a scope the caller names rather than the stored team id: what a list was read
    // for, and an action on one of its deployments, must reach the same team.
    QCoro::Task<ApiResult<QList<Project>>> fetchProjects(Scope scope, int limit);
    QCoro::Task<ApiResult<DeploymentsResponse>> fetchDeployments(Scope scope, std::optional<QString> projectId,
                                                                 std::optional<qint64> until, int limit);
    QCoro::Task<ApiResult<void>> cancelDeployment(Scope scope, QString uid);
    QCoro::Task<ApiResult<void>> redeploy(Scope scope, Deployment deployment);
    // The stored team id, as the requests above without a scope use it.
    QCoro::Task<Scope> storedScope();

    // One page of a deployment's build output, oldest first whichever way it was read.
    struct EventsQuery
    {
        enum class Direction { Forward, Backward };
        Direction direction = Direction::Backward; // backward: the newest events of the range
        int limit = 100;
        std::optional<qint64> since; // ms since the epoch
        std::optional<qint64> until;
    };
    QCoro::Task<ApiResult<QList<BuildEvent>>> fetchDeploymentEvents(QString uid, EventsQuery query);

    // The JSON body of a redeploy; "target" is left out when the deployment has none.
    static QByteArray redeployBody(const Deployment& deployment);
    // The error a non-2xx response stands for.
    static APIError errorForResponse(int statusCode, const QByteArray& body);

private:
    struct Response
    {
        int statusCode = 0;
        QByteArray body;
    };

    QCoro::Task<ApiResult<Response>> exchange(QString path, QByteArray method, std::optional<QByteArray> body,
                                              std::optional<QString> token, qint64 maxBytes);
    // "?teamId=" or "&teamId=" with the stored team id, or nothing.
    QCoro::Task<QString> teamQuery(QChar separator);
    static QString scopeQuery(const Scope& scope, QChar separator);

    KeychainManager& m_keychain;
    QString m_baseURL;
    Timeouts m_timeouts;
    QNetworkAccessManager m_network;
};

template <class T>
QCoro::Task<ApiResult<T>> VercelAPI::request(QString path, QByteArray method, std::optional<QJsonObject> body,
                                             std::optional<QString> token, qint64 maxBytes)
{
    std::optional<QByteArray> bytes;
    if (body)
        bytes = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    auto response =
        co_await exchange(std::move(path), std::move(method), std::move(bytes), std::move(token), maxBytes);
    if (!response)
        co_return unexpected(response.error());
    auto decoded = T::fromJson(response->body);
    if (!decoded)
        co_return unexpected(ClientError(APIError::decodingError(decoded.error())));
    co_return std::move(decoded).value();
}

} // namespace quorvane
