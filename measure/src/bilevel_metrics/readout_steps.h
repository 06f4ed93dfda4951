// The aberration, settling and cycle steps of BilevelMetrics and their
// readouts. Transition numbers and positions are 1-based, held as doubles.
#pragma once

#include "kernels/dyn_array.h"
#include "measure/signal/internal/ShootExtremes.h"
#include "measure/signal/internal/getTransitions.h"
#include "measure/src/bilevel_metrics/bilevel_steps.h"

namespace quillet {

// The per-transition results of the aberration and settling measurements.
struct AberrationResults {
    ShootExtremes preshoots;
    ShootExtremes postshoots;
    DynArray<double>* settlingTimes;
    DynArray<double>* settlingValues;
    DynArray<double>* settlingInstants;
};

// Field by field, every field registered or none.
void aberrationResultsInit(const CallContext* ctx, AberrationResults* results, bool registerFields);
void aberrationResultsFree(AberrationResults* results);

// Pre-shoots, post-shoots and settling of every transition; returns
// lastTransitionComplete, postWindowComplete and settleWindowComplete.
bool measureAberrations(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t,
                        const DerivedLevels& levels, double pctTol, double settlingSeekDuration,
                        const Transitions& transitions, AberrationResults* results);

// values(k) of the trimmed per-transition vectors for the transitions k of
// the wanted direction (polarity strictly > 0 or < 0) whose instants(k)
// lies within xLim, both ends included (NaN never does); 1-D, in order.
void selectReadoutValues(const CallContext* ctx, const DynArray<double>* values, const DynArray<double>* instants,
                         const DynArray<double>* polarity, bool wantRising, const double xLim[2],
                         bool lastTransitionComplete, DynArray<double>* selection);

// Output 3 (bilevel_row::Aberrations): the mean rising pre-shoot, overshoot,
// undershoot and settling time, then the falling ones, each over the
// measured points within xLim.
void getAberrationReadouts(const CallContext* ctx, const AberrationResults& results,
                           const DynArray<double>* polarity, const double xLim[2], bool lastTransitionComplete,
                           double readouts[bilevel_row::AberrationsSize]);

// Records 11 to 15: the pre-shoot minima and maxima, the post-shoot minima
// and maxima and the settling points as (instant, value) columns, trimmed.
void getAberrations(const CallContext* ctx, const AberrationResults& results, bool lastTransitionComplete,
                    DynArray<MeasureLine>* lines);

// [count, mean width, mean duty cycle in percent] of the pulses that start
// at tl(s), tl(s + 2), ...; [0, NaN, NaN] unless found and N > s + 1.
void cycleMetrics(const CallContext* ctx, int32_t s, bool found, const DynArray<double>* tl, double metrics[3]);

// Output 4 (bilevel_row::Cycles): mean period, frequency, then the count,
// mean width and mean duty cycle of the positive and of the negative pulses,
// from the middle crossings of the trimmed window list.
void getReadoutCycles(const CallContext* ctx, const DynArray<double>* windowList, const DynArray<double>* polarity,
                      const DynArray<double>* midCrossTimes, bool lastTransitionComplete,
                      double readouts[bilevel_row::CyclesSize]);

}  // namespace quillet
