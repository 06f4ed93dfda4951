// The local functions of ACPR.
#pragma once

#include "kernels/dyn_array.h"
#include "measure/src/computeChannelPower.h"

namespace quillet {

// The channel filter's settings: shape 2 Gaussian (coeff BT), 3 root raised
// cosine (coeff the roll-off), any other value none; W scales the response.
struct ChannelFilter {
    double shape;
    double coeff;
    double W;
};

// Scratch arrays of fchanpower, kept from one channel to the next.
struct ChannelScratch {
    DynArray<double>* response;
    DynArray<double>* density;
};

// The power of the channel of centre fc and width bw, the density weighted
// first by the filter's power response centred on fc. Every call starts from
// the unweighted Pxx; grid is binGrid of f.
double fchanpower(const CallContext* ctx, const DynArray<double>* Pxx, const DynArray<double>* f, const BinGrid& grid,
                  double fc, double bw, const ChannelFilter& filter, const ChannelScratch& scratch);

// Amplitude responses at the frequency offsets x(0 .. n-1), written over x.
// Gaussian: H = exp(-(((x * a) / W)^2)) with a = 0.5887050112577373 / BT.
void gaussFreqResp(double* x, int32_t n, double BT, double W);
// Root raised cosine: 1 in the pass band |x| <= (W * 0.5) * (1 - beta), 0 in
// the stop band |x| >= (beta + 1) * (W * 0.5) (also where both hold), and
// cos(((|x| + |x|) / W - (1 - beta)) * (pi / (beta * 4))) between them.
void rrcFreqResp(double* x, int32_t n, double beta, double W);

}  // namespace quillet
