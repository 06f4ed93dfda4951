#include "quillet/call.h"
#include "quillet/measurements.h"

namespace quillet {

Peaks findPeaks(const std::vector<double>& x, const PeakOptions& options) {
    // The entry point takes its options as name-value pairs in a fixed order;
    // the names only have to have their exact lengths, and any order other
    // than exactly "descend" orders by location.
    std::vector<Value> r = call("FindPeaks",
                                {x, "SortStr", options.descend ? "descend" : "ascend ", "Threshold",
                                 options.threshold, "MinPeakHeight", options.minHeight, "MinPeakDistance",
                                 options.minDistance, "NPeaks", options.nPeaks},
                                2);
    return Peaks{std::move(r[0].numbers), std::move(r[1].numbers)};
}

}  // namespace quillet
