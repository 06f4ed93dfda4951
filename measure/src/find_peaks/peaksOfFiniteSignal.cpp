#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"
#include "kernels/dyn_array_for_write.h"
#include "measure/src/find_peaks/find_peaks_steps.h"

namespace quillet {
namespace {

constexpr int32_t kBlock = 4096;

}  // namespace

// With no infinite sample, yWork is X and there is no +Inf location to unite
// with, so the first three steps come down to one pass: each local maximum
// found the way getPeaksAboveMinPeakHeight finds it is tested against the
// height and, with the same neighbours removePeaksBelowThreshold reads, the
// threshold, and written with its value when it passes.
// - A strict peak at i has the neighbours prev and next;
// - a flat top at i has prev before it and, after it, the second sample of
//   the flat run, which equals it: its rise is +0.
// The rises are the fmin of the two differences, neither of which is NaN
// (a peak rises strictly from prev, and next is not above it).
bool peaksOfFiniteSignal(const CallContext* ctx, const DynArray<double>* X, double minPeakHeight, double threshold,
                         DynArray<double>* peakLocations, DynArray<double>* peakValues) {
    const int32_t n = numel(X);
    checkForLoopBound(ctx, n, QUILLET_SITE("X"));
    const double* y = X->data;
    const double inf = hm::infValue();
    // Maxima are never neighbours and never at an end: at most (n - 1) / 2,
    // and one more slot takes the unconditional write of the last step. Room
    // for an eighth of the samples is made first and grown block by block
    // only when a block could overflow it.
    const int32_t most = n >= 3 ? (n - 1) / 2 : 0;
    const int32_t blockRoom = kBlock / 2 + 2;
    int32_t room = hm::imin(most + 1, n / 8 + blockRoom);
    reserveForWrite(ctx, peakLocations, room, 0, QUILLET_SITE("peakLocations"));
    reserveForWrite(ctx, peakValues, room, 0, QUILLET_SITE("peakValues"));
    const bool flatTopKept = !(threshold > 0.0);
    int32_t count = 0;
    // prev, cur and next are samples i - 1, i and i + 1 (0-based).
    int32_t i = 1;
    double prev = n > 0 ? y[0] : 0.0;
    double cur = n > 1 ? y[1] : 0.0;
    bool infinite = hm::abs(prev) == inf || hm::abs(cur) == inf;
    while (i < n - 1 && !infinite) {
        if (count + blockRoom > room) {
            room = hm::imin(most + 1, 2 * (count + blockRoom));
            reserveForWrite(ctx, peakLocations, room, count, QUILLET_SITE("peakLocations"));
            reserveForWrite(ctx, peakValues, room, count, QUILLET_SITE("peakValues"));
        }
        double* loc = peakLocations->data;
        double* value = peakValues->data;
        const int32_t blockEnd = hm::imin(n - 1, i + kBlock);
        while (i < blockEnd) {
            const double next = y[i + 1];
            infinite |= hm::abs(next) == inf;
            const bool rise = prev < cur;
            if (__builtin_expect(next == cur, 0) && rise) {
                int32_t off = i + 2;
                while (off < n && y[off] == cur) ++off;
                if (off < n && !(y[off] > cur) && cur > minPeakHeight && flatTopKept) {
                    loc[count] = i + 1;
                    value[count++] = cur;
                }
                // The samples of the flat run rise into nothing; go on at the
                // first one off it, whose predecessor equals cur.
                i = off;
                prev = cur;
                if (off < n) {
                    cur = y[off];
                    infinite |= hm::abs(cur) == inf;
                }
                continue;
            }
            const double fromBefore = cur - prev;
            const double fromAfter = cur - next;
            const double smallerRise = fromAfter < fromBefore ? fromAfter : fromBefore;
            // Written every step, kept only when it passes: no branch to mispredict.
            loc[count] = i + 1;
            value[count] = cur;
            count += rise & (next < cur) & (cur > minPeakHeight) & !(threshold > smallerRise);
            prev = cur;
            cur = next;
            ++i;
        }
    }
    peakLocations->size[0] = count;
    peakValues->size[0] = count;
    return !infinite;
}

}  // namespace quillet
