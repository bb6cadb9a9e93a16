// The account the simulator serves: tokens, user, teams, projects and deployments, the clock
// that moves deployments through their states, and the routes that read and change them.
#include "simulator/ApiSimulator.h"
#include "simulator/SimulatorDetail.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <limits>

using namespace Qt::StringLiterals;

namespace quorvane::simulator {

using namespace detail;

void ApiSimulator::addToken(const QString& token, TokenKind kind, const QString& scopeTeamId)
{
    m_tokens.insert(token, {kind, scopeTeamId});
}

void ApiSimulator::setTokenKind(const QString& token, TokenKind kind)
{
    m_tokens[token].kind = kind;
}

void ApiSimulator::setRevokedAnswer(int status)
{
    m_revokedStatus = status;
}

void ApiSimulator::setUser(const QString& id, const QString& email, const std::optional<QString>& name,
                           const std::optional<QString>& username)
{
    m_user = {id, email, name, username};
}

void ApiSimulator::addTeam(const QString& id, const QString& slug, const std::optional<QString>& name,
                           const QStringList& limitedBy, const QString& role)
{
    syncClock();
    // Each team joined a day before the one added ahead of it, so newest first is the order added.
    const qint64 created = m_now - (400LL + qint64(m_teams.size())) * 24 * 3600 * 1000;
    m_teams.push_back({id, slug, name, created, limitedBy, role});
}

void ApiSimulator::addProject(const QString& accountId, const QString& id, const QString& name,
                              const std::optional<QString>& framework, std::optional<qint64> updatedAt)
{
    syncClock();
    m_projects.push_back({accountId, id, name, framework, updatedAt, m_now - 90LL * 24 * 3600 * 1000});
}

QString ApiSimulator::addDeployment(const DeploymentSpec& spec)
{
    syncClock();
    Deployment d;
    d.uid = newDeploymentId();
    d.spec = spec;
    if (d.spec.created < 0)
        d.spec.created = m_now;
    if (d.spec.name.isEmpty()) {
        const Project* p = findProject(spec.projectId);
        d.spec.name = p ? p->name : u"deployment"_s;
    }
    if (!d.spec.url)
        d.spec.url = deploymentHost(d.spec.name, d.spec.account);
    if (!d.spec.inspectorUrl)
        d.spec.inspectorUrl =
            u"https://vercel.com/%1/%2/%3"_s.arg(accountSlug(d.spec.account), d.spec.name, d.uid.mid(4));
    d.source = spec.git ? u"git"_s : u"cli"_s;
    m_deployments.push_back(std::move(d));
    return m_deployments.back().uid;
}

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

QString ApiSimulator::deploymentState(const QString& uid) const
{
    const Deployment* d = findDeployment(uid);
    return d ? stateAt(*d, now()) : QString();
}

int ApiSimulator::deploymentCount() const
{
    return int(m_deployments.size());
}

void ApiSimulator::setRedeployLifecycle(std::optional<Lifecycle> lifecycle)
{
    m_redeployLifecycle = std::move(lifecycle);
}

qint64 ApiSimulator::now() const
{
    return m_followsWallClock ? QDateTime::currentMSecsSinceEpoch() : m_now;
}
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
    syncClock();
}
void ApiSimulator::syncClock()
{
    if (m_followsWallClock)
        m_now = QDateTime::currentMSecsSinceEpoch();
}

void ApiSimulator::setSingleLiveProduction(bool on)
{
    m_singleLiveProduction = on;
}

QString ApiSimulator::randomBase62(int length)
{
    static constexpr char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i)
        out.append(QLatin1Char(alphabet[m_random.bounded(62)]));
    return out;
}

