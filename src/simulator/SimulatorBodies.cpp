// The JSON bodies the simulator sends, in the service's own forms.
#include "simulator/ApiSimulator.h"
#include "simulator/SimulatorDetail.h"

#include <QJsonArray>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace quorvane::simulator {

using namespace detail;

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
        if (state == lc->finalState && m_now >= s.created + lc->queuedMs + lc->buildingMs)
            readyAt = s.created + lc->queuedMs + lc->buildingMs;
    } else {
        if (state != "QUEUED"_L1 && state != "INITIALIZING"_L1)
            buildingAt = s.created + 1800;
        if (state == "READY"_L1 || state == "ERROR"_L1)
            readyAt = s.created + 41000;
    }

    const QString creatorName = m_user.username.value_or(m_user.id);
    const Creator creator = s.creator.value_or(Creator{m_user.id, m_user.email, creatorName, creatorName});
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
    if (state == "CANCELED"_L1 && d.fixedState)
        o.insert(u"canceledAt"_s, d.stateChangedAt);
    if (state == "READY"_L1)
        o.insert(u"readySubstate"_s, production ? u"PROMOTED"_s : u"STAGED"_s);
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
                                  {u"state"_s, state},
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

} // namespace quorvane::simulator
