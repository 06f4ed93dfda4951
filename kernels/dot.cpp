#include "kernels/dot.h"

#include "runtime/runtime_checks.h"

// The BLAS's Fortran interface (32-bit integers, arguments by address).
extern "C" double ddot_(const int32_t* n, const double* x, const int32_t* incx, const double* y,
                        const int32_t* incy);

namespace quillet {

double dot(const CallContext* ctx, const double* x, int32_t nx, const double* y, int32_t ny) {
    if (nx != ny) qrt_raiseError(ctx, QUILLET_SITE("dot"), msg::DotInputSizeMismatch, 0, nullptr);
    if (nx <= 0) return 0.0;
    const int32_t unit = 1;
    return ddot_(&nx, x, &unit, y, &unit);
}

}  // namespace quillet