QString ApiSimulator::deploymentHost(const QString& name, const QString& account)
{
    return name + u'-' + randomBase62(9).toLower() + u'-' + accountSlug(account) + u".vercel.app"_s;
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

// ---- Routes ---------------------------------------------------------------------------------

ApiSimulator::Scope ApiSimulator::scopeOf(const LoggedRequest& request, const QString& query) const
{
    const TokenInfo token = m_tokens.value(QString::fromUtf8(request.header("Authorization").mid(7)));
    const QUrlQuery q(query);
    const auto forbidden = [] {
        return Scope{{},
                     envelope(403, u"forbidden"_s, u"You don't have permission to access this resource."_s)};
    };
    // The team is named by its id or by its slug; the id wins when both are given.
    std::optional<QString> teamId;
    if (q.hasQueryItem(u"teamId"_s)) {
        teamId = q.queryItemValue(u"teamId"_s, QUrl::FullyDecoded);
    } else if (q.hasQueryItem(u"slug"_s)) {
        const QString slug = q.queryItemValue(u"slug"_s, QUrl::FullyDecoded);
        const auto it =
            std::find_if(m_teams.begin(), m_teams.end(), [&](const Team& t) { return t.slug == slug; });
        if (it == m_teams.end())
            return forbidden();
        teamId = it->id;
    }
    if (token.kind == TokenKind::Scoped)
        return !teamId || *teamId == token.scopeTeamId ? Scope{token.scopeTeamId, {}} : forbidden();
    if (!teamId)
        return {};
    const Team* team = findTeam(*teamId);
    // A limited team is listed, but nothing can be read on its behalf with this token.
    return team && team->limitedBy.isEmpty() ? Scope{*teamId, {}} : forbidden();
}

namespace {

// "/v2/teams/{teamId}" as "^/v2/teams/([^/]+)$".
QRegularExpression pathPattern(QLatin1StringView path)
{
    static const QRegularExpression segment(QStringLiteral("\\{[^}]*\\}"));
    const QStringList literals = QString(path).split(segment);
    QStringList escaped;
    for (const QString& literal : literals)
        escaped << QRegularExpression::escape(literal);
    return QRegularExpression(u"^"_s + escaped.join(u"([^/]+)"_s) + u"$"_s);
}

} // namespace

std::optional<std::pair<ApiSimulator::Route, QString>> ApiSimulator::match(const QByteArray& method,
                                                                           const QString& path)
{
    static const std::vector<QRegularExpression> patterns = [] {
        std::vector<QRegularExpression> compiled;
        for (const RouteSpec& r : routes())
            compiled.push_back(pathPattern(r.path));
        return compiled;
    }();
    for (size_t i = 0; i < routes().size(); ++i) {
        if (method != QByteArrayView(routes()[i].method))
            continue;
        const QRegularExpressionMatch m = patterns[i].match(path);
        if (m.hasMatch())
            return std::pair(routes()[i].route, m.captured(1));
    }
    return std::nullopt;
}

const std::vector<ApiSimulator::RouteSpec>& ApiSimulator::routes()
{
    using C = const RouteCall&;
    using S = ApiSimulator&;
    // Matched in this order; the first route whose method and path fit answers.
    static const std::vector<RouteSpec> table{
        {Route::User, "GET"_L1, "/v2/user"_L1, true, false,
         [](S s, C) {
             Answer a;
             a.json = QJsonObject{{u"user"_s, s.userJson()}};
             return a;
         }},
        {Route::Teams, "GET"_L1, "/v2/teams"_L1, true, false, [](S s, C c) { return s.listTeams(c.query); }},
        {Route::TeamsV1, "GET"_L1, "/v1/teams"_L1, true, false, [](S s, C c) { return s.listTeams(c.query); }},
        {Route::Team, "GET"_L1, "/v2/teams/{idOrSlug}"_L1, true, false,
         [](S s, C c) { return s.getTeam(c.request, c.segment); }},
        {Route::TeamUnversioned, "GET"_L1, "/teams/{idOrSlug}"_L1, true, false,
         [](S s, C c) { return s.getTeam(c.request, c.segment); }},
        {Route::Projects, "GET"_L1, "/v9/projects"_L1, true, true,
         [](S s, C c) { return s.listProjects(c.account, c.query); }},
        {Route::ProjectsV10, "GET"_L1, "/v10/projects"_L1, true, true,
         [](S s, C c) { return s.listProjects(c.account, c.query); }},
        {Route::Project, "GET"_L1, "/v9/projects/{idOrName}"_L1, true, true,
         [](S s, C c) { return s.getProject(c.account, c.segment); }},
        {Route::Deployments, "GET"_L1, "/v6/deployments"_L1, true, true,
         [](S s, C c) { return s.listDeployments(c.account, c.query); }},
        {Route::Deployment, "GET"_L1, "/v13/deployments/{idOrUrl}"_L1, true, true,
         [](S s, C c) { return s.getDeployment(c.account, c.segment); }},
        {Route::Delete, "DELETE"_L1, "/v13/deployments/{id}"_L1, true, true,
         [](S s, C c) { return s.deleteDeployment(c.account, c.segment, c.query); }},
        {Route::Cancel, "PATCH"_L1, "/v12/deployments/{id}/cancel"_L1, true, true,
         [](S s, C c) { return s.cancel(c.account, QUrl::fromPercentEncoding(c.segment.toUtf8())); }},
        {Route::Redeploy, "POST"_L1, "/v13/deployments"_L1, true, true,
         [](S s, C c) { return s.redeploy(c.account, c.request.body); }},
        {Route::Events, "GET"_L1, "/v3/deployments/{idOrUrl}/events"_L1, true, true,
         [](S s, C c) { return s.deploymentEvents(c.account, c.segment, c.query); }},
    };
    return table;
}

ApiSimulator::Answer ApiSimulator::answer(Route route, const LoggedRequest& request, const QString& path,
                                          const QString& query)
{
    const auto matched = match(request.method, path);
    const auto spec = std::find_if(routes().begin(), routes().end(),
                                   [&](const RouteSpec& r) { return r.route == route; });
    if (!matched || matched->first != route || spec == routes().end())
        return envelope(404, u"not_found"_s, u"The requested API endpoint was not found."_s);
    RouteCall call{request, query, matched->second, {}};
    if (spec->scoped) {
        const Scope scope = scopeOf(request, query);
        if (scope.error)
            return *scope.error;
        call.account = scope.account;
    }
    return spec->handler(*this, call);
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

ApiSimulator::Answer ApiSimulator::listTeams(const QString& query) const
{
    const QUrlQuery q(query);
    const std::optional<qint64> limit = integerParam(q, u"limit"_s, 20);
    if (!limit || *limit < 1 || *limit > 100)
        return envelope(400, u"bad_request"_s,
                        u"Invalid request: `limit` must be an integer from 1 to 100."_s);
    const std::optional<qint64> since = integerParam(q, u"since"_s, std::numeric_limits<qint64>::min());
    const std::optional<qint64> until = integerParam(q, u"until"_s, std::numeric_limits<qint64>::max());
    if (!since || !until)
        return envelope(400, u"bad_request"_s, u"Invalid request: `since` and `until` must be numbers."_s);

    // Teams are created apart (addTeam), so a creation time names one team and paging by it
    // neither skips nor repeats.
    std::vector<const Team*> all;
    for (const Team& t : m_teams) {
        if (t.createdAt >= *since && t.createdAt < *until)
            all.push_back(&t);
    }
    std::stable_sort(all.begin(), all.end(), [](const Team* a, const Team* b) { return a->createdAt > b->createdAt; });
    const auto pageSize = std::min<qsizetype>(qsizetype(all.size()), qsizetype(*limit));
    QJsonArray teams;
    for (qsizetype i = 0; i < pageSize; ++i)
        teams.append(teamJson(*all[size_t(i)]));
    const bool older = qsizetype(all.size()) > pageSize;
    Answer a;
    a.json = QJsonObject{
        {u"teams"_s, teams},
        {u"pagination"_s,
         QJsonObject{{u"count"_s, pageSize},
                     {u"next"_s, older ? QJsonValue(all[size_t(pageSize - 1)]->createdAt) : QJsonValue()},
                     {u"prev"_s, pageSize > 0 ? QJsonValue(all.front()->createdAt) : QJsonValue()}}}};
    return a;
}

ApiSimulator::Answer ApiSimulator::listDeployments(const QString& account, const QString& query)
{
    const QUrlQuery q(query);
    const std::optional<qint64> limit = integerParam(q, u"limit"_s, 20);
    if (!limit || *limit < 1 || *limit > 100)
        return envelope(400, u"bad_request"_s,
                        u"Invalid request: `limit` must be an integer from 1 to 100."_s);
    const std::optional<qint64> until = integerParam(q, u"until"_s, std::numeric_limits<qint64>::max());
    if (!until)
        return envelope(400, u"bad_request"_s, u"Invalid request: `until` must be a number."_s);

    std::vector<const Deployment*> all =
        sortedDeployments(account, q.queryItemValue(u"projectId"_s, QUrl::FullyDecoded));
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

    // The cursor is the next field of the previous page: projects updated before it.
    const std::optional<qint64> from = integerParam(q, u"from"_s, std::numeric_limits<qint64>::max());
    if (!from)
        return envelope(400, u"bad_request"_s, u"Invalid request: `from` must be a number."_s);

    std::vector<std::pair<qint64, QJsonObject>> projects;
    for (const Project& p : m_projects) {
        if (p.accountId == account) {
            QJsonObject o = projectJson(p);
            const qint64 updatedAt = o.value(u"updatedAt"_s).toInteger();
            if (updatedAt < *from)
                projects.emplace_back(updatedAt, o);
        }
    }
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

ApiSimulator::Answer ApiSimulator::cancel(const QString& account, const QString& uid)
{
    Deployment* d = findDeployment(uid);
    if (!d || d->spec.account != account)
        return envelope(404, u"not_found"_s, u"Deployment not found"_s);
    if (!isInProgress(stateAt(*d, m_now)))
        return envelope(400, u"bad_request"_s,
                        u"Deployment cannot be canceled because it is not building."_s);
    d->fixedState = u"CANCELED"_s;
    d->stateChangedAt = m_now;
    Answer a;
    a.json = fullDeploymentJson(*d);
    return a;
}

ApiSimulator::Answer ApiSimulator::getDeployment(const QString& account, const QString& idOrUrl)
{
    // A deleted deployment is gone for this route, though lists still report it for a while.
    const auto it = std::find_if(m_deployments.begin(), m_deployments.end(), [&](const Deployment& d) {
        return (d.uid == idOrUrl || (d.spec.url && !d.spec.failedBeforeUpload && *d.spec.url == idOrUrl)) &&
               d.spec.account == account && stateAt(d, m_now) != "DELETED"_L1;
    });
    if (it == m_deployments.end())
        return envelope(404, u"not_found"_s, u"Deployment not found"_s);
    Answer a;
    a.json = fullDeploymentJson(*it);
    return a;
}

ApiSimulator::Answer ApiSimulator::deleteDeployment(const QString& account, const QString& id,
                                                    const QString& query)
{
    // With url given, the id in the path is ignored.
    const QUrlQuery q(query);
    const bool byUrl = q.hasQueryItem(u"url"_s);
    QString url = q.queryItemValue(u"url"_s, QUrl::FullyDecoded);
    if (url.startsWith(u"https://"_s))
        url = url.mid(8);
    const auto it = std::find_if(m_deployments.begin(), m_deployments.end(), [&](const Deployment& d) {
        const bool named =
            byUrl ? d.spec.url && !d.spec.failedBeforeUpload && *d.spec.url == url : d.uid == id;
        return named && d.spec.account == account && stateAt(d, m_now) != "DELETED"_L1;
    });
    if (it == m_deployments.end())
        return envelope(404, u"not_found"_s, u"Deployment not found"_s);
    it->fixedState = u"DELETED"_s;
    it->stateChangedAt = m_now;
    Answer a;
    a.json = QJsonObject{{u"uid"_s, it->uid}, {u"state"_s, u"DELETED"_s}};
    return a;
}

ApiSimulator::Answer ApiSimulator::getTeam(const LoggedRequest& request, const QString& idOrSlug)
{
    const TokenInfo token = m_tokens.value(QString::fromUtf8(request.header("Authorization").mid(7)));
    const QString wanted = QUrl::fromPercentEncoding(idOrSlug.toUtf8());
    const Team* team = findTeam(wanted);
    if (!team) {
        const auto it =
            std::find_if(m_teams.begin(), m_teams.end(), [&](const Team& t) { return t.slug == wanted; });
        team = it == m_teams.end() ? nullptr : &*it;
    }
    const bool allowed = team && (token.kind != TokenKind::Scoped || token.scopeTeamId == team->id);
    if (!allowed)
        return envelope(403, u"forbidden"_s, u"You don't have permission to access this resource."_s);
    Answer a;
    a.json = teamJson(*team);
    return a;
}

ApiSimulator::Answer ApiSimulator::getProject(const QString& account, const QString& idOrName)
{
    const auto it = std::find_if(m_projects.begin(), m_projects.end(), [&](const Project& p) {
        return p.accountId == account && (p.id == idOrName || p.name == idOrName);
    });
    if (it == m_projects.end())
        return envelope(404, u"not_found"_s, u"Project not found"_s);
    Answer a;
    a.json = projectJson(*it);
    return a;
}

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
    if (!target.isUndefined() && !target.isNull() && !target.isString())
        return envelope(400, u"bad_request"_s, u"Invalid request: `target` should be a string."_s);

    const Deployment* source = findDeployment(o.value(u"deploymentId"_s).toString());
    if (!source || source->spec.account != account)
        return envelope(404, u"not_found"_s, u"Deployment not found"_s);

    DeploymentSpec spec = source->spec;
    spec.name = o.value(u"name"_s).toString();
    spec.created = m_now;
    spec.target = target.isString() ? std::optional<QString>(target.toString()) : std::nullopt;
    spec.state = u"QUEUED"_s;
    spec.url.reset();
    spec.inspectorUrl.reset();
    spec.aliasAssigned = QJsonValue(QJsonValue::Undefined);
    spec.lifecycle = m_redeployLifecycle;
    spec.redeploy = true;
    const QString uid = addDeployment(spec);
    Answer a;
    a.json = fullDeploymentJson(*findDeployment(uid));
    return a;
}

// ---- Lifecycle --------------------------------------------------------------------------------

QString ApiSimulator::stateAt(const Deployment& d, qint64 t) const
{
    if (d.fixedState)
        return *d.fixedState;
    if (const auto& lc = d.spec.lifecycle) {
        const qint64 buildStart = d.spec.created + lc->queuedMs + lc->initializingMs;
        if (t < d.spec.created + lc->queuedMs)
            return u"QUEUED"_s;
        if (t < buildStart)
            return u"INITIALIZING"_s;
        if (t < buildStart + lc->buildingMs)
            return u"BUILDING"_s;
        if (t < buildStart + lc->buildingMs + lc->deployingMs)
            return u"DEPLOYING"_s;
        return lc->finalState;
    }
    return d.spec.state;
}

bool ApiSimulator::supersededAt(const Deployment& d, qint64 t) const
{
    return std::any_of(m_deployments.begin(), m_deployments.end(), [&](const Deployment& other) {
        const bool newer =
            other.spec.created != d.spec.created ? other.spec.created > d.spec.created : other.uid > d.uid;
        return newer && other.spec.projectId == d.spec.projectId && other.spec.account == d.spec.account &&
               other.spec.target == u"production"_s && stateAt(other, t) == "READY"_L1;
    });
}

QString ApiSimulator::accountSlug(const QString& account) const
{
    for (const Team& t : m_teams) {
        if (t.id == account)
            return t.slug;
    }
    return m_user.username.value_or(m_user.id);
}

const ApiSimulator::Team* ApiSimulator::findTeam(const QString& id) const
{
    const auto it = std::find_if(m_teams.begin(), m_teams.end(), [&](const Team& t) { return t.id == id; });
    return it == m_teams.end() ? nullptr : &*it;
}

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
    return const_cast<ApiSimulator*>(this)->findDeployment(uid);
}

std::vector<const ApiSimulator::Deployment*> ApiSimulator::sortedDeployments(const QString& account,
                                                                             const QString& projectId) const
{
    std::vector<const Deployment*> out;
    for (const Deployment& d : m_deployments) {
        if (d.spec.account == account && (projectId.isEmpty() || d.spec.projectId == projectId))
            out.push_back(&d);
    }
    std::sort(out.begin(), out.end(), [](const Deployment* a, const Deployment* b) {
        return a->spec.created != b->spec.created ? a->spec.created > b->spec.created : a->uid > b->uid;
    });
    return out;
}

} // namespace quorvane::simulator
