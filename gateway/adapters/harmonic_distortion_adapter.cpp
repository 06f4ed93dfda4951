/*
 * Runs the harmonic distortion measurement: six shared spectrum inputs and the harmonic count go
 * in, and three columns and three scalars come out. importSpectrumInput leaves xdata on the host's
 * buffer but puts ydata on a private copy. The result columns lose their buffers to host arrays on
 * export.
 */
#include "gateway/adapters/adapters.h"
#include "gateway/adapters/import_export.h"
#include "gateway/adapters/spectrum_imports.h"
#include "runtime/runtime_checks.h"
#include "measure/src/HarmonicDistortion.h"

namespace quillet {

void harmonicDistortionAdapter(const CallContext* caller, HostArray* const* in, HostArray** out) {
    const CallContext ctx{QUILLET_SITE("HarmonicDistortion"), caller->root, nullptr};
    qrt_heapStackEnter();
    DynArray<double>* xdata = nullptr;
    DynArray<double>* ydata = nullptr;
    DynArray<double>* result1 = nullptr;
    DynArray<double>* result2 = nullptr;
    DynArray<double>* result3 = nullptr;
    dynArrayInit(&ctx, &xdata, 1, true);
    dynArrayInit(&ctx, &ydata, 1, true);
    dynArrayInit(&ctx, &result1, 1, true);
    dynArrayInit(&ctx, &result2, 1, true);
    dynArrayInit(&ctx, &result3, 1, true);

    const SpectrumInput spectrum = importSpectrumInput(&ctx, in, xdata, ydata);
    // importSpectrumInput has read in[0] to in[5], so the harmonic count is the seventh input.
    const double numHarmonics = importScalar(&ctx, in[6], "numHarmonics");

    HarmonicScalars scalars{};
    HarmonicDistortion(&ctx, xdata, ydata, spectrum.rbw, spectrum.kind, numHarmonics, result1, result2, result3, &scalars);

    out[0] = exportColumn(&ctx, result1);
    out[1] = exportColumn(&ctx, result2);
    out[2] = exportColumn(&ctx, result3);
    out[3] = exportScalar(scalars.totHarmPow);
    out[4] = exportScalar(scalars.noisePow);
    out[5] = exportScalar(scalars.maxSpurPow);
    // exportColumn has cleared ownsData on the result columns, so these frees leave the buffers to
    // the host arrays; they must stay behind the exports.
    dynArrayFree(&result3);
    dynArrayFree(&result2);
    dynArrayFree(&result1);
    dynArrayFree(&ydata);
    dynArrayFree(&xdata);
    qrt_heapStackLeave();
}

}  // namespace quillet
