/*
 * Imports the leading inputs that several spectral adapters have in common, so that a further
 * input of an adapter starts at in[4] after a band or at in[6] after a spectrum.
 */
#include "gateway/adapters/spectrum_imports.h"

#include "gateway/adapters/import_export.h"

namespace quillet {

Band importBand(const CallContext* ctx, HostArray* const* in, DynArray<double>* Pxx, DynArray<double>* f) {
    importColumn(ctx, in[0], "Pxx", Pxx);
    importColumn(ctx, in[1], "f", f);
    const double f1 = importScalar(ctx, in[2], "f1");
    const double f2 = importScalar(ctx, in[3], "f2");
    return {f1, f2};
}

SpectrumInput importSpectrumInput(const CallContext* ctx, HostArray* const* in, DynArray<double>* xdata,
                                  DynArray<double>* ydata) {
    HostArray* privateY = qrt_protectArray(in[1]);
    SpectrumInput input{};
    importColumn(ctx, in[0], "xdata", xdata);
    // importColumn drops only its own alias of the copy (count 1 to 2 and back to 1), so ydata
    // stays valid after the return.
    importColumn(ctx, privateY, "ydata", ydata);
    input.rbw = importScalar(ctx, in[2], "rbw");
    input.kind.isPowerSpec = importLogical(ctx, in[3], "isPowerSpec");
    input.kind.isDecibelUnit = importLogical(ctx, in[4], "isDecibelUnit");
    input.kind.isTwoSided = importLogical(ctx, in[5], "isTwoSided");
    return input;
}

}  // namespace quillet
