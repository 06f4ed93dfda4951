#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "quillet/call.h"
#include "quillet/measurements.h"
#include "quillet/values_internal.h"

namespace quillet {
namespace {

// The eight 1x1 results are read straight from the host arrays.
LineStats lineStats(Samples x, Samples y) {
    double r[8];
    callAndRead("Statistics", {column(x.data, x.size), column(y.data, y.size)}, 8,
                [&](std::vector<host::ArrayPtr>& results) {
                    for (std::size_t k = 0; k < 8; ++k) r[k] = scalarOf(results[k].get());
                });
    return LineStats{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]};
}

// `count` zeros that cost no memory: a read-only mapping never written, all
// of whose pages are the system's one page of zeros.
class ZeroColumn {
public:
    explicit ZeroColumn(std::size_t count) : bytes_(std::max<std::size_t>(count, 1) * sizeof(double)) {
        void* mapped = ::mmap(nullptr, bytes_, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<const double*>(mapped);
    }
    ZeroColumn(const ZeroColumn&) = delete;
    ZeroColumn& operator=(const ZeroColumn&) = delete;
    ~ZeroColumn() { ::munmap(const_cast<double*>(data_), bytes_); }
    const double* data() const { return data_; }

private:
    std::size_t bytes_;
    const double* data_ = nullptr;
};

// The 0-based positions of y's extremes as the entry point finds them: of
// the first sample equal to each (the scan replaces its extreme only on a
// strict improvement, so no earlier sample equals the one it keeps), 0 for
// a NaN extreme (every sample NaN). One pass over y, which stops once both
// are found: each piece, small enough to stay in the first-level cache, is
// searched for each extreme still sought.
void findExtremePositions(Samples y, LineStats& s) {
    struct Sought {
        double value;
        double& position;
        bool found;
    } sought[2] = {{s.yMax, s.xAtMax, std::isnan(s.yMax)}, {s.yMin, s.xAtMin, std::isnan(s.yMin)}};
    s.xAtMax = 0.0;
    s.xAtMin = 0.0;
    constexpr std::size_t block = std::size_t{1} << 20;
    constexpr std::size_t piece = 4096;
    for (std::size_t start = 0; start < y.size && !(sought[0].found && sought[1].found); start += piece) {
        if (start % block == 0) throwIfInterrupted("Statistics");
        const double* end = y.data + std::min(y.size, start + piece);
        for (Sought& extreme : sought) {
            if (extreme.found) continue;
            const double* found = std::find(y.data + start, end, extreme.value);
            extreme.found = found != end;
            if (extreme.found) extreme.position = static_cast<double>(found - y.data);
        }
    }
}

}  // namespace

LineStats statistics(Samples y) {
    requireHostSize("y", y.size);
    requireSamples("y", y.size);
    // The entry point reads its abscissa only at the two extremes: it is
    // given zeros that take no memory (a sample index as long as a deep
    // record would double what the record costs), and the extremes' indices
    // are found afterwards.
    const ZeroColumn zeros(y.size);
    LineStats s = lineStats(Samples(zeros.data(), y.size), y);
    findExtremePositions(y, s);
    return s;
}

LineStats statistics(Samples y, Samples x) {
    requireHostSize("y", y.size);
    requireSamples("y", y.size);
    requireSameLength("x", x.size, "y", y.size);
    return lineStats(x, y);
}

}  // namespace quillet
