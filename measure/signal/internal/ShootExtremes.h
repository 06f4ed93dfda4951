// ShootExtremes: the per-transition record of pre-shoots and post-shoots.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

// Six columns of m rows (0 x 0 without transitions); element i describes
// the region of transition i. The percentages are of upperLevel -
// lowerLevel, maxPct above the reference level and minPct below it.
struct ShootExtremes {
    DynArray<double>* maxPct;
    DynArray<double>* minPct;
    DynArray<double>* maxValue;
    DynArray<double>* minValue;
    DynArray<double>* maxTime;
    DynArray<double>* minTime;
};

// Field by field, every field registered or none.
void shootExtremesInit(const CallContext* ctx, ShootExtremes* record, bool registerFields);
void shootExtremesFree(ShootExtremes* record);

// Sizes every field to m x 1, or 0 x 0 when m is 0.
void shootExtremesResize(const CallContext* ctx, ShootExtremes* record, int32_t m);

// Element i (0-based) from the region x(first..last) (1-based, inclusive):
// its largest and smallest samples (NaN skipped, the lowest position wins
// ties, an all-NaN region gives NaN at `first`), their instants, and the
// percentages against `reference`: the difference, then / span, then * 100.
// An empty region raises "Vantor:toolbox:vek_min_or_max_varDimZero".
void setRegionExtremes(const CallContext* ctx, ShootExtremes* record, int32_t i, const DynArray<double>* x,
                       const DynArray<double>* t, int32_t first, int32_t last, double reference, double span);

// The set-up of pre-shoots and post-shoots: checks that durations,
// preStateIndex and postStateIndex hold as many elements as polarity (m,
// returned) and sizes `shoots` m x 1.
int32_t startShoots(const CallContext* ctx, const DynArray<double>* durations, const DynArray<double>* polarity,
                    const DynArray<double>* preStateIndex, const DynArray<double>* postStateIndex,
                    ShootExtremes* shoots);

// The state whose band a transition's shoot region starts from: its level
// and band bound for a rising and for a falling transition, and the state
// samples (positions, 1-based) next to the crossing of that bound, which
// lies between the sample at position + offset and the next (offset 0 or -1).
struct ShootState {
    double risingLevel;
    double fallingLevel;
    double risingBound;
    double fallingBound;
    const DynArray<double>* positions;
    int32_t offset;
};

// Per transition (m >= 1 of them, by their polarity): the reference level
// and bound of `state` into `level` and `bound`, and the instant the
// waveform crosses the bound into `crossing`.
void shootReferences(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t,
                     const DynArray<double>* polarity, const ShootState& state, DynArray<double>* level,
                     DynArray<double>* bound, DynArray<double>* crossing);

}  // namespace quillet
