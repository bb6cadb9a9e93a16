// The JSON bodies the simulator sends, in the service's own forms.
#include "simulator/ApiSimulator.h"
#include "simulator/SimulatorDetail.h"

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>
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
        const qint64 buildStart = s.created + lc->queuedMs + lc->initializingMs;
        const qint64 finishedAt = buildStart + lc->buildingMs + lc->deployingMs;
        if (m_now >= buildStart)
            buildingAt = buildStart;
        if (state == lc->finalState && m_now >= finishedAt)
            readyAt = finishedAt;
    } else if (!s.failedBeforeUpload) {
        // A blocked deployment never started to build.
        if (state != "QUEUED"_L1 && state != "INITIALIZING"_L1 && state != "BLOCKED"_L1)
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
        {u"source"_s, s.redeploy   ? u"redeploy"_s
                      : s.cliActor ? u"cli"_s
                                   : d.source},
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
    const QJsonObject membership{{u"role"_s, t.role},
                                 {u"confirmed"_s, true},
                                 {u"confirmedAt"_s, t.createdAt},
                                 {u"uid"_s, m_user.id},
                                 {u"teamId"_s, t.id},
                                 {u"createdAt"_s, t.createdAt},
                                 {u"created"_s, t.createdAt},
                                 {u"accessRequestedAt"_s, QJsonValue()}};
    // The limited form: what a token may see of a team it cannot act for (two-factor
    // authentication enforced, or a token scoped elsewhere).
    if (!t.limitedBy.isEmpty())
        return {{u"limited"_s, true},
                {u"limitedBy"_s, QJsonArray::fromStringList(t.limitedBy)},
                {u"id"_s, t.id},
                {u"slug"_s, t.slug},
                {u"name"_s, optionalString(t.name)},
                {u"avatar"_s, QJsonValue()},
                {u"membership"_s, membership},
                {u"created"_s,
                 QDateTime::fromMSecsSinceEpoch(t.createdAt, QTimeZone::utc()).toString(Qt::ISODateWithMs)},
                {u"createdAt"_s, t.createdAt}};
    return {{u"id"_s, t.id},
            {u"slug"_s, t.slug},
            {u"name"_s, optionalString(t.name)},
            {u"avatar"_s, QJsonValue()},
            {u"createdAt"_s, t.createdAt},
            {u"creatorId"_s, m_user.id},
            {u"updatedAt"_s, t.createdAt},
            {u"stagingPrefix"_s, t.slug.left(8)},
            {u"description"_s, QJsonValue()},
            {u"membership"_s, membership}};
}

QStringList ApiSimulator::aliasesOf(const Deployment& d) const
{
    const DeploymentSpec& s = d.spec;
    if (s.failedBeforeUpload || stateAt(d, m_now) != "READY"_L1)
        return {};
    const QString scope = accountSlug(s.account);
    if (s.target == u"production"_s)
        return {s.name + u".vercel.app"_s, s.name + u'-' + scope + u".vercel.app"_s};
    if (s.git) {
        QString branch = s.git->ref.toLower();
        branch.replace(QRegularExpression(u"[^a-z0-9]+"_s), u"-"_s);
        return {s.name + u"-git-"_s + branch + u'-' + scope + u".vercel.app"_s};
    }
    return {};
}

