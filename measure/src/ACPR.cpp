#include "measure/src/ACPR.h"

#include "kernels/elementwise.h"
#include "measure/src/acpr/acpr_steps.h"
#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// nOffsets as a row count: non-negative first, then whole and within 32 bits.
int32_t offsetCount(const CallContext* ctx, double nOffsets) {
    checkNonNegative(ctx, nOffsets, QUILLET_SITE("nOffsets"));
    checkInteger(ctx, nOffsets, QUILLET_SITE("nOffsets"));
    if (nOffsets > 2147483647.0) qrt_failInteger(ctx, nOffsets, QUILLET_SITE("nOffsets"));
    return static_cast<int32_t>(nOffsets);
}

double decibels(const CallContext* ctx, double ratio) {
    const CallContext logCtx = childContext(ctx, QUILLET_SITE("log10"));
    return log10Checked(&logCtx, ratio) * 10.0;
}

}  // namespace

void ACPR(const CallContext* ctx, const DynArray<double>* Pxx, const DynArray<double>* f,
          const DynArray<double>* offsets, const AcprSettings& settings, double* mainPower,
          DynArray<double>* ratios) {
    qrt_heapStackEnter();
    const int32_t rows = offsetCount(ctx, settings.nOffsets);
    // nOffsets x 2 zeros (0 x 2 for none); the growth forms the element
    // count with sizeMul, so a count beyond 32-bit sizes fails the size check.
    resizeMatrix(ctx, ratios, rows, 2, QUILLET_SITE("acprDb"));
    ChannelScratch scratch{nullptr, nullptr};
    dynArrayInit(ctx, &scratch.response, 1, true);
    dynArrayInit(ctx, &scratch.density, 1, true);

    const ChannelFilter filter{settings.filtShape, settings.filtCoeff, settings.chanWidth};
    const CallContext powerCtx = childContext(ctx, QUILLET_SITE("fchanpower"));
    // The bin width of f, the same for every channel.
    const BinGrid grid = binGrid(&powerCtx, f);
    const double P0 = fchanpower(&powerCtx, Pxx, f, grid, settings.chanCtr, settings.chanWidth, filter, scratch);
    const int32_t offsetsCount = numel(offsets);
    for (int32_t k = 1; k <= rows; ++k) {
        const double offset = offsets->data[checkIndex(ctx, k, 1, offsetsCount, QUILLET_SITE("offsets")) - 1];
        const double PL = fchanpower(&powerCtx, Pxx, f, grid, settings.chanCtr - offset, settings.adjWidth, filter,
                                     scratch);
        ratios->data[k - 1] = decibels(ctx, PL / P0);
        const double PU = fchanpower(&powerCtx, Pxx, f, grid, settings.chanCtr + offset, settings.adjWidth, filter,
                                     scratch);
        ratios->data[rows + k - 1] = decibels(ctx, PU / P0);
    }
    *mainPower = decibels(ctx, P0);

    dynArrayFree(&scratch.density);
    dynArrayFree(&scratch.response);
    qrt_heapStackLeave();
}

}  // namespace quillet
