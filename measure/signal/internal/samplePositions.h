// Sample positions held as doubles, and the searches over sample instants
// that the aberration and settling measurements share. Positions are 1-based.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

// A position held as a double, as an index into an array of `count`
// elements: a fraction or NaN fails the integer check, anything outside
// 1..count the index check.
int32_t checkPosition(const CallContext* ctx, double position, int32_t count, const SiteRecord* site);

// The lowest j in from..to with t(j) > bound, or 0 when there is none. The
// comparison is strict and false for NaN; from > to is an empty range. The
// caller bounds `to` by the length of t.
int32_t firstInstantAfter(const DynArray<double>* t, int32_t from, int32_t to, double bound);

// For every position p of `positions`, the instant the waveform crosses
// bound(i) between the samples at p + offset and p + offset + 1 (offset 0 or
// -1), by linterp of those instants and values, into `instants` (a 1-D array
// of the length of `positions`). Each position read is checked against the
// lengths of x and t.
void boundCrossingInstants(const CallContext* ctx, const DynArray<double>* x, const DynArray<double>* t,
                           const DynArray<double>* positions, int32_t offset, const DynArray<double>* bound,
                           DynArray<double>* instants);

}  // namespace quillet
