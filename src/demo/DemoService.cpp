#include "demo/DemoService.h"

#include "simulator/ServiceStates.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace quorvane {

using simulator::ApiSimulator;

namespace {

constexpr qint64 minute = 60 * 1000;
constexpr qint64 hour = 60 * minute;

// The share of deployments sent to production, and of a git project's sent from the command line.
constexpr double productionShare = 0.35;
constexpr double historyProductionShare = 0.4;
constexpr double cliShare = 0.1;

const QStringList& commitMessages()
{
    static const QStringList messages{
        u"Fix checkout total rounding\n\nPrices with three decimals were rounded twice."_s,
        u"Add dark mode toggle"_s,
        u"Bump next from 14.1.0 to 14.2.3"_s,
        u"Speed up product image loading"_s,
        u"Refactor navigation into a shared layout"_s,
        u"Update pricing copy"_s,
        u"Cache API responses at the edge\n\nCuts the product page's p95 latency roughly in half.\nCloses #142."_s,
        u"Fix typo in onboarding guide"_s,
        u"Add RSS feed"_s,
        u"Remove unused dependencies"_s,
        u"Handle empty search results"_s,
        u"Upgrade to Node 20"_s,
        u"WIP: new hero section"_s,
        u"Revert \"Enable experimental streaming\"\n\nThis reverts commit 3f2a9c1."_s,
        u"Show region badges on the status page"_s,
        u"Tighten the Content-Security-Policy"_s,
        u"Merge pull request #87 from feat/rss\n\nAdd RSS feed"_s,
    };
    return messages;
}

const QStringList& branches()
{
    static const QStringList names{
        u"feature/dark-mode"_s, u"fix/checkout-rounding"_s, u"renovate/next-14.x"_s, u"feat/rss"_s,
        u"chore/deps"_s,        u"preview/hero"_s,          u"fix/search-empty"_s,
    };
    return names;
}

} // namespace

DemoService::DemoService(Timing timing, QObject* parent)
    : QObject(parent), m_timing(std::move(timing)),
      m_random(m_timing.seed ? *m_timing.seed : QRandomGenerator::system()->generate())
{
    m_sim.setFollowsWallClock(true);
    // Nobody reads the log of a demo; a short one still helps when debugging it.
    m_sim.setRequestLogLimit(200);
    m_sim.addToken(QString(token), ApiSimulator::TokenKind::Valid);

    m_next.setSingleShot(true);
    connect(&m_next, &QTimer::timeout, this, &DemoService::addNext);

    seedAccount();
    rollRedeployLifecycle();
}

DemoService::~DemoService() = default;

bool DemoService::start(quint16 port)
{
    if (m_started || !m_sim.listen(port))
        return false;
    m_started = true;
    scheduleNext(m_timing.firstDelay);
    return true;
}

QString DemoService::baseURL() const
{
    return m_started ? m_sim.baseUrl().toString() : QString();
}

