#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QFile;
class QTcpSocket;

namespace quorvane::simulator {

class SimulatorHttpServer;

// A local stand-in for the deployment service's REST API, served over loopback HTTP.
// Everything is answered on the thread that owns the simulator, from its event loop.
class ApiSimulator : public QObject
{
    Q_OBJECT

    struct Answer;
    struct RouteCall;

public:
    enum class TokenKind
    {
        Valid,
        Scoped,
        Revoked
    };
    // A route's method and path are in routes().
    enum class Route
    {
        User,
        Teams,
        Projects,
        Deployments,
        Cancel,
        Redeploy,
        Deployment,
        Delete,
        Team,
        Project,
        ProjectsV10,
        Events,
        TeamUnversioned,
        TeamsV1
    };

    // One route of the simulated service. Its table, routes(), is what requests are matched
    // against and answered by, what --rate-limit spends and what docs/simulator-routes.md lists.
    struct RouteSpec
    {
        Route route;
        QLatin1StringView method;
        QLatin1StringView path; // "{name}" stands for one path segment
        // --rate-limit gives it a budget.
        bool rateLimited;
        // The team parameter is read, and its refusals answered, before the handler.
        bool scoped;
        Answer (*handler)(ApiSimulator& sim, const RouteCall& call);
    };
    static const std::vector<RouteSpec>& routes();
    // The route of a request and its path's {name} segment.
    [[nodiscard]] static std::optional<std::pair<Route, QString>> match(const QByteArray& method,
                                                                        const QString& path);

    // What to do instead of (or to) the normal answer of a route.
    //
    // A fault is taken only by requests that pass the token check, unless ignoringAuth() is set;
    // then it is taken by every request of its route and, for the kinds that use the normal answer
    // (mutate, hold, stall mid-body), that answer may be the token error.
    // respond, stall, drop and redirect answer without running the route, so a cancel or redeploy
    // they catch changes nothing; mutate, hold, stall mid-body and close after applying run it at
    // receive time.
    struct Fault
    {
        enum class Kind
        {
            Respond,
            Mutate,
            Hold,
            Stall,
            StallMidBody,
            Drop,
            Redirect,
            CloseAfterApplying,
            EndlessBody
        };

        Kind kind = Kind::Respond;
        int remaining = -1; // requests it still applies to; -1: all
        bool skipAuth = false;
        int status = 200;
        QByteArray body;
        QByteArray contentType;
        QByteArray location;
        QByteArray repeat; // endlessBody's piece sent again and again
        QList<std::pair<QByteArray, QByteArray>> headers; // added to respond's answer
        std::function<void(QJsonObject&)> mutate;
        QString teamId; // empty: every request of the route; else only those with this teamId

        // Status, body and content type exactly as given (an empty content type sends none).
        static Fault respond(int status, QByteArray body,
                             QByteArray contentType = QByteArrayLiteral("application/json; charset=utf-8"));
        // Edits the JSON object of the normal answer (success body or error envelope) before sending.
        static Fault mutateJson(std::function<void(QJsonObject&)> edit);
        // Keeps the normal answer, computed when the request arrives, until releaseHeld().
        static Fault hold();
        // Reads the request and never answers.
        static Fault stall();
        // Sends the status line, headers (with the full Content-Length) and half the body, then nothing.
        static Fault stallMidBody();
        // Aborts the connection without any answer.
        static Fault drop();
        // Answers with a redirect status and the given Location, empty body.
        static Fault redirect(int status, QByteArray location);
        // Runs the route (a cancel or redeploy takes effect), then closes the connection without
        // answering, as a server does that goes away between acting and answering.
        static Fault closeAfterApplying();
        // Answers 200 with a chunked body that never ends: start, then repeat over and over, for as
        // long as the client reads (as a proxy or a broken mirror can).
        static Fault endlessBody(QByteArray start, QByteArray repeat);

        Fault& withHeader(QByteArray name, QByteArray value)
        {
            headers.append({std::move(name), std::move(value)});
            return *this;
        }

