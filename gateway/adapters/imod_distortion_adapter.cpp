/*
 * Runs ImodDistortion on a spectrum, with ydata on a private copy that it may overwrite, and
 * returns three 4 x 1 columns and two scalars.
 */
#include "gateway/adapters/adapters.h"
#include "gateway/adapters/import_export.h"
#include "gateway/adapters/spectrum_imports.h"
#include "runtime/runtime_checks.h"
#include "measure/src/ImodDistortion.h"

namespace quillet {

void imodDistortionAdapter(const CallContext* caller, HostArray* const* in, HostArray** out) {
    const CallContext ctx{QUILLET_SITE("ImodDistortion"), caller->root, nullptr};
    qrt_heapStackEnter();
    // The result length is fixed at 4, so plain buffers serve instead of DynArrays. The count here
    // must equal rows times cols in the exportFixed calls below (4 x 1), which have no length to
    // check against.
    double* result1 = reserveResult(&ctx, 4);
    double* result2 = reserveResult(&ctx, 4);
    double* result3 = reserveResult(&ctx, 4);
    DynArray<double>* xdata = nullptr;
    DynArray<double>* ydata = nullptr;
    dynArrayInit(&ctx, &xdata, 1, true);
    dynArrayInit(&ctx, &ydata, 1, true);

    const SpectrumInput spectrum = importSpectrumInput(&ctx, in, xdata, ydata);

    double result4 = 0.0, result5 = 0.0;
    ImodDistortion(&ctx, xdata, ydata, spectrum.rbw, spectrum.kind, result1, result2, result3, &result4, &result5);

    out[0] = exportFixed(result1, 4, 1);
    out[1] = exportFixed(result2, 4, 1);
    out[2] = exportFixed(result3, 4, 1);
    out[3] = exportScalar(result4);
    out[4] = exportScalar(result5);
    dynArrayFree(&ydata);
    dynArrayFree(&xdata);
    qrt_heapStackLeave();
}

}  // namespace quillet
