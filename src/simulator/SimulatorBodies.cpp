// The JSON bodies the simulator sends, in the service's own forms.
#include "simulator/ApiSimulator.h"
#include "simulator/SimulatorDetail.h"

#include <QJsonArray>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane::simulator {

using namespace detail;

namespace {

// The meta keys of one git provider, e.g. "githubCommitSha", "gitlabCommitSha".
QJsonObject gitMeta(const ApiSimulator::GitMeta& g, const QString& authorName, const QString& authorLogin,
                    const QString& email, bool team)
{
    using Provider = ApiSimulator::GitMeta::Provider;
    switch (g.provider) {
    case Provider::GitLab:
        return {{u"gitlabCommitSha"_s, g.sha},
                {u"gitlabCommitMessage"_s, g.message},
                {u"gitlabCommitRef"_s, g.ref},
                {u"gitlabProjectName"_s, g.repo},
                {u"gitlabProjectNamespace"_s, g.org},
                {u"gitlabProjectPath"_s, g.org + u'/' + g.repo},
                {u"gitlabProjectId"_s, u"48213377"_s},
                {u"gitlabProjectRepo"_s, g.org + u'/' + g.repo},
                {u"gitlabCommitAuthorName"_s, authorName},
                {u"gitlabCommitAuthorLogin"_s, authorLogin},
                {u"gitlabCommitAuthorAvatar"_s, QString()},
                {u"gitlabDeployment"_s, u"1"_s}};
    case Provider::Bitbucket:
        return {{u"bitbucketCommitSha"_s, g.sha},
                {u"bitbucketCommitMessage"_s, g.message},
                {u"bitbucketCommitRef"_s, g.ref},
                {u"bitbucketRepoName"_s, g.repo},
                {u"bitbucketRepoOwner"_s, g.org},
                {u"bitbucketRepoSlug"_s, g.repo},
                {u"bitbucketRepoUuid"_s, u"{a5b7c3d1-0f2e-4c6a-9b8d-7e1f2a3b4c5d}"_s},
                {u"bitbucketCommitAuthorName"_s, authorName},
                {u"bitbucketCommitAuthorUrl"_s, QString()},
                {u"bitbucketDeployment"_s, u"1"_s}};
    case Provider::GitHub:
        break;
    }
    return {{u"githubCommitSha"_s, g.sha},
            {u"githubCommitMessage"_s, g.message},
            {u"githubCommitRef"_s, g.ref},
            {u"githubRepo"_s, g.repo},
            {u"githubOrg"_s, g.org},
            {u"githubCommitOrg"_s, g.org},
            {u"githubCommitRepo"_s, g.repo},
            {u"githubCommitAuthorName"_s, authorName},
            {u"githubCommitAuthorLogin"_s, authorLogin},
            {u"githubCommitAuthorEmail"_s, email},
            {u"githubDeployment"_s, u"1"_s},
            {u"githubCommitRepoId"_s, u"712345678"_s},
            {u"githubRepoId"_s, u"712345678"_s},
            {u"githubRepoOwnerType"_s, team ? u"Organization"_s : u"User"_s},
            {u"githubRepoVisibility"_s, u"private"_s},
            {u"githubCommitRepoVisibility"_s, u"private"_s}};
}

QJsonValue optionalTime(const std::optional<qint64>& t)
{
    return t ? QJsonValue(*t) : QJsonValue(QJsonValue::Null);
}

} // namespace

