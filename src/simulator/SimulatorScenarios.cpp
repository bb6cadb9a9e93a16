// Ready-made accounts for tests, benchmarks and the demo.
#include "simulator/ApiSimulator.h"

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace quorvane::simulator {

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
            spec.created = m_now - (qint64(i) * 5 + 1 + seedIndex) * hour - qint64(i) * 137000;
            if (i % 3 == 0)
                spec.target = u"production"_s;
            spec.state = i == 2 ? u"ERROR"_s : i == 4 ? u"CANCELED"_s : u"READY"_s;
            if (!seed.org.isEmpty()) {
                GitMeta git;
                git.sha = randomBase62(40).toLower();
                git.message = messages.at((i + seedIndex) % messages.size());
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
    inProgress({}, sample.personalProjectIds.at(0), std::nullopt, u"feature/contact-form"_s,
               u"Add contact form"_s, {4000, 60000, u"READY"_s}, 2000);
    inProgress(acme, sample.teamProjectIds[acme].at(0), u"production"_s, u"main"_s,
               u"Ship new landing page"_s, {8000, 45000, u"READY"_s}, 5000);
    inProgress(acme, sample.teamProjectIds[acme].at(1), std::nullopt, u"docs/broken-link"_s,
               u"Link to the new API guide"_s, {3000, 30000, u"ERROR"_s}, 20000);
    return sample;
}

void ApiSimulator::seedBulk(const QString& account, const QString& projectId, int count)
{
    syncClock();
    const Project* p = findProject(projectId);
    const QString name = p ? p->name : u"bulk"_s;
    m_deployments.reserve(m_deployments.size() + size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        DeploymentSpec spec;
        spec.account = account;
        spec.projectId = projectId;
        spec.name = name;
        spec.created = m_now - (qint64(i) + 1) * 60000;
        if (i % 10 == 0)
            spec.target = u"production"_s;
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

QStringList ApiSimulator::seedRealForms(const QString& account, const QString& projectId)
{
    syncClock();
    const Project* p = findProject(projectId);
    const QString name = p ? p->name : u"forms"_s;
    const QString org = account.isEmpty() ? m_user.username.value_or(m_user.id) : accountSlug(account);
    const auto git = [&](const QString& message, const QString& ref, GitMeta::Provider provider) {
        GitMeta g;
        g.provider = provider;
        g.sha = randomBase62(40).toLower();
        g.message = message;
        g.ref = ref;
        g.repo = name;
        g.org = org;
        return g;
    };
    using Provider = GitMeta::Provider;
    constexpr qint64 minute = 60 * 1000;
    QStringList uids;
    int step = 0;
    const auto add = [&](const std::function<void(DeploymentSpec&)>& shape) {
        DeploymentSpec spec;
        spec.account = account;
        spec.projectId = projectId;
        spec.created = m_now - (qint64(++step) * 7) * minute;
        spec.git = git(u"Change %1"_s.arg(step), u"feature/form-%1"_s.arg(step), Provider::GitHub);
        shape(spec);
        uids.append(addDeployment(spec));
    };
    // Newest first: what is on its way, then every finished form, the oldest live one last.
    add([](DeploymentSpec& s) {
        s.state = u"DEPLOYING"_s;
        s.readyStateOnly = true;
    });
    add([](DeploymentSpec& s) { s.state = u"ANALYZING"_s; });
    add([&](DeploymentSpec& s) {
        s.target = u"production"_s;
        s.git = git(u"Ship the new pricing page"_s, u"main"_s, Provider::GitHub);
    });
    add([&](DeploymentSpec& s) { s.aliasAssigned = QJsonValue(double(s.created + 45000)); });
    add([](DeploymentSpec& s) { s.aliasAssigned = true; });
    add([](DeploymentSpec& s) {
        s.aliasAssigned = false;
        s.readyStateOnly = true;
    });
    add([](DeploymentSpec& s) {
        s.git.reset();
        s.withoutMeta = true;
    });
    add([&](DeploymentSpec& s) {
        s.git.reset();
        s.creator = Creator{u"system"_s, {}, {}, {}};
    });
    add([&](DeploymentSpec& s) { s.git = git(u"Move CI to GitLab"_s, u"ci/gitlab"_s, Provider::GitLab); });
    add([&](DeploymentSpec& s) {
        s.git = git(u"Try the staging theme"_s, u"staging"_s, Provider::Bitbucket);
        s.target = u"staging"_s;
    });
    add([&](DeploymentSpec& s) {
        s.cliActor = m_user.username.value_or(m_user.id);
        s.gitDirty = true;
    });
    add([](DeploymentSpec& s) {
        s.state = u"ERROR"_s;
        s.failedBeforeUpload = true;
        s.git.reset();
        s.errorCode = u"missing_files"_s;
        s.errorMessage = u"Missing files"_s;
    });
    add([](DeploymentSpec& s) {
        s.state = u"ERROR"_s;
        s.readyStateOnly = true;
    });
    add([](DeploymentSpec& s) { s.state = u"DELETED"_s; });
    add([&](DeploymentSpec& s) {
        s.target = u"production"_s;
        s.git = git(u"First pricing page"_s, u"main"_s, Provider::GitHub);
    });
    return uids;
}

} // namespace quorvane::simulator