        Fault& times(int n)
        {
            remaining = n;
            return *this;
        }
        // Only requests made for this team take it; the others are answered as usual.
        Fault& forTeam(QString id)
        {
            teamId = std::move(id);
            return *this;
        }
        Fault& ignoringAuth()
        {
            skipAuth = true;
            return *this;
        }
    };

    struct GitMeta
    {
        // The meta keys differ by provider: githubCommitSha, gitlabCommitSha, bitbucketCommitSha ...
        enum class Provider
        {
            GitHub,
            GitLab,
            Bitbucket
        };
        QString sha;
        QString message;
        QString ref = QStringLiteral("main");
        QString repo;
        QString org;
        QString authorName;  // empty: the user's name
        QString authorLogin; // empty: the user's username
        Provider provider = Provider::GitHub;
    };

    // Empty fields are left out of the body: a system creator (an integration, a cron) has only a uid.
    struct Creator
    {
        QString uid;
        QString email;
        QString username;
        QString githubLogin;
    };

    // A deployment that moves through QUEUED (INITIALIZING) and BUILDING to its final state as the
    // clock advances.
    struct Lifecycle
    {
        qint64 queuedMs = 0;
        qint64 buildingMs = 0;
        QString finalState = QStringLiteral("READY");
        qint64 deployingMs = 0;    // after building, in DEPLOYING; 0: straight to the final state
        qint64 initializingMs = 0; // after the queue, in INITIALIZING, before building
    };

    struct DeploymentSpec
    {
        QString account; // team id, empty for the personal account
        QString projectId;
        QString name;                            // empty: the project's name
        qint64 created = -1;                     // ms since the epoch; -1: now()
        std::optional<QString> target;           // "production", a custom environment, or none for a preview
        QString state = QStringLiteral("READY"); // ignored while a lifecycle is given
        std::optional<QString> url;              // none: "<name>-<random>.vercel.app"
        // Sent as is when set; undefined: the ready time for a ready production deployment (kept
        // when newer ones go live, as the service does), else null.
        QJsonValue aliasAssigned = QJsonValue(QJsonValue::Undefined);
        std::optional<GitMeta> git;          // none: a command-line deployment with empty meta
        std::optional<Creator> creator;      // none: the user
        std::optional<QString> inspectorUrl; // none: the web console address of the deployment
        std::optional<Lifecycle> lifecycle;

        // The service's less tidy forms.
        bool readyStateOnly = false;     // no "state" key, only "readyState"
        bool withoutMeta = false;        // no "meta" key at all
        bool failedBeforeUpload = false; // url and inspectorUrl null
        bool redeploy = false;           // made by a redeploy: source "redeploy"
        // From the command line: meta carries "actor" (and "gitDirty" when the tree had changes),
        // beside any git keys; source is "cli".
        std::optional<QString> cliActor;
        bool gitDirty = false;
        // For ERROR; empty: a build failure's code and message.
        QString errorCode;
        QString errorMessage;
    };

    struct LoggedRequest
    {
        QByteArray method;
        QString target; // path and query exactly as received, still percent-encoded
        QList<std::pair<QByteArray, QByteArray>> headers; // in the order and spelling received
        QByteArray body;
        // The connection it came on, counted from 1 in the order accepted.
        int connection = 0;
        // The simulator closed the connection (a drop, a close after applying) before any answer:
        // Qt's client then sends the same request again on a new connection.
        bool closedUnanswered = false;
        // Set when this request is byte for byte the one before it on its connection and that one
        // was answered with a redirect: the redirect's target (path and query), or empty when it
        // points to another origin or to the request itself. While Qt's client follows a redirect
        // it at times starts the redirected exchange once more, and that copy goes out on the
        // connection the redirect came on, before anything else.
        QString sameAsRedirectedTo;

        // The first header of that name, compared case-insensitively; empty when absent.
        [[nodiscard]] QByteArray header(QByteArrayView name) const;
    };

