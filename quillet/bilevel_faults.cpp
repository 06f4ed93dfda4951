#include <cmath>
#include <cstdio>
#include <string>

#include "quillet/bilevel_internal.h"

namespace quillet {
namespace {

const char* const kRefNames[] = {"lower", "middle", "upper"};

// A value in a message, to six significant digits.
std::string shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

// A transition as the entry point pairs its state samples: the last state
// sample before it (a) and the first after it (b), 0-based.
struct Edge {
    std::size_t a;
    std::size_t b;
    bool rising;
};

struct Fault {
    Samples x;
    Samples t;
    const BilevelLevels& levels;
    double tolerance;
    const std::array<double, 3>& refLevels;
    Edge edge;

    std::string transition() const {
        return std::string(edge.rising ? "the rising" : "the falling") + " transition between t = " +
               shown(t.data[edge.a]) + " and t = " + shown(t.data[edge.b]);
    }

    // The middle search's two sides: where the waveform is before it
    // crosses the middle level (at or below it when rising) and after.
    bool beforeMiddle(double v) const { return edge.rising ? v <= levels.refs[1] : v >= levels.refs[1]; }
    bool afterMiddle(double v) const { return edge.rising ? v > levels.refs[1] : v < levels.refs[1]; }

    // The NaN sample `first` begins the run of NaN samples across which the
    // waveform crosses the middle level.
    SampleError nanSample(std::size_t first) const {
        return SampleError(first, "is NaN inside " + transition() +
                                      ", where the waveform crosses the middle reference level " +
                                      shown(levels.refs[1]) + ": its crossing instants cannot be measured");
    }

    // The state sample before the transition (before) or after it lies past
    // reference level `ref`, or short of it, on the transition's side.
    SampleError pastLevel(bool before, int ref) const {
        const std::size_t k = before ? edge.a : edge.b;
        const char* state = edge.rising == before ? "lower" : "upper";
        return SampleError(k, "= " + shown(x.data[k]) + ", the " + (before ? "last" : "first") + " sample in the " +
                                  state + " state " + (before ? "before " : "after ") + transition() + ", " +
                                  (before ? "already lies past" : "has not reached") + " the " + kRefNames[ref] +
                                  " reference level " + shown(levels.refs[ref]) + " (" + shown(refLevels[ref]) +
                                  " %): the state bands (tolerance " + shown(tolerance) + " %) reach beyond it");
    }

    // The middle search found no adjacent pair of samples crossing: the
    // first run of NaN samples across which the waveform crosses, or else
    // the state sample on the wrong side of the middle level.
    SampleError middleFault() const {
        const double* v = x.data;
        for (std::size_t j = edge.a + 1, last = edge.a; j <= edge.b; ++j) {
            if (std::isnan(v[j])) continue;
            if (j > last + 1 && beforeMiddle(v[last]) && afterMiddle(v[j])) return nanSample(last + 1);
            last = j;
        }
        return pastLevel(!beforeMiddle(v[edge.a]), 1);
    }

    // The three searches of the entry point, in its order.
    std::optional<SampleError> search() const {
        const double* v = x.data;
        const std::size_t a = edge.a, b = edge.b;
        std::size_t mid = b;
        for (std::size_t p = a; p < b && mid == b; ++p)
            if (beforeMiddle(v[p]) && afterMiddle(v[p + 1])) mid = p;
        if (mid == b) return middleFault();
        const double polarity = edge.rising ? 1.0 : -1.0;
        const double startRef = polaritySelect(polarity, levels.refs[0], levels.refs[2]);
        const double endRef = polaritySelect(polarity, levels.refs[2], levels.refs[0]);
        bool started = false;
        for (std::size_t p = a; p <= mid + 1 && !started; ++p)
            started = edge.rising ? v[p] < startRef : v[p] >= startRef;
        if (!started) return pastLevel(true, edge.rising ? 0 : 2);
        bool ended = false;
        for (std::size_t q = mid; q <= b && !ended; ++q)
            ended = edge.rising ? v[q] > endRef : v[q] < endRef;
        if (!ended) return pastLevel(false, edge.rising ? 2 : 0);
        return std::nullopt;
    }
};

}  // namespace

std::optional<SampleError> crossingFault(Samples x, Samples t, const BilevelLevels& levels, double tolerance,
                                         const std::array<double, 3>& refLevels) {
    const double lower = levels.lowerStateBound;
    const double upper = levels.upperStateBound;
    bool previous = false;
    std::size_t a = 0;
    for (std::size_t i = 0; i < x.size; ++i) {
        const double v = x.data[i];
        if (!(v < lower || v > upper)) continue;
        if (previous) {
            const bool rising = x.data[a] < lower && v > upper;
            const bool falling = x.data[a] > upper && v < lower;
            // The direction is that of the first test, as the entry point
            // takes it (bands that overlap put a sample in both states).
            const Edge edge{a, i, x.data[a] < lower};
            if (rising || falling)
                if (std::optional<SampleError> fault = Fault{x, t, levels, tolerance, refLevels, edge}.search())
                    return fault;
        }
        previous = true;
        a = i;
    }
    return std::nullopt;
}

}  // namespace quillet
