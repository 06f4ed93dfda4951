/*
 * Unpacks the eleven host inputs of the peak search into one borrowed column, text buffers and
 * four scalars, runs FindPeaks, and hands the two columns it fills to the host as results.
 */
#include "gateway/adapters/adapters.h"
#include "gateway/adapters/import_export.h"
#include "runtime/runtime_checks.h"
#include "measure/src/FindPeaks.h"

namespace quillet {

void findPeaksAdapter(const CallContext* caller, HostArray* const* in, HostArray** out) {
    const CallContext ctx{QUILLET_SITE("FindPeaks"), caller->root, nullptr};
    qrt_heapStackEnter();
    DynArray<double>* X = nullptr;
    DynArray<double>* peakValues = nullptr;
    DynArray<double>* peakLocations = nullptr;
    dynArrayInit(&ctx, &X, 1, true);
    dynArrayInit(&ctx, &peakValues, 1, true);
    dynArrayInit(&ctx, &peakLocations, 1, true);

    // Each buffer is exactly as long as the text it receives, with no room for a terminator, so
    // none of them may be used as a C string. importChars takes a 1 x count text only: in[3] must
    // hold 9 characters, and a text of 8 is refused.
    char name7[7], sortOrder[7], name9[9], name13[13], name15[15], name6[6];
    importColumn(&ctx, in[0], "X", X);
    importChars(&ctx, in[1], "varargin_1", name7, 7);
    importChars(&ctx, in[2], "varargin_2", sortOrder, 7);
    importChars(&ctx, in[3], "varargin_3", name9, 9);
    const double threshold = importScalar(&ctx, in[4], "varargin_4");
    importChars(&ctx, in[5], "varargin_5", name13, 13);
    const double minPeakHeight = importScalar(&ctx, in[6], "varargin_6");
    importChars(&ctx, in[7], "varargin_7", name15, 15);
    const double minPeakDistance = importScalar(&ctx, in[8], "varargin_8");
    importChars(&ctx, in[9], "varargin_9", name6, 6);
    const double nPeaks = importScalar(&ctx, in[10], "varargin_10");

    // Of the texts only sortOrder is passed on.
    FindPeaks(&ctx, X, sortOrder, threshold, minPeakHeight, minPeakDistance, nPeaks, peakValues, peakLocations);

    out[0] = exportColumn(&ctx, peakValues);
    out[1] = exportColumn(&ctx, peakLocations);
    dynArrayFree(&peakLocations);
    dynArrayFree(&peakValues);
    dynArrayFree(&X);
    qrt_heapStackLeave();
}

}  // namespace quillet