void DemoService::seedAccount()
{
    m_user = {m_sim.newUserId(), u"Mira Castell"_s, u"mira"_s, u"mira@example.com"_s};
    m_sim.setUser(m_user.uid, m_user.email, m_user.name, m_user.login);
    m_teammates = {
        {m_sim.newUserId(), u"Jonas Berg"_s, u"jberg"_s, u"jonas@example.com"_s},
        {m_sim.newUserId(), u"Priya Natarajan"_s, u"priyan"_s, u"priya@example.com"_s},
        {m_sim.newUserId(), u"Leo Marchetti"_s, u"leom"_s, u"leo@example.com"_s},
    };

    const QString northwind = m_sim.newTeamId();
    const QString orbit = m_sim.newTeamId();
    const QString meridian = m_sim.newTeamId();
    m_sim.addTeam(northwind, u"northwind"_s, u"Northwind Studio"_s);
    m_sim.addTeam(orbit, u"orbit-labs"_s, u"Orbit Labs"_s, {}, u"DEVELOPER"_s);
    // An open-source group the user helps with: a second organisation's pushes, few projects.
    m_sim.addTeam(meridian, u"meridian-oss"_s, u"Meridian OSS"_s, {}, u"MEMBER"_s);
    // A team whose two-factor rule the user has not met: listed in the limited form, unreadable.
    m_sim.addTeam(m_sim.newTeamId(), u"halcyon"_s, u"Halcyon Partners"_s, {u"mfa"_s}, u"MEMBER"_s);

    struct Seed
    {
        QString account;
        QString name;
        std::optional<QString> framework;
        QString org;
    };
    const std::array seeds{
        Seed{{}, u"portfolio"_s, u"nextjs"_s, u"mira"_s},
        Seed{{}, u"recipe-box"_s, u"remix"_s, u"mira"_s},
        Seed{{}, u"scratchpad"_s, std::nullopt, {}},
        Seed{{}, u"sandbox"_s, std::nullopt, {}},
        Seed{northwind, u"storefront"_s, u"nextjs"_s, u"northwind"_s},
        Seed{northwind, u"docs"_s, u"docusaurus-2"_s, u"northwind"_s},
        Seed{northwind, u"checkout-api"_s, std::nullopt, u"northwind"_s},
        Seed{northwind, u"admin"_s, u"vite"_s, u"northwind"_s},
        Seed{orbit, u"landing"_s, u"astro"_s, u"orbit-labs"_s},
        Seed{orbit, u"status"_s, u"sveltekit-1"_s, u"orbit-labs"_s},
        Seed{orbit, u"experiments"_s, std::nullopt, {}},
        Seed{meridian, u"meridian-ui"_s, u"vite"_s, u"meridian-oss"_s},
        Seed{meridian, u"meridian-docs"_s, u"astro"_s, u"meridian-oss"_s},
        Seed{meridian, u"meridian-cli"_s, std::nullopt, {}},
    };
    for (const Seed& seed : seeds) {
        DemoProject project{seed.account, m_sim.newProjectId(), seed.name, seed.org};
        project.idle = seed.name == u"sandbox"_s;
        if (seed.name == u"recipe-box"_s || seed.name == u"docs"_s)
            project.provider = ApiSimulator::GitMeta::Provider::GitLab;
        else if (seed.name == u"status"_s)
            project.provider = ApiSimulator::GitMeta::Provider::Bitbucket;
        m_sim.addProject(project.account, project.id, project.name, seed.framework);
        m_projects.push_back(std::move(project));
    }

    const qint64 now = m_sim.now();
    const QStringList accounts{QString(), northwind, orbit, meridian};
    for (const QString& account : accounts)
        seedHistory(account, now);

    for (const QString& account : accounts) {
        std::vector<size_t> members;
        for (size_t i = 0; i < m_projects.size(); ++i) {
            if (m_projects[i].account == account && !m_projects[i].idle)
                members.push_back(i);
        }
        std::shuffle(members.begin(), members.end(), m_random);
        m_accountProjects.push_back(std::move(members));
    }
    m_projectTurn.assign(m_accountProjects.size(), 0);
    for (size_t team = 1; team < m_accountProjects.size(); ++team)
        m_accountOrder.insert(m_accountOrder.end(), {0, team});
}

