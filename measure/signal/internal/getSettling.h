// Settling: the instant each transition last enters the tolerance band
// around its final state level before its search window closes.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

// polarity, midCrossTimes, preStateIndex and postStateIndex are the per-
// transition vectors of getTransitions (m elements, positions 1-based). The
// window of transition i ends at settlingSeekDuration + midCrossTimes(i);
// the samples from preStateIndex(i) to the first one later than that are
// searched for the last one outside the band |x - finalLevel| <= tol, tol =
// ((upperLevel - lowerLevel) * pctTol) / 100, and the band edge is
// interpolated after it. A window that the record's end or the next
// transition cuts, one that closes before the transition reaches its final
// state, or a waveform still outside at the window's end gives NaN.
// settlingTimes, settlingValues and settlingInstants are sized m x 1 (0 x 0
// without transitions). Returns settleWindowComplete: some instant lies
// beyond the last transition's window (true without transitions). A range
// with no sample outside the band (a tolerance of 50 % or more) raises the
// index error.
bool getSettling(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t, double upperLevel,
                 double lowerLevel, double pctTol, double settlingSeekDuration, const DynArray<double>* polarity,
                 const DynArray<double>* midCrossTimes, const DynArray<double>* preStateIndex,
                 const DynArray<double>* postStateIndex, DynArray<double>* settlingTimes,
                 DynArray<double>* settlingValues, DynArray<double>* settlingInstants);

}  // namespace quillet
