#pragma once

#include "kernels/dyn_array.h"
#include "measure/src/result_forms.h"

namespace quillet {

// Power of a power spectral density between f1 and f2, the indices of the
// two edge bins and the parts of those bins outside the band: results 1 to 5
// (chanPower, idx1, idx2, lowExcess, highExcess), the indices 0x0 when the
// band cannot be measured.
void computeChannelPower(const CallContext* ctx, const DynArray<double>* Pxx, const DynArray<double>* f,
                         double f1, double f2, SizedResult results[5]);

// The band-power routine, in the pieces that OBW and ACPR share with the
// entry point, so that all three get the same bits.

// w: the mean of the successive differences of f, summed left to right; NaN
// (0/0) for fewer than two frequencies. `ascending`: no difference is below
// zero, so the edge searches may bisect (read only when w is not NaN).
struct BinGrid {
    double w;
    bool ascending;
};
BinGrid binGrid(const CallContext* ctx, const DynArray<double>* f);

// The edge bins of [f1, f2] on bins of width w centred on f. `measurable`
// false: the band is not measurable and the other fields are not set.
// Otherwise idx1 (the last bin whose lower edge is at or below f1) and idx2
// (the first bin whose upper edge is at or above f2) are 1-based and have
// passed the index check against `densityCount`, idx1 first.
struct BandEdges {
    bool measurable;
    double w;
    double h;
    int32_t idx1;
    int32_t idx2;
};
BandEdges bandEdges(const CallContext* ctx, const DynArray<double>* f, const BinGrid& grid, double f1, double f2,
                    int32_t densityCount);

struct BandPower {
    double chanPower;
    double lowExcess;
    double highExcess;
    // Set where running sums are stored: every density of the band is at
    // least 0, so the running sums never decrease.
    bool sumsNeverDecrease;
};

// The power of a measurable band. The density of bin i (1-based) is
// density[i - base]; bins min(idx1, idx2) .. max(idx1, idx2) are read.
// With `runningSums` (room for idx2 - idx1 + 1 values when idx1 <= idx2)
// the running sums of the band's densities are stored as they are formed.
BandPower integrateBand(const BandEdges& edges, const double* density, int32_t base, const double* f,
                        double f1, double f2, double* runningSums);

// All of the above on Pxx itself; chanPower, lowExcess and highExcess NaN
// when the band cannot be measured (then edges.measurable is false). A
// given `runningSums` is resized to the band's bin count n (0 when idx1 >
// idx2, or when the band cannot be measured) and receives R(1) .. R(n).
BandPower channelPower(const CallContext* ctx, const DynArray<double>* Pxx, const DynArray<double>* f, double f1,
                       double f2, BandEdges* edges, DynArray<double>* runningSums = nullptr);

}  // namespace quillet
