#pragma once

// The deployment states the simulated service sends. Kept apart from the client's own table on
// purpose: the service knows states the client does not (it reads them as queued), and a test
// holds the two against each other.

#include <QLatin1StringView>
#include <QStringView>
#include <array>

namespace quorvane::simulator {

struct ServiceState
{
    QLatin1StringView raw;
    // Still on its way, and so cancelable, with a build log that grows.
    bool inProgress;
};

inline constexpr std::array<ServiceState, 10> serviceStates{{
    {QLatin1StringView("QUEUED"), true},
    {QLatin1StringView("INITIALIZING"), true},
    {QLatin1StringView("BUILDING"), true},
    {QLatin1StringView("ANALYZING"), true},
    {QLatin1StringView("DEPLOYING"), true},
    {QLatin1StringView("READY"), false},
    {QLatin1StringView("ERROR"), false},
    {QLatin1StringView("CANCELED"), false},
    {QLatin1StringView("BLOCKED"), false},
    {QLatin1StringView("DELETED"), false},
}};

inline bool isInProgress(QStringView state)
{
    for (const ServiceState& s : serviceStates) {
        if (state == s.raw)
            return s.inProgress;
    }
    return false;
}

} // namespace quorvane::simulator
