/*
 * Builds the merged list in passes over the input. It finds the cut time, collects the rows at or
 * after it, sorts them, then names the scopes that set the cut. A list affects the cut only when
 * it has older pages and at least one item, so when no list does, nothing is held back.
 */
#include "store/ScopeMerge.h"

#include <QSet>
#include <algorithm>
#include <limits>
#include <optional>

namespace quorvane {

MergedLists mergeScopes(const QList<ScopeList>& lists)
{
    // The frontier is the newest of the oldest items of the scopes that have more: anything older
    // could come after items of that scope not loaded yet.
    std::optional<qint64> cut;
    // With A loaded down to 100 and B down to 300, both with older pages, the cut is 300: A's
    // items before 300 are held back, and B alone becomes the frontier.
    for (const ScopeList& list : lists) {
        if (list.hasOlderPages && list.deployments && !list.deployments->isEmpty())
            cut = std::max(cut.value_or(std::numeric_limits<qint64>::min()), list.deployments->last().created);
    }

    MergedLists merged;
    qsizetype total = 0;
    for (const ScopeList& list : lists)
        total += list.deployments ? list.deployments->size() : 0;
    merged.rows.reserve(total);
    QSet<QString> seen;
    seen.reserve(total);
    for (const ScopeList& list : lists) {
        if (!list.deployments)
            continue;
        for (const Deployment& d : *list.deployments) {
            if (cut && d.created < *cut) {
                ++merged.heldBack;
                continue;
            }
            // When two lists hold the same uid, the row takes the scope of the earlier list.
            if (!seen.contains(d.uid)) {
                seen.insert(d.uid);
                merged.rows.append({d, list.scope});
            }
        }
    }
    std::sort(merged.rows.begin(), merged.rows.end(), [](const ScopedDeployment& a, const ScopedDeployment& b) {
        return a.deployment.created != b.deployment.created ? a.deployment.created > b.deployment.created
                                                            : a.deployment.uid > b.deployment.uid;
    });
    for (const ScopeList& list : lists) {
        if (cut && list.hasOlderPages && list.deployments && !list.deployments->isEmpty() &&
            list.deployments->last().created == *cut)
            merged.frontier.append(list.scope);
    }
    return merged;
}

} // namespace quorvane
