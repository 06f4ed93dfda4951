#include "runtime/host_math.h"
#include "runtime/interrupt_poll.h"
#include "runtime/runtime_checks.h"
#include "kernels/dyn_array_for_write.h"
#include "measure/src/find_peaks/find_peaks_steps.h"

namespace quillet {
namespace {

constexpr int32_t kBlock = 4096;

}  // namespace

// The candidates are the positions where yWork > minPeakHeight intersected
// with the local maxima, those being find(diff(s) == -2) + 1 for
// s = sign(diff(yWork)) with each flat step (s == 0) given, from the last to
// the first, +1 if s at the next position (the last one for the last step)
// is >= 0 and -1 otherwise. One pass finds the same positions:
// - s(i-1) = +1 with s(i) = -1 needs a strict rise into sample i: a flat
//   step before i would have taken the direction of s(i);
// - s(i) = -1 is a strict fall after i, or a flat run after i whose first
//   step off it falls or meets a NaN; a flat run to the end takes +1;
// - a NaN step right after i gives diff(s) NaN, no maximum.
// Distinct integers never compare equal in the intersection, so it is
// the positions that pass both tests, ascending.
void getPeaksAboveMinPeakHeight(const CallContext* ctx, const DynArray<double>* yWork, double minPeakHeight,
                                DynArray<double>* locations) {
    const int32_t n = numel(yWork);
    checkForLoopBound(ctx, n, QUILLET_SITE("yWork"));
    // Maxima are never neighbours and never at an end: at most (n - 1) / 2,
    // and one more slot takes the unconditional write of the last step. Room
    // for a quarter of the samples is made first and grown block by block
    // only when a block could overflow it.
    const int32_t most = n >= 3 ? (n - 1) / 2 : 0;
    const int32_t blockRoom = kBlock / 2 + 2;
    // The room is written before it is read: it is not cleared.
    int32_t room = hm::imin(most + 1, n / 4 + blockRoom);
    reserveForWrite(ctx, locations, room, 0, QUILLET_SITE("locations"));
    const double* y = yWork->data;
    int32_t count = 0;
    // prev, cur and next are samples i - 1, i and i + 1 (0-based).
    int32_t i = 1;
    double prev = n > 0 ? y[0] : 0.0;
    double cur = n > 1 ? y[1] : 0.0;
    while (i < n - 1) {
        pollInterruptFlag(ctx);
        if (count + blockRoom > room) {
            room = hm::imin(most + 1, 2 * (count + blockRoom));
            reserveForWrite(ctx, locations, room, count, QUILLET_SITE("locations"));
        }
        double* loc = locations->data;
        const int32_t blockEnd = hm::imin(n - 1, i + kBlock);
        while (i < blockEnd) {
            const double next = y[i + 1];
            const bool rise = prev < cur;
            if (__builtin_expect(next == cur, 0) && rise) {
                int32_t off = i + 2;
                while (off < n && y[off] == cur) ++off;
                if (off < n && !(y[off] > cur) && cur > minPeakHeight) loc[count++] = i + 1;
                // The samples of the flat run rise into nothing; go on at the
                // first one off it, whose predecessor equals cur.
                i = off;
                prev = cur;
                cur = off < n ? y[off] : 0.0;
                continue;
            }
            // Written every step, kept only when it is a peak: no branch to mispredict.
            loc[count] = i + 1;
            count += rise & (next < cur) & (cur > minPeakHeight);
            prev = cur;
            cur = next;
            ++i;
        }
    }
    locations->size[0] = count;
    locations->size[1] = 1;
}

}  // namespace quillet
