#pragma once

#include "simulator/ApiSimulator.h"

#include <QLatin1StringView>
#include <QObject>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <deque>
#include <optional>
#include <vector>

namespace quorvane {

// The pace of the demo. The defaults suit a person watching; tests shrink them to milliseconds.
struct DemoTiming
{
    std::chrono::milliseconds firstDelay{5'000}; // from start() to the first new deployment
    // Between two new deployments, drawn evenly from the range; the same for the two below.
    std::chrono::milliseconds minInterval{40'000};
    std::chrono::milliseconds maxInterval{80'000};
    std::chrono::milliseconds minQueued{2'000};
    std::chrono::milliseconds maxQueued{6'000};
    std::chrono::milliseconds minInitializing{1'000}; // INITIALIZING, between the queue and the build
    std::chrono::milliseconds maxInitializing{3'000};
    std::chrono::milliseconds minBuilding{20'000};
    std::chrono::milliseconds maxBuilding{45'000};
    double failureRatio = 0.25;  // share of new deployments that end in ERROR
    std::optional<quint32> seed; // none: a different scenario every run
    // New deployments kept; beyond that the oldest finished ones are dropped (never a live one).
    int maxGenerated = 300;
};

// A lively account served by the local API simulator on the real clock, for the demo mode: a user,
// three teams, projects with days of history (and one never deployed), and every minute or so a
// new deployment in one of the
// projects that queues, builds and ends ready or failed. Redeploys asked for through the API build
// the same way. The account shows the service's untidy forms as a real one does: items with
// readyState only, aliasAssigned as a time, true, false or null (older live ones keep theirs),
// GitLab and Bitbucket meta, command-line meta, no meta, system creators, a staging target,
// failures before upload, blocked and deleted items, addresses with the scope suffix, and a fourth
// team in the limited form (two-factor authentication enforced) that nothing can be read for. Runs on the
// thread that owns it, from its event loop.
class DemoService : public QObject
{
    Q_OBJECT

public:
    using Timing = DemoTiming;

    // The only token the demo accepts, with full access. It opens nothing but this local server,
    // so it is no secret: a user who signed out pastes it to sign back in.
    static constexpr QLatin1StringView token{"quorvane-demo-token"};

    explicit DemoService(Timing timing = {}, QObject* parent = nullptr);
    ~DemoService() override;
    DemoService(const DemoService&) = delete;
    DemoService& operator=(const DemoService&) = delete;

    // Fills the account and listens on 127.0.0.1 (port 0: any free port); false when it cannot
    // listen or was started already.
    bool start(quint16 port = 0);
    // "http://127.0.0.1:PORT", no trailing slash; empty before start().
    [[nodiscard]] QString baseURL() const;

    [[nodiscard]] simulator::ApiSimulator& simulator() { return m_sim; }

Q_SIGNALS:
    // A new deployment was added by the scenario (not a redeploy).
    void deploymentCreated(const QString& uid);

private:
    struct DemoProject
    {
        QString account; // team id, empty for the personal account
        QString id;
        QString name;
        QString org; // empty: deployed from the command line, without git meta
        simulator::ApiSimulator::GitMeta::Provider provider =
            simulator::ApiSimulator::GitMeta::Provider::GitHub;
        // Never deployed: its list is empty.
        bool idle = false;
    };
    struct Person
    {
        QString uid;
        QString name;
        QString login;
        QString email;
    };
    struct Generated
    {
        QString uid;
        QString projectId;
        bool production = false;
    };

    void seedAccount();
    void seedHistory(const QString& account, qint64 now);
    void roughen(simulator::ApiSimulator::DeploymentSpec& deployment, int position);
    void addNext();
    void scheduleNext(std::chrono::milliseconds delay);
    void rollRedeployLifecycle();
    void dropOldGenerated();
    // Target, author and git meta of a deployment; state and lifecycle are the caller's.
    simulator::ApiSimulator::DeploymentSpec newDeployment(const DemoProject& project, bool production,
                                                          bool git, qint64 created);

    [[nodiscard]] qint64 between(std::chrono::milliseconds low, std::chrono::milliseconds high);
    [[nodiscard]] qint64 between(qint64 low, qint64 high);
    template <class C> [[nodiscard]] const typename C::value_type& pick(const C& from);
    [[nodiscard]] QString hexSha();

    simulator::ApiSimulator m_sim;
    Timing m_timing;
    QRandomGenerator m_random;
    QTimer m_next;
    bool m_started = false;
    std::vector<DemoProject> m_projects;
    // New deployments alternate between the personal account, which a fresh sign-in shows, and
    // each team in turn; within an account they visit its projects in a shuffled order.
    std::vector<std::vector<size_t>> m_accountProjects; // project indexes: personal, then each team
    std::vector<size_t> m_accountOrder;                 // indexes into m_accountProjects
    std::vector<size_t> m_projectTurn;                  // per account
    size_t m_turn = 0;
    std::vector<Person> m_teammates;
    Person m_user;
    std::deque<Generated> m_generated; // oldest first
};

} // namespace quorvane