QJsonObject ApiSimulator::projectDeploymentJson(const Deployment& d) const
{
    const QString state = stateAt(d, m_now);
    const QJsonObject full = deploymentJson(d);
    QJsonObject creator = full.value(u"creator"_s).toObject();
    QJsonObject o{{u"id"_s, d.uid},
                  {u"createdAt"_s, d.spec.created},
                  {u"createdIn"_s, u"sfo1"_s},
                  {u"creator"_s, creator},
                  {u"deploymentHostname"_s, d.spec.url.value_or(QString()).section(u'.', 0, 0)},
                  {u"name"_s, d.spec.name},
                  {u"plan"_s, d.spec.account.isEmpty() ? u"hobby"_s : u"pro"_s},
                  {u"private"_s, true},
                  {u"previewCommentsEnabled"_s, !d.spec.account.isEmpty()},
                  {u"readyState"_s, state},
                  {u"type"_s, u"LAMBDAS"_s},
                  {u"url"_s, d.spec.url.value_or(QString())},
                  {u"userId"_s, creator.value(u"uid"_s)},
                  {u"target"_s, optionalString(d.spec.target)},
                  {u"alias"_s, QJsonArray::fromStringList(aliasesOf(d))},
                  {u"aliasAssigned"_s, full.value(u"aliasAssigned"_s)},
                  {u"aliasError"_s, QJsonValue()},
                  {u"buildingAt"_s, full.value(u"buildingAt"_s)},
                  {u"checksState"_s, full.value(u"checksState"_s)},
                  {u"checksConclusion"_s, full.value(u"checksConclusion"_s)},
                  {u"meta"_s, full.value(u"meta"_s).toObject()}};
    if (full.contains(u"ready"_s))
        o.insert(u"ready"_s, full.value(u"ready"_s));
    if (full.contains(u"readySubstate"_s))
        o.insert(u"readySubstate"_s, full.value(u"readySubstate"_s));
    return o;
}

QJsonObject ApiSimulator::projectJson(const Project& p) const
{
    const std::vector<const Deployment*> recent = sortedDeployments(p.accountId, p.id);
    QJsonArray latest;
    for (size_t i = 0; i < std::min<size_t>(recent.size(), 3); ++i)
        latest.append(projectDeploymentJson(*recent[i]));
    const qint64 updatedAt = p.updatedAt.value_or(
        recent.empty() ? p.createdAt : std::max(p.createdAt, recent.front()->spec.created));

    // The production target is the deployment that serves the production domain: the newest
    // ready production one that is still live.
    QJsonObject targets;
    for (const Deployment* d : recent) {
        if (d->spec.target == u"production"_s && stateAt(*d, m_now) == "READY"_L1 &&
            !(m_singleLiveProduction && supersededAt(*d, m_now))) {
            targets.insert(u"production"_s, projectDeploymentJson(*d));
            break;
        }
    }

    const QJsonArray regions{u"iad1"_s};
    QJsonObject o{{u"id"_s, p.id},
                  {u"name"_s, p.name},
                  {u"accountId"_s, p.accountId.isEmpty() ? m_user.id : p.accountId},
                  {u"framework"_s, optionalString(p.framework)},
                  {u"createdAt"_s, p.createdAt},
                  {u"updatedAt"_s, updatedAt},
                  {u"nodeVersion"_s, u"20.x"_s},
                  {u"buildCommand"_s, QJsonValue()},
                  {u"devCommand"_s, QJsonValue()},
                  {u"installCommand"_s, QJsonValue()},
                  {u"outputDirectory"_s, QJsonValue()},
                  {u"rootDirectory"_s, QJsonValue()},
                  {u"directoryListing"_s, false},
                  {u"gitForkProtection"_s, true},
                  {u"serverlessFunctionRegion"_s, u"iad1"_s},
                  {u"live"_s, false},
                  {u"latestDeployments"_s, latest},
                  {u"targets"_s, targets},
                  {u"deploymentExpiration"_s, QJsonObject{{u"expirationDays"_s, 180},
                                                          {u"expirationDaysProduction"_s, 365},
                                                          {u"expirationDaysCanceled"_s, 30},
                                                          {u"expirationDaysErrored"_s, 90},
                                                          {u"deploymentsToKeep"_s, 10}}},
                  {u"resourceConfig"_s, QJsonObject{{u"fluid"_s, true},
                                                    {u"functionDefaultRegions"_s, regions},
                                                    {u"functionDefaultTimeout"_s, 300},
                                                    {u"functionDefaultMemoryType"_s, u"standard"_s},
                                                    {u"functionZeroConfigFailover"_s, false},
                                                    {u"elasticConcurrencyEnabled"_s, false}}},
                  {u"defaultResourceConfig"_s, QJsonObject{{u"fluid"_s, false},
                                                           {u"functionDefaultRegions"_s, regions},
                                                           {u"functionDefaultTimeout"_s, 300},
                                                           {u"functionDefaultMemoryType"_s, u"standard"_s}}}};

    // The repository link follows the provider of the newest git deployment.
    const auto withGit =
        std::find_if(recent.begin(), recent.end(), [](const Deployment* d) { return d->spec.git; });
    if (withGit != recent.end()) {
        const GitMeta& g = *(*withGit)->spec.git;
        QJsonArray hooks;
        // Some projects are rebuilt by a deploy hook, say from a CMS.
        if (p.id.back().unicode() % 2 == 0)
            hooks.append(QJsonObject{{u"createdAt"_s, p.createdAt + 3600000},
                                     {u"id"_s, u"hk_"_s + p.id.mid(4, 12)},
                                     {u"name"_s, u"CMS publish"_s},
                                     {u"ref"_s, u"main"_s},
                                     {u"url"_s, u"https://api.vercel.com/v1/integrations/deploy/%1/%2"_s.arg(
                                                    p.id, p.id.mid(4, 10).toLower())}});
        QJsonObject link{{u"productionBranch"_s, u"main"_s},
                         {u"createdAt"_s, p.createdAt},
                         {u"updatedAt"_s, p.createdAt},
                         {u"sourceless"_s, true},
                         {u"deployHooks"_s, hooks}};
        switch (g.provider) {
        case GitMeta::Provider::GitLab:
            link.insert(u"type"_s, u"gitlab"_s);
            link.insert(u"projectId"_s, u"48213377"_s);
            link.insert(u"projectName"_s, g.repo);
            link.insert(u"projectNamespace"_s, g.org);
            link.insert(u"projectNameWithNamespace"_s, g.org + u" / "_s + g.repo);
            link.insert(u"projectUrl"_s, u"https://gitlab.com/"_s + g.org + u'/' + g.repo);
            break;
        case GitMeta::Provider::Bitbucket:
            link.insert(u"type"_s, u"bitbucket"_s);
            link.insert(u"name"_s, g.repo);
            link.insert(u"slug"_s, g.repo);
            link.insert(u"owner"_s, g.org);
            link.insert(u"uuid"_s, u"{a5b7c3d1-0f2e-4c6a-9b8d-7e1f2a3b4c5d}"_s);
            link.insert(u"workspaceUuid"_s, u"{0c1d2e3f-4a5b-4c6d-8e7f-90a1b2c3d4e5}"_s);
            break;
        case GitMeta::Provider::GitHub:
            link.insert(u"type"_s, u"github"_s);
            link.insert(u"repo"_s, g.repo);
            link.insert(u"org"_s, g.org);
            link.insert(u"repoId"_s, 712345678);
            link.insert(u"repoOwnerId"_s, 81234567);
            link.insert(u"gitCredentialId"_s, u"cred_"_s + p.id.mid(4, 16));
            break;
        }
        o.insert(u"link"_s, link);
    }
    return o;
}