// Times and projects are drawn; states and command-line deployments follow the position in the
// account's timeline, so every account's first page shows failures, cancels and both sources.
void DemoService::seedHistory(const QString& account, qint64 now)
{
    std::vector<size_t> members;
    for (size_t i = 0; i < m_projects.size(); ++i) {
        if (m_projects[i].account == account && !m_projects[i].idle)
            members.push_back(i);
    }
    if (members.empty())
        return;

    struct Slot
    {
        size_t project;
        qint64 created;
        bool production;
        bool git;
        QString state;
    };
    std::vector<Slot> slots; // newest first
    QSet<size_t> hasProduction;
    qint64 created = now - between(3 * minute, 40 * minute);
    for (int round = 0; round < 10; ++round) {
        // Each project once per round, so none drops off the first page.
        std::shuffle(members.begin(), members.end(), m_random);
        for (size_t member : members) {
            const int k = int(slots.size());
            // In a team, a push by an author who is no member of it is blocked.
            const QString state = k % 7 == 2                          ? u"ERROR"_s
                                  : k % 11 == 6                       ? u"CANCELED"_s
                                  : !account.isEmpty() && k % 13 == 9 ? u"BLOCKED"_s
                                                                      : u"READY"_s;
            // A project's newest production deployment is its live one, so it must have been ready.
            bool production = m_random.generateDouble() < historyProductionShare;
            if (production && !hasProduction.contains(member) && state != "READY"_L1)
                production = false;
            if (production)
                hasProduction.insert(member);
            slots.push_back(
                {member, created, production, !m_projects[member].org.isEmpty() && k % 9 != 4, state});
            created -= between(10 * minute, 3 * hour);
        }
    }
    // A project that drew no production deployment gets its oldest ready one as the live one.
    for (size_t member : members) {
        if (hasProduction.contains(member))
            continue;
        const auto oldest = std::find_if(slots.rbegin(), slots.rend(), [&](const Slot& s) {
            return s.project == member && s.state == "READY"_L1;
        });
        if (oldest != slots.rend())
            oldest->production = true;
    }

    for (size_t k = 0; k < slots.size(); ++k) {
        const Slot& slot = slots[k];
        ApiSimulator::DeploymentSpec deployment =
            newDeployment(m_projects[slot.project], slot.production, slot.git, slot.created);
        deployment.state = slot.state;
        roughen(deployment, int(k));
        m_sim.addDeployment(deployment);
    }
}

// The service's less tidy forms, spread by position so every account's first page shows most.
void DemoService::roughen(ApiSimulator::DeploymentSpec& d, int k)
{
    const bool production = d.target == u"production"_s;
    d.readyStateOnly = k % 5 == 1;
    if (!production && d.state == "READY"_L1) {
        if (k % 6 == 3)
            d.aliasAssigned = QJsonValue(double(d.created + 42000)); // a preview that got an alias
        else if (k % 8 == 5)
            d.aliasAssigned = true;
        else if (k % 8 == 7)
            d.aliasAssigned = false;
        // A deployment removed by its owner still shows in the service's list for a while.
        if (k % 17 == 12)
            d.state = u"DELETED"_s;
    }
    if (d.state == "ERROR"_L1 && k % 3 == 0) {
        d.failedBeforeUpload = true;
        d.git.reset();
        d.errorCode = u"missing_files"_s;
        d.errorMessage = u"Missing files"_s;
    }
    if (!d.git) {
        if (k % 3 == 0)
            d.withoutMeta = true;
        else if (k % 4 == 1)
            d.creator = ApiSimulator::Creator{u"system"_s, {}, {}, {}}; // a redeploy by an integration
        else
            d.cliActor = d.creator ? d.creator->username : m_user.login;
    } else if (k % 10 == 6) {
        d.cliActor = d.creator ? d.creator->username : m_user.login;
        d.gitDirty = true;
    }
}

ApiSimulator::DeploymentSpec DemoService::newDeployment(const DemoProject& project, bool production, bool git,
                                                        qint64 created)
{
    ApiSimulator::DeploymentSpec deployment;
    deployment.account = project.account;
    deployment.projectId = project.id;
    deployment.created = created;
    if (production)
        deployment.target = u"production"_s;

    // In a team, the teammates push too.
    const bool byTeammate = !project.account.isEmpty() && m_random.generateDouble() < 0.6;
    const Person& who = byTeammate ? pick(m_teammates) : m_user;
    if (byTeammate)
        deployment.creator = ApiSimulator::Creator{who.uid, who.email, who.login, who.login};
    // A team's previews of the storefront go to its staging environment now and then.
    if (!production && project.name == u"storefront"_s && m_random.generateDouble() < 0.3)
        deployment.target = u"staging"_s;
    if (git) {
        ApiSimulator::GitMeta meta;
        meta.provider = project.provider;
        meta.sha = hexSha();
        meta.message = pick(commitMessages());
        meta.ref = production ? u"main"_s : pick(branches());
        meta.repo = project.name;
        meta.org = project.org;
        meta.authorName = who.name;
        meta.authorLogin = who.login;
        deployment.git = std::move(meta);
    }
    return deployment;
}

