// Post-shoots: the extremes of the samples after each transition, within
// three transition durations of the instant the waveform enters its new
// state.
#pragma once

#include "kernels/dyn_array.h"
#include "measure/signal/internal/ShootExtremes.h"

namespace quillet {

// Inputs as for getPreshoots. The region of transition i starts at
// postStateIndex(i) and ends before the first sample later than
// enterTime(i) + 3 * durations(i); a transition with a successor stops
// before the successor's last state sample (its region always holds
// postStateIndex(i)); the last one runs to the end of x when no instant
// lies beyond its window. The reference level is the state level the
// transition reaches. `postshoots` (initialised by the caller) is sized
// m x 1. Returns postWindowComplete: some instant lies beyond the last
// transition's window (true without transitions).
bool getPostshoots(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t, double upperLevel,
                   double lowerLevel, double upperStateBound, double lowerStateBound,
                   const DynArray<double>* durations, const DynArray<double>* polarity,
                   const DynArray<double>* preStateIndex, const DynArray<double>* postStateIndex,
                   ShootExtremes* postshoots);

}  // namespace quillet
