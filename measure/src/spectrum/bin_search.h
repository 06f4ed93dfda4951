// The first bin (in bin order) whose frequency lies strictly within half a
// bin of a target, asked for target after target over the same bins: the
// harmonic search of HarmonicDistortion. The answer is that of the plain
// scan, i = 1 ... N, |f(i) - target| < halfBin (NaN never within), at a
// cost of log N a target when the frequencies ascend and are finite, and of
// nothing when the target lies beyond the bins at either end.
#pragma once

#include <cstdint>

namespace quillet {

struct BinSearch {
    const double* freq;
    int32_t N;
    bool ascending;  // finite, each at or above the one before
    double lowest;   // the extremes of the frequencies that are not NaN
    double highest;  // (NaN when all are)
};

// Reads f (N frequencies) once; f must not change while the search is used.
BinSearch binSearchOf(const double* freq, int32_t N);

// The 1-based bin, or 0 when none is within.
int32_t firstBinWithin(const BinSearch& bins, double target, double halfBin);

}  // namespace quillet