    // The ids that seedSample() creates, for tests and benchmarks that pick from them.
    struct SampleAccount
    {
        QString userId;
        QStringList teamIds; // in the order added
        QStringList personalProjectIds;
        QHash<QString, QStringList> teamProjectIds; // team id -> its project ids
    };

    explicit ApiSimulator(QObject* parent = nullptr);
    ~ApiSimulator() override;

    // Listens on 127.0.0.1 at the given port (0: any free port).
    bool listen(quint16 port = 0);
    [[nodiscard]] quint16 port() const;
    // "http://127.0.0.1:PORT", no trailing slash.
    [[nodiscard]] QUrl baseUrl() const;
    // Connections accepted so far.
    [[nodiscard]] int connectionCount() const;
    // Bytes of endless bodies written so far.
    [[nodiscard]] qint64 endlessBytesSent() const { return m_endlessBytes; }

    void addToken(const QString& token, TokenKind kind, const QString& scopeTeamId = {});
    void setTokenKind(const QString& token, TokenKind kind);
    // Status for a missing, unknown or revoked token: 403 (default) or 401.
    void setRevokedAnswer(int status);

    void setUser(const QString& id, const QString& email, const std::optional<QString>& name = {},
                 const std::optional<QString>& username = {});
    // Adds a team the user is a member of. A team with limitedBy ("mfa", "scope") is listed in the
    // service's limited form and refuses every request made on its behalf.
    void addTeam(const QString& id, const QString& slug, const std::optional<QString>& name = {},
                 const QStringList& limitedBy = {}, const QString& role = QStringLiteral("OWNER"));
    // updatedAt none: the time of the project's newest deployment, or of its creation.
    void addProject(const QString& accountId, const QString& id, const QString& name,
                    const std::optional<QString>& framework = {}, std::optional<qint64> updatedAt = {});

    QString addDeployment(const DeploymentSpec& spec);
    // Fixes the raw state from now on, overriding any lifecycle.
    void setDeploymentState(const QString& uid, const QString& rawState);
    void removeDeployment(const QString& uid);
    // The raw state the service would report now; empty for an unknown uid.
    [[nodiscard]] QString deploymentState(const QString& uid) const;
    [[nodiscard]] int deploymentCount() const;
    // Adds that many lines of generated output to the deployment's build log (0: its usual length).
    void setBuildLogLines(const QString& uid, int extraLines);
    // The generated lines padded to lineWidth characters (0: their usual width), and with
    // badByte, each carries one byte that is not UTF-8 (0xFF) in its text.
    void setBuildLogLineShape(const QString& uid, int lineWidth, bool badByte);
    // The lifecycle given to deployments created by a redeploy; none: they stay QUEUED.
    void setRedeployLifecycle(std::optional<Lifecycle> lifecycle);

    [[nodiscard]] qint64 now() const;
    void setNow(qint64 ms);
    void advance(qint64 ms);
    // While on, the clock reads the real time at every answer and every call that stamps a time,
    // so lifecycles run in real time; setNow and advance count again once it is off.
    void setFollowsWallClock(bool follow);

    // While on, a ready production deployment reports aliasAssigned only until a newer production
    // deployment of its project is ready too, so each project has exactly one live deployment.
    // An aliasAssigned given when adding the deployment still wins.
    void setSingleLiveProduction(bool on);

    // A budget of requests per window for one route, counted on the simulator's clock from the first
    // request of a window; past it the route answers 429 with the service's limit headers. Every
    // answer of a limited route carries the X-RateLimit headers. total 0 lifts the limit.
    void setRateLimit(Route route, int total, qint64 windowMs);

    // Appends every request (method, target, headers with the token masked, body) to the file as
    // one JSON object per line; an empty path stops. False when the file cannot be opened.
    bool setRequestLogFile(const QString& path);

    // A replaced fault is forgotten; a fault whose count is used up is removed.
    void setFault(Route route, Fault fault);
    void clearFaults();

    // Sends every held answer whose connection is still open, in arrival order.
    void releaseHeld();
    // Sends the held answer of the index-th held request (in arrival order) alone; false when
    // there is no such request.
    bool releaseHeldAt(int index);
    [[nodiscard]] int heldCount() const;