QJsonObject ApiSimulator::fullDeploymentJson(const Deployment& d) const
{
    // The list item carries most of what is known; the single object renames uid to id and adds
    // the build, the regions, the plan and the rest.
    const QJsonObject item = deploymentJson(d);
    const DeploymentSpec& s = d.spec;
    const QString state = stateAt(d, m_now);
    const Team* team = findTeam(s.account);
    const Project* project = findProject(s.projectId);
    const QJsonObject itemCreator = item.value(u"creator"_s).toObject();
    QJsonObject creator{{u"uid"_s, itemCreator.value(u"uid"_s)}};
    if (itemCreator.contains(u"username"_s))
        creator.insert(u"username"_s, itemCreator.value(u"username"_s));
    creator.insert(u"avatar"_s, QJsonValue());

    QJsonObject o{
        {u"id"_s, d.uid},
        {u"name"_s, s.name},
        {u"url"_s, item.value(u"url"_s)},
        {u"createdAt"_s, s.created},
        {u"createdIn"_s, u"sfo1"_s},
        // Required numbers: before the build starts they read the creation time.
        {u"buildingAt"_s,
         item.value(u"buildingAt"_s).isNull() ? QJsonValue(s.created) : item.value(u"buildingAt"_s)},
        {u"bootedAt"_s, s.created},
        {u"readyState"_s, state},
        {u"status"_s, state},
        {u"type"_s, u"LAMBDAS"_s},
        {u"version"_s, 2},
        {u"source"_s, item.value(u"source"_s)},
        {u"target"_s, item.value(u"target"_s)},
        {u"projectId"_s, s.projectId},
        {u"ownerId"_s, s.account.isEmpty() ? m_user.id : s.account},
        {u"plan"_s, s.account.isEmpty() ? u"hobby"_s : u"pro"_s},
        {u"public"_s, false},
        {u"regions"_s, QJsonArray{u"iad1"_s}},
        {u"routes"_s, QJsonValue()},
        {u"creator"_s, creator},
        {u"meta"_s, item.value(u"meta"_s).toObject()},
        {u"env"_s, QJsonArray{}},
        {u"build"_s, QJsonObject{{u"env"_s, QJsonArray{}}}},
        {u"buildSkipped"_s, false},
        {u"inspectorUrl"_s, item.value(u"inspectorUrl"_s)},
        {u"isInConcurrentBuildsQueue"_s, state == "QUEUED"_L1},
        {u"isInSystemBuildsQueue"_s, false},
        {u"projectSettings"_s, item.value(u"projectSettings"_s)},
        {u"alias"_s, QJsonArray::fromStringList(aliasesOf(d))},
        // Here a plain boolean; the time it happened goes to aliasAssignedAt.
        {u"aliasAssigned"_s,
         item.value(u"aliasAssigned"_s).isDouble() || item.value(u"aliasAssigned"_s).toBool()},
        {u"aliasAssignedAt"_s,
         item.value(u"aliasAssigned"_s).isDouble() ? item.value(u"aliasAssigned"_s) : QJsonValue()},
        {u"aliasError"_s, QJsonValue()},
        {u"checksState"_s, item.value(u"checksState"_s)},
        {u"checksConclusion"_s, item.value(u"checksConclusion"_s)},
        {u"project"_s,
         QJsonObject{{u"id"_s, s.projectId},
                     {u"name"_s, project ? project->name : s.name},
                     {u"framework"_s, project ? optionalString(project->framework) : QJsonValue()}}},
    };
    for (const QString& key : {u"ready"_s, u"readySubstate"_s, u"errorCode"_s, u"errorMessage"_s,
                               u"canceledAt"_s, u"customEnvironment"_s})
        if (item.contains(key))
            o.insert(key, item.value(key));
    if (state == "ERROR"_L1 && !s.failedBeforeUpload)
        o.insert(u"errorStep"_s, u"build"_s);
    if (team)
        o.insert(u"team"_s, QJsonObject{{u"id"_s, team->id},
                                        {u"name"_s, optionalString(team->name)},
                                        {u"slug"_s, team->slug}});
    if (s.git) {
        const GitMeta& g = *s.git;
        switch (g.provider) {
        case GitMeta::Provider::GitLab:
            o.insert(u"gitSource"_s, QJsonObject{{u"type"_s, u"gitlab"_s},
                                                 {u"projectId"_s, 48213377},
                                                 {u"ref"_s, g.ref},
                                                 {u"sha"_s, g.sha}});
            break;
        case GitMeta::Provider::Bitbucket:
            o.insert(u"gitSource"_s,
                     QJsonObject{{u"type"_s, u"bitbucket"_s},
                                 {u"workspaceUuid"_s, u"{0c1d2e3f-4a5b-4c6d-8e7f-90a1b2c3d4e5}"_s},
                                 {u"repoUuid"_s, u"{a5b7c3d1-0f2e-4c6a-9b8d-7e1f2a3b4c5d}"_s},
                                 {u"ref"_s, g.ref},
                                 {u"sha"_s, g.sha}});
            break;
        case GitMeta::Provider::GitHub:
            o.insert(u"gitSource"_s, QJsonObject{{u"type"_s, u"github"_s},
                                                 {u"repoId"_s, 712345678},
                                                 {u"ref"_s, g.ref},
                                                 {u"sha"_s, g.sha}});
            break;
        }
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
