// Where the width lines of peaks end, in O(n + k log n): a short walk from
// each peak, and for the lines it does not end one scan of each side with a
// stack of rising samples, searched by bisection.
#include <algorithm>
#include <cmath>
#include <memory>

#include "quillet/call.h"
#include "quillet/peak_properties_internal.h"

namespace quillet {
namespace {

// Samples a walk takes before its peak is left to the scan.
constexpr std::int64_t WalkSteps = 64;

// NaN ends a line as a sample below it does.
double stopLevel(double v) { return std::isnan(v) ? -INFINITY : v; }

// The end of the line at `height` from the peak on top of the stack (which
// stands above the line): the nearest sample at or below it on the near side
// (NaN too; the caller keeps the end within the base). The samples not yet
// passed by a lower or equal one rise from the bottom of the stack to its
// top; the end is the highest of them at or below the line, -1 for none.
std::int64_t endOnStack(const double* levels, const std::int64_t* positions, std::size_t top, double height) {
    std::size_t above = top - 1;  // entries [above, top) stand above the line
    for (std::int64_t s = 0; s < 8 && above > 0 && !(levels[above - 1] <= height); ++s) --above;
    if (above > 0 && !(levels[above - 1] <= height))
        above = static_cast<std::size_t>(std::upper_bound(levels, levels + above, height) - levels);
    return above == 0 ? -1 : positions[above - 1];
}

// The crossings are written to `ips` by slot; first each holds the position
// (in the view) where its line ends, NaN while the scan has it to find.
template <bool Mirrored>
void crossingsOnNearSide(Samples x, const PeakOrder& order, const double* heights, const std::int64_t* bases,
                         double* ips) {
    const SideView<Mirrored> view{x.data, static_cast<std::int64_t>(x.size)};
    const std::size_t k = order.size();
    std::size_t scanned = 0;  // ranks below this one are left to the scan
    for (std::size_t r = 0; r < k; ++r) {
        const std::size_t slot = order.slot(view.rank(order, r));
        const std::int64_t t = view.sample(order.index(view.rank(order, r)));
        const std::int64_t base = view.sample(order.within(bases[slot]));
        const double height = heights[slot];
        std::int64_t i = t;
        const std::int64_t stop = std::max(base, t - WalkSteps);
        while (i > stop && height < view.at(i)) --i;
        const bool ended = i == base || !(height < view.at(i));
        ips[slot] = ended ? static_cast<double>(i) : NAN;
        if (!ended) scanned = r + 1;
    }
    if (scanned > 0) {
        const std::unique_ptr<double[]> levels(new double[x.size]);
        const std::unique_ptr<std::int64_t[]> positions(new std::int64_t[x.size]);
        std::size_t top = 0;
        std::size_t r = 0;
        for (std::int64_t t = 0; t < view.n && r < scanned; ++t) {
            if ((t & (PollBlock - 1)) == 0) throwIfInterrupted("peakWidths");
            const double level = stopLevel(view.at(t));
            while (top > 0 && levels[top - 1] >= level) --top;
            levels[top] = level;
            positions[top] = t;
            ++top;
            for (; r < scanned && view.sample(order.index(view.rank(order, r))) == t; ++r) {
                const std::size_t slot = order.slot(view.rank(order, r));
                if (!std::isnan(ips[slot])) continue;
                const std::int64_t end = endOnStack(levels.get(), positions.get(), top, heights[slot]);
                ips[slot] = static_cast<double>(std::max(end, view.sample(order.within(bases[slot]))));
            }
        }
    }
    for (std::size_t q = 0; q < k; ++q) {
        // NaN only where the peaks changed under the call: the base stands in.
        const std::int64_t end =
            std::isnan(ips[q]) ? view.sample(order.within(bases[q])) : static_cast<std::int64_t>(ips[q]);
        const double v = view.at(end), height = heights[q];
        double fraction = 0.0;
        if (v < height && end + 1 < view.n) {
            const double rise = view.at(end + 1) - v;
            if (rise != 0.0) fraction = (height - v) / rise;
        }
        const auto at = static_cast<double>(view.sample(end));
        ips[q] = Mirrored ? at - fraction : at + fraction;
    }
}

}  // namespace

void widthCrossings(Samples x, const PeakOrder& order, const double* heights, const std::int64_t* leftBases,
                    const std::int64_t* rightBases, double* leftIps, double* rightIps) {
    crossingsOnNearSide<false>(x, order, heights, leftBases, leftIps);
    crossingsOnNearSide<true>(x, order, heights, rightBases, rightIps);
}

}  // namespace quillet