    [[nodiscard]] QList<LoggedRequest> requests() const;
    // The log without the copies the client sent on its own: the one it sends again after the
    // simulator closed the connection under a request, and the one that follows a redirected
    // request on its connection (sameAsRedirectedTo) when the redirect's target was asked for
    // after the redirected request. What the client asked for; any other repeat stays in.
    [[nodiscard]] QList<LoggedRequest> requestsAsked() const;
    void clearLog();
    // Keeps only the newest n requests (0: none; -1, the default: all), for long runs.
    void setRequestLogLimit(int n);

    // A small account: a user, two teams, projects with production and preview deployments,
    // with and without git meta, and a few that are still building.
    SampleAccount seedSample();
    // Adds count ready deployments, one minute apart going back from now.
    void seedBulk(const QString& account, const QString& projectId, int count);
    // Adds to a project one deployment of each of the service's less tidy forms: readyState
    // only, aliasAssigned as number, true, false and null, no meta, a system creator, GitLab and
    // Bitbucket meta, command-line meta, a custom target, a failure before upload, an ERROR with
    // its code, DEPLOYING, ANALYZING and DELETED. Returns their uids, newest first.
    QStringList seedRealForms(const QString& account, const QString& projectId);

    // Random ids in the service's forms.
    QString newDeploymentId(); // "dpl_" + 28 base62
    QString newProjectId();    // "prj_" + 28 base62
    QString newTeamId();       // "team_" + 24 base62
    QString newUserId();       // 24 base62
    QString randomBase62(int length);

Q_SIGNALS:
    // After every request has been answered, held or swallowed, and logged.
    void requestReceived();
    void requestHeld();

private:
    struct TokenInfo
    {
        TokenKind kind = TokenKind::Valid;
        QString scopeTeamId;
    };
    struct User
    {
        QString id;
        QString email;
        std::optional<QString> name;
        std::optional<QString> username;
    };
    struct Team
    {
        QString id;
        QString slug;
        std::optional<QString> name;
        qint64 createdAt = 0;
        QStringList limitedBy; // empty: the full form
        QString role;
    };
    struct Project
    {
        QString accountId;
        QString id;
        QString name;
        std::optional<QString> framework;
        std::optional<qint64> updatedAt;
        qint64 createdAt = 0;
    };
    struct Deployment
    {
        QString uid;
        DeploymentSpec spec;
        QString source; // "git" or "cli"
        std::optional<QString> fixedState;
        qint64 stateChangedAt = 0;
    };
    struct Answer
    {
        int status = 200;
        std::optional<QJsonObject> json;
        QByteArray rawBody;
        QByteArray contentType;
        QList<std::pair<QByteArray, QByteArray>> extraHeaders;
    };
    struct RateWindow
    {
        int total = 0;
        qint64 windowMs = 0;
        qint64 startedAt = 0;
        int used = 0;
    };
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QByteArray bytes;
    };
    // What a route's handler is given.
    struct RouteCall
    {
        const LoggedRequest& request;
        const QString& query;
        QString segment; // the path's {name}, as sent
        QString account; // the scope's, for a scoped route
    };

    // The account a request may act on, or the error to answer.
    struct Scope
    {
        QString account;
        std::optional<Answer> error;
    };

    friend class SimulatorHttpServer;
    void handle(const LoggedRequest& received, QTcpSocket* socket);
    [[nodiscard]] std::optional<Route> routeOf(const QByteArray& method, const QString& path) const;
    [[nodiscard]] std::optional<Answer> checkToken(Route route, const LoggedRequest& request) const;
    [[nodiscard]] Scope scopeOf(const LoggedRequest& request, const QString& query) const;
    Answer answer(Route route, const LoggedRequest& request, const QString& path, const QString& query);
    // limit (1..100, default 20), since and until on the teams' creation times, newest first.
    Answer listTeams(const QString& query) const;
    Answer listDeployments(const QString& account, const QString& query);
    Answer listProjects(const QString& account, const QString& query);
    Answer cancel(const QString& account, const QString& uid);
    Answer redeploy(const QString& account, const QByteArray& body);
    Answer getDeployment(const QString& account, const QString& idOrUrl);
    Answer deleteDeployment(const QString& account, const QString& id, const QString& query);
    Answer getTeam(const LoggedRequest& request, const QString& idOrSlug);
    Answer getProject(const QString& account, const QString& idOrName);
    Answer listProjectsV10(const QString& account, const QString& query);
    Answer deploymentEvents(const QString& account, const QString& idOrUrl, const QString& query);

