#pragma once

#include "model/Deployment.h"
#include "model/Scope.h"

#include <QList>

namespace quorvane {

// One scope's list as the merge reads it: newest first, and whether the service has older items.
struct ScopeList
{
    Scope scope;
    const QList<Deployment>* deployments = nullptr;
    bool hasOlderPages = false;
};

struct ScopedDeployment
{
    Deployment deployment;
    Scope scope;
};

struct MergedLists
{
    // Newest first, down to the frontier: no item is shown below one that a scope's unloaded
    // pages could still come before, so paging on adds to the end and never into the middle.
    QList<ScopedDeployment> rows;
    // The scopes whose next older page moves the frontier: what "Load more" asks for.
    QList<Scope> frontier;
    // Items loaded but held back below the frontier.
    int heldBack = 0;
};

// Merges the lists of several scopes into one, newest first (equal times by uid, so the order is
// the same on every tick), each item once.
[[nodiscard]] MergedLists mergeScopes(const QList<ScopeList>& lists);

} // namespace quorvane