QJsonObject ApiSimulator::deploymentJson(const Deployment& d) const
{
    const DeploymentSpec& s = d.spec;
    const QString state = stateAt(d, m_now);
    const bool production = s.target == u"production"_s;

    // Build timestamps: from the lifecycle when there is one, else plausible fixed offsets.
    std::optional<qint64> buildingAt;
    std::optional<qint64> readyAt;
    if (const auto& lc = s.lifecycle) {
        const qint64 finishedAt = s.created + lc->queuedMs + lc->buildingMs + lc->deployingMs;
        if (m_now >= s.created + lc->queuedMs)
            buildingAt = s.created + lc->queuedMs;
        if (state == lc->finalState && m_now >= finishedAt)
            readyAt = finishedAt;
    } else if (!s.failedBeforeUpload) {
        if (state != "QUEUED"_L1 && state != "INITIALIZING"_L1)
            buildingAt = s.created + 1800;
        if (state == "READY"_L1 || state == "ERROR"_L1 || state == "DELETED"_L1)
            readyAt = s.created + 41000;
    }

    const QString creatorName = m_user.username.value_or(m_user.id);
    const Creator creator = s.creator.value_or(Creator{m_user.id, m_user.email, creatorName, creatorName});
    QJsonObject creatorJson{{u"uid"_s, creator.uid}};
    if (!creator.email.isEmpty())
        creatorJson.insert(u"email"_s, creator.email);
    if (!creator.username.isEmpty())
        creatorJson.insert(u"username"_s, creator.username);
    if (!creator.githubLogin.isEmpty())
        creatorJson.insert(u"githubLogin"_s, creator.githubLogin);

    QJsonObject meta;
    if (s.git) {
        meta = gitMeta(*s.git, orFallback(s.git->authorName, m_user.name.value_or(creatorName)),
                       orFallback(s.git->authorLogin, creatorName), m_user.email, !s.account.isEmpty());
    }
    if (s.cliActor) {
        meta.insert(u"actor"_s, *s.cliActor);
        if (s.gitDirty)
            meta.insert(u"gitDirty"_s, u"1"_s);
    }

    QJsonValue aliasAssigned = s.aliasAssigned;
    if (aliasAssigned.isUndefined()) {
        const bool live = production && state == "READY"_L1 && readyAt &&
                          !(m_singleLiveProduction && supersededAt(d, m_now));
        aliasAssigned = live ? QJsonValue(*readyAt) : QJsonValue();
    }

    const Project* project = findProject(s.projectId);
    QJsonObject o{
        {u"uid"_s, d.uid},
        {u"name"_s, s.name},
        {u"url"_s, s.failedBeforeUpload ? QJsonValue() : QJsonValue(s.url.value_or(QString()))},
        {u"created"_s, s.created},
        {u"createdAt"_s, s.created},
        {u"buildingAt"_s, optionalTime(buildingAt)},
        {u"readyState"_s, state},
        {u"type"_s, u"LAMBDAS"_s},
        {u"source"_s, s.cliActor ? u"cli"_s : d.source},
        {u"target"_s, optionalString(s.target)},
        {u"projectId"_s, s.projectId},
        {u"creator"_s, creatorJson},
        {u"inspectorUrl"_s, s.failedBeforeUpload ? QJsonValue() : optionalString(s.inspectorUrl)},
        {u"isRollbackCandidate"_s, production && state == "READY"_L1 ? QJsonValue(true) : QJsonValue(false)},
        {u"aliasAssigned"_s, aliasAssigned},
        {u"aliasError"_s, QJsonValue()},
        {u"checksState"_s, isInProgress(state) ? u"registered"_s : u"completed"_s},
        {u"checksConclusion"_s, state == "READY"_L1   ? u"succeeded"_s
                                : isInProgress(state) ? u"skipped"_s
                                                      : u"failed"_s},
        {u"projectSettings"_s,
         QJsonObject{{u"framework"_s, project ? optionalString(project->framework) : QJsonValue()},
                     {u"buildCommand"_s, QJsonValue()},
                     {u"devCommand"_s, QJsonValue()},
                     {u"installCommand"_s, QJsonValue()},
                     {u"outputDirectory"_s, QJsonValue()},
                     {u"commandForIgnoringBuildStep"_s, QJsonValue()},
                     {u"gitForkProtection"_s, true}}},
    };
    if (readyAt)
        o.insert(u"ready"_s, *readyAt);
    if (!s.readyStateOnly)
        o.insert(u"state"_s, state);
    if (!s.withoutMeta)
        o.insert(u"meta"_s, meta);
    if (state == "ERROR"_L1) {
        o.insert(u"errorCode"_s, orFallback(s.errorCode, u"BUILD_UTILS_SPAWN_1"_s));
        o.insert(u"errorMessage"_s, orFallback(s.errorMessage, u"Command \"npm run build\" exited with 1"_s));
    }
    if (state == "CANCELED"_L1 && d.fixedState)
        o.insert(u"canceledAt"_s, d.stateChangedAt);
    if (state == "DELETED"_L1)
        o.insert(u"deleted"_s, d.fixedState ? d.stateChangedAt : s.created + 86400000);
    if (state == "READY"_L1)
        o.insert(u"readySubstate"_s, production ? u"PROMOTED"_s : u"STAGED"_s);
    if (s.target && !production)
        o.insert(u"customEnvironment"_s,
                 QJsonObject{{u"id"_s, u"env_"_s + s.projectId.mid(4, 12)}, {u"slug"_s, *s.target}});
    return o;
}

QJsonObject ApiSimulator::userJson() const
{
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
    for (size_t i = 0; i < std::min<size_t>(recent.size(), 3); ++i) {
        const Deployment& d = *recent[i];
        const QString state = stateAt(d, m_now);
        latest.append(QJsonObject{{u"id"_s, d.uid},
                                  {u"createdAt"_s, d.spec.created},
                                  {u"readyState"_s, state},
                                  {u"url"_s, d.spec.url.value_or(QString())},
                                  {u"target"_s, optionalString(d.spec.target)},
                                  {u"type"_s, u"LAMBDAS"_s}});
    }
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
    if (!recent.empty() && recent.front()->spec.git) {
        const GitMeta& g = *recent.front()->spec.git;
        o.insert(u"link"_s, QJsonObject{{u"type"_s, u"github"_s},
                                        {u"repo"_s, g.repo},
                                        {u"org"_s, g.org},
                                        {u"productionBranch"_s, u"main"_s}});
    }
    return o;
}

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

ApiSimulator::Answer ApiSimulator::rateLimited(const RateWindow& w) const
{
    const qint64 resetMs = w.startedAt + w.windowMs;
    const qint64 reset = (resetMs + 999) / 1000;
    const qint64 wait = std::max<qint64>(1, (resetMs - m_now + 999) / 1000);
    Answer a = envelope(
        429, u"rate_limited"_s,
        u"Too many requests - try again in %1 seconds (more than %2, code: \"api-requests\")."_s.arg(wait)
            .arg(w.total));
    QJsonObject error = a.json->value(u"error"_s).toObject();
    error.insert(u"limit"_s, QJsonObject{{u"remaining"_s, 0},
                                         {u"reset"_s, reset},
                                         {u"resetMs"_s, resetMs},
                                         {u"total"_s, w.total}});
    a.json->insert(u"error"_s, error);
    a.extraHeaders = {{QByteArrayLiteral("Retry-After"), QByteArray::number(wait)},
                      {QByteArrayLiteral("X-RateLimit-Limit"), QByteArray::number(w.total)},
                      {QByteArrayLiteral("X-RateLimit-Remaining"), QByteArrayLiteral("0")},
                      {QByteArrayLiteral("X-RateLimit-Reset"), QByteArray::number(reset)}};
    return a;
}

} // namespace quorvane::simulator
