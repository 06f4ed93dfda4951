// Pre-shoots: the extremes of the samples before each transition, within
// three transition durations of the instant the waveform leaves its state.
#pragma once

#include "kernels/dyn_array.h"
#include "measure/signal/internal/ShootExtremes.h"

namespace quillet {

// durations, polarity, preStateIndex and postStateIndex are the per-
// transition vectors of getTransitions (m elements, positions 1-based).
// The region of transition i ends at preStateIndex(i) and starts at the
// first sample later than leaveTime(i) - 3 * durations(i); from the third
// transition on it does not reach back before postStateIndex(i - 1). The
// reference level is the state level the transition leaves. `preshoots`
// (initialised by the caller) is sized m x 1.
void getPreshoots(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t, double upperLevel,
                  double lowerLevel, double upperStateBound, double lowerStateBound,
                  const DynArray<double>* durations, const DynArray<double>* polarity,
                  const DynArray<double>* preStateIndex, const DynArray<double>* postStateIndex,
                  ShootExtremes* preshoots);

}  // namespace quillet
