#pragma once

#include <QString>
#include <optional>

namespace quorvane {

// Whose projects and deployments a request reads or changes.
struct Scope
{
    // None is the personal account, or for a token limited to a team, that team.
    std::optional<QString> teamId;

    bool operator==(const Scope&) const = default;
};

} // namespace quorvane
