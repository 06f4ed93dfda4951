/*
 * Lists the 1-based numbers of the transitions whose middle crossing lies within the x limits, and
 * tells how many entries count when the last transition is incomplete. Crossings at 1, 4 and 9
 * with limits 2 and 9 give {2, 3}.
 */
#include "measure/src/bilevel_metrics/bilevel_steps.h"

#include "runtime/runtime_checks.h"

namespace quillet {

void windowTransitions(const CallContext* ctx, const DynArray<double>* midCrossTimes, const double xLim[2],
                       DynArray<double>* list) {
    const int32_t m = numel(midCrossTimes);
    checkForLoopBound(ctx, m, QUILLET_SITE("midCrossTimes"));
    int32_t count = 0;
    for (int32_t i = 0; i < m; ++i) {
        const double instant = midCrossTimes->data[i];
        if (instant >= xLim[0] && xLim[1] >= instant) ++count;
    }
    // Counting first lets the list be sized once.
    resizeColumn(ctx, list, count, QUILLET_SITE("windowTransitions"));
    int32_t next = 0;
    for (int32_t i = 0; i < m && next < count; ++i) {
        const double instant = midCrossTimes->data[i];
        if (instant >= xLim[0] && xLim[1] >= instant) list->data[next++] = static_cast<double>(i + 1);
    }
}

int32_t trimmedLength(int32_t n, bool lastTransitionComplete) {
    if (lastTransitionComplete) return n;
    // Lengths 0 and 1 both give 0, and 3 gives 2.
    return n >= 2 ? n - 1 : 0;
}

}  // namespace quillet
