#include "measure/src/acpr/acpr_steps.h"

#include "runtime/host_math.h"

namespace quillet {

void gaussFreqResp(double* x, int32_t n, double BT, double W) {
    // The double nearest to sqrt(ln 2 / 2): the power response falls to one
    // half where |x| = BT * W.
    const double a = 0.5887050112577373 / BT;
    for (int32_t i = 0; i < n; ++i) {
        const double q = (x[i] * a) / W;
        x[i] = hm::exp(-(q * q));
    }
}

void rrcFreqResp(double* x, int32_t n, double beta, double W) {
    const double pi = 3.141592653589793;
    const double passEdge = (W * 0.5) * (1.0 - beta);
    const double stopEdge = (beta + 1.0) * (W * 0.5);
    for (int32_t i = 0; i < n; ++i) {
        const double ax = hm::abs(x[i]);
        if (ax >= stopEdge)
            x[i] = 0.0;
        else if (ax <= passEdge)
            x[i] = 1.0;
        else
            x[i] = hm::cos(((ax + ax) / W - (1.0 - beta)) * (pi / (beta * 4.0)));
    }
}

}  // namespace quillet
