/*
 * Pairs each callable name with its input count, result count and adapter. The names are repeated
 * in the same order, because the gateway uses the index resolved among them to pick the record.
 */
#include "gateway/entry_points.h"

#include "gateway/adapters/adapters.h"

namespace quillet {

const EntryPoint entryPointTable[EntryPointCount] = {
    {"FindPeaks", 11, 2, &findPeaksAdapter},
    {"BilevelMetrics", 12, 5, &bilevelMetricsAdapter},
    {"computeChannelPower", 4, 5, &channelPowerAdapter},
    {"OBW", 5, 3, &obwAdapter},
    {"ACPR", 9, 2, &acprAdapter},
    {"HarmonicDistortion", 7, 6, &harmonicDistortionAdapter},
    {"ImodDistortion", 6, 5, &imodDistortionAdapter},
    {"Statistics", 2, 8, &statisticsAdapter},
};

const char* const entryPointNames[EntryPointCount] = {
    "FindPeaks", "BilevelMetrics", "computeChannelPower", "OBW",
    "ACPR", "HarmonicDistortion", "ImodDistortion", "Statistics",
};

}  // namespace quillet
