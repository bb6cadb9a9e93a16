// The account the popup benchmarks sign in to: twenty deployments of one project, a few minutes
// apart, the newest building when asked, served on 127.0.0.1. Prints its address on the first line
// of its output and serves until killed.
//
//   bench_account [--building]
//
// It accepts the token "quorvane-bench-token".
#include "simulator/ApiSimulator.h"

#include <QCoreApplication>
#include <cstdio>

using namespace Qt::StringLiterals;
using quorvane::simulator::ApiSimulator;

namespace {

int serve(bool building)
{
    ApiSimulator sim;
    sim.setFollowsWallClock(true);
    sim.addToken(u"quorvane-bench-token"_s, ApiSimulator::TokenKind::Valid);
    const QString project = sim.newProjectId();
    sim.addProject({}, project, u"storefront"_s, u"nextjs"_s);
    const qint64 now = sim.now();
    for (int i = 0; i < 20; ++i) {
        ApiSimulator::DeploymentSpec spec;
        spec.projectId = project;
        spec.created = now - qint64(i + 1) * 7 * 60'000;
        spec.state = building && i == 0 ? u"BUILDING"_s : u"READY"_s;
        if (i % 5 == 0) {
            spec.target = u"production"_s;
        }
        ApiSimulator::GitMeta git;
        git.sha = sim.randomBase62(40);
        git.message = u"Change number %1"_s.arg(20 - i);
        git.ref = i % 3 == 0 ? u"main"_s : u"feature/change-%1"_s.arg(20 - i);
        git.repo = u"storefront"_s;
        git.org = u"acme"_s;
        spec.git = git;
        sim.addDeployment(spec);
    }
    // A long run must not keep every request it has seen.
    sim.setRequestLogLimit(0);
    if (!sim.listen()) {
        std::fprintf(stderr, "the simulator could not listen\n");
        return 1;
    }
    std::printf("%s\n", qPrintable(sim.baseUrl().toString()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return serve(QCoreApplication::arguments().contains(u"--building"_s));
}