void DemoService::addNext()
{
    const size_t account = m_accountOrder[m_turn++ % m_accountOrder.size()];
    const std::vector<size_t>& members = m_accountProjects[account];
    const DemoProject& project = m_projects[members[m_projectTurn[account]++ % members.size()]];
    const bool production = m_random.generateDouble() < productionShare;
    const bool git = !project.org.isEmpty() && m_random.generateDouble() >= cliShare;
    ApiSimulator::DeploymentSpec deployment = newDeployment(project, production, git, -1);
    deployment.readyStateOnly = m_random.generateDouble() < 0.25;
    const bool fails = m_random.generateDouble() < m_timing.failureRatio;
    deployment.lifecycle = ApiSimulator::Lifecycle{
        between(m_timing.minQueued, m_timing.maxQueued), between(m_timing.minBuilding, m_timing.maxBuilding),
        fails ? u"ERROR"_s : u"READY"_s, 0, between(m_timing.minInitializing, m_timing.maxInitializing)};
    const QString uid = m_sim.addDeployment(deployment);
    m_generated.push_back({uid, project.id, production});
    dropOldGenerated();
    rollRedeployLifecycle();
    scheduleNext(std::chrono::milliseconds(between(m_timing.minInterval, m_timing.maxInterval)));
    Q_EMIT deploymentCreated(uid);
}

void DemoService::scheduleNext(std::chrono::milliseconds delay)
{
    m_next.start(delay);
}

// Redeploys succeed: a user who asks for one should see it through, not a coin toss.
void DemoService::rollRedeployLifecycle()
{
    m_sim.setRedeployLifecycle(ApiSimulator::Lifecycle{
        between(m_timing.minQueued, m_timing.maxQueued), between(m_timing.minBuilding, m_timing.maxBuilding),
        u"READY"_s, 0, between(m_timing.minInitializing, m_timing.maxInitializing)});
}

void DemoService::dropOldGenerated()
{
    const size_t limit = size_t(std::max(m_timing.maxGenerated, 0));
    if (m_generated.size() <= limit)
        return;

    // Builds still running and each project's live deployment stay, or an older one would go live.
    QSet<QString> keep;
    QSet<QString> liveFound;
    for (auto it = m_generated.rbegin(); it != m_generated.rend(); ++it) {
        const QString state = m_sim.deploymentState(it->uid);
        if (simulator::isInProgress(state)) {
            keep.insert(it->uid);
        } else if (it->production && state == "READY"_L1 && !liveFound.contains(it->projectId)) {
            keep.insert(it->uid);
            liveFound.insert(it->projectId);
        }
    }
    size_t excess = m_generated.size() - limit;
    for (auto it = m_generated.begin(); it != m_generated.end() && excess > 0;) {
        if (keep.contains(it->uid)) {
            ++it;
            continue;
        }
        m_sim.removeDeployment(it->uid);
        it = m_generated.erase(it);
        --excess;
    }
}

qint64 DemoService::between(std::chrono::milliseconds low, std::chrono::milliseconds high)
{
    return between(qint64(low.count()), qint64(high.count()));
}

qint64 DemoService::between(qint64 low, qint64 high)
{
    return high <= low ? low : low + qint64(m_random.bounded(quint64(high - low) + 1));
}

template <class C> const typename C::value_type& DemoService::pick(const C& from)
{
    return from.at(m_random.bounded(quint32(from.size())));
}

QString DemoService::hexSha()
{
    static constexpr char digits[] = "0123456789abcdef";
    QString sha;
    sha.reserve(40);
    for (int i = 0; i < 40; ++i)
        sha.append(QLatin1Char(digits[m_random.bounded(16)]));
    return sha;
}

} // namespace quorvane