    [[nodiscard]] QString stateAt(const Deployment& d, qint64 t) const;
    // A newer production deployment of the same project is ready at t.
    [[nodiscard]] bool supersededAt(const Deployment& d, qint64 t) const;
    void syncClock();
    // The 429 to answer when the route's budget is spent; else counts the request. Either way
    // adds the limit headers to headers.
    std::optional<Answer> spendBudget(Route route, QList<std::pair<QByteArray, QByteArray>>& headers);
    void writeLogLine(const LoggedRequest& request);
    [[nodiscard]] QJsonObject deploymentJson(const Deployment& d) const;
    // The single deployment object of the v13 routes, cancel and redeploy (not a list item).
    [[nodiscard]] QJsonObject fullDeploymentJson(const Deployment& d) const;
    // A deployment as a project's latestDeployments and targets show it.
    [[nodiscard]] QJsonObject projectDeploymentJson(const Deployment& d) const;
    // "<name>-<random>-<scope>.vercel.app", the form of the service's deployment addresses.
    [[nodiscard]] QString deploymentHost(const QString& name, const QString& account);
    [[nodiscard]] QJsonObject userJson() const;
    [[nodiscard]] QJsonObject teamJson(const Team& t) const;
    [[nodiscard]] QJsonObject projectJson(const Project& p) const;
    [[nodiscard]] QString accountSlug(const QString& account) const;
    [[nodiscard]] const Project* findProject(const QString& id) const;
    [[nodiscard]] const Team* findTeam(const QString& id) const;
    [[nodiscard]] QStringList aliasesOf(const Deployment& d) const;
    [[nodiscard]] Deployment* findDeployment(const QString& uid);
    [[nodiscard]] const Deployment* findDeployment(const QString& uid) const;
    // Deployments of one account, newest first.
    [[nodiscard]] std::vector<const Deployment*> sortedDeployments(const QString& account,
                                                                   const QString& projectId) const;

    static Answer envelope(int status, const QString& code, const QString& message,
                           std::optional<bool> invalidToken = {});
    [[nodiscard]] Answer rateLimited(const RateWindow& w) const;
    // The head (status line and headers) and the body of an answer on the wire.
    static std::pair<QByteArray, QByteArray> serialize(const Answer& a);
    void streamEndlessly(QTcpSocket* socket, const QByteArray& start, const QByteArray& repeat);

    std::unique_ptr<SimulatorHttpServer> m_server;
    quint16 m_port = 0;
    int m_connections = 0;
    qint64 m_endlessBytes = 0;
    QRandomGenerator m_random;
    qint64 m_now;
    bool m_followsWallClock = false;
    bool m_singleLiveProduction = false;
    int m_logLimit = -1;
    int m_revokedStatus = 403;
    QHash<QString, TokenInfo> m_tokens;
    User m_user;
    std::vector<Team> m_teams;
    std::vector<Project> m_projects;
    std::vector<Deployment> m_deployments;
    std::optional<Lifecycle> m_redeployLifecycle;
    QHash<QString, int> m_logLines; // uid -> extra lines of build output
    QHash<QString, std::pair<int, bool>> m_logLineShape; // uid -> width of those lines, bad byte
    std::map<Route, Fault> m_faults;
    std::map<Route, RateWindow> m_rateLimits;
    std::unique_ptr<QFile> m_logFile;
    std::vector<Held> m_held;
    QList<LoggedRequest> m_log;
};

} // namespace quorvane::simulator
