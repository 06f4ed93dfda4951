/*
 * Builds repeatable signals, packs them as the positional inputs of gateway entry points, and
 * carries them through two ways of calling. representativeCases() joins signals and argument lists
 * into EntryCase records. hostInputs() turns a record into host arrays, which callCase() passes to
 * the gateway behind the entry name, while apiArgs() turns the same record into C++ arguments.
 * arrayBytes() and valueBytes() flatten results for exact comparison. A record has to outlive the
 * arrays and arguments that borrow its elements.
 */
#include "reliability/entry_point_cases.h"

#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>

#include "gateway/exports.h"

namespace quillet::test {

// Each period is low for a quarter, high for half, then low again: at n = 2000 it has 250 samples,
// with phases 62 to 186 high. `since` counts from the latest edge and wraps across the period
// boundary, so phase 187 gives 0 and phase 0 gives 63. The signal therefore starts beyond the ramp
// of an edge.
std::vector<double> pulseTrain(int32_t n) {
    const int32_t period = std::max(40, n / 8);
    const int32_t edge = 4;
    std::vector<double> x(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const int32_t phase = i % period;
        const int32_t half = period / 2;
        const bool high = phase >= period / 4 && phase < period / 4 + half;
        const int32_t since = high ? phase - period / 4 : (phase + period - period / 4 - half) % period;
        const double level = high ? 1.0 : 0.0;
        const double from = high ? 0.0 : 1.0;
        double v = level;
        if (since < edge) {
            // Four samples lead from one level to the other without touching either: a rise gives
            // 0.2, 0.4, 0.6 and 0.8.
            v = from + (level - from) * (since + 1) / (edge + 1);
        } else {
            const double k = since - edge;
            // The ringing first overshoots in the direction of the edge, to 1.08 after a rise and
            // -0.08 after a fall, then decays.
            v += (high ? 1.0 : -1.0) * 0.08 * std::exp(-k / 4.0) * std::cos(1.3 * k);
        }
        x[static_cast<size_t>(i)] = v;
    }
    return x;
}

std::vector<double> noise(int32_t n, uint64_t seed) {
    std::mt19937_64 random(seed);
    std::normal_distribution<double> normal;
    std::vector<double> x(static_cast<size_t>(n));
    for (double& v : x) v = normal(random);
    return x;
}

std::vector<double> ramp(int32_t n, double first, double step) {
    std::vector<double> x(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) x[static_cast<size_t>(i)] = first + step * i;
    return x;
}

namespace {

// A floor of densities about 1e-6 that changes from bin to bin.
std::vector<double> floorOf(int32_t n) {
    std::vector<double> y(static_cast<size_t>(n));
    // Values stay between 0.5e-6 and 2.5e-6, above zero, so decibels() gets a finite logarithm for
    // each bin.
    for (int32_t i = 0; i < n; ++i) y[static_cast<size_t>(i)] = 1e-6 * (1.5 + std::sin(0.7 * i));
    return y;
}

// A tone of `power` at bin `at`, spread over its two neighbours.
void addTone(std::vector<double>& y, int32_t at, double power) {
    const auto n = static_cast<int32_t>(y.size());
    // A tone without both neighbours is left out whole, so a harmonic beyond the spectrum writes
    // nothing out of range.
    if (at < 1 || at + 1 >= n) return;
    y[static_cast<size_t>(at - 1)] += 0.3 * power;
    y[static_cast<size_t>(at)] += power;
    y[static_cast<size_t>(at + 1)] += 0.2 * power;
}

std::vector<double> decibels(std::vector<double> y) {
    for (double& v : y) v = 10 * std::log10(v);
    return y;
}

// The mirror image of a one-sided spectrum on f = -n .. n - 1.
std::vector<double> twoSided(const std::vector<double>& y) {
    // The reversed copy goes first, so y[k] lands on f = k and on f = -1 - k. For y = {a, b} the
    // result is {b, a, a, b} on -2, -1, 0, 1, and neither half is scaled down.
    std::vector<double> both(y.rbegin(), y.rend());
    both.insert(both.end(), y.begin(), y.end());
    return both;
}

std::vector<Input> findPeaksInputs(std::vector<double> x, const char* sort, double threshold, double height,
                                   double distance, double count) {
    return {Input::column(std::move(x)), Input::chars("SortStr"), Input::chars(sort), Input::chars("Threshold"),
            Input::number(threshold), Input::chars("MinPeakHeight"), Input::number(height),
            Input::chars("MinPeakDistance"), Input::number(distance), Input::chars("NPeaks"), Input::number(count)};
}

// Filled by position in representativeCases(). Four adjacent members are flags, so reordering them
// would still compile but change what the cases exercise.
struct BilevelSwitches {
    bool autoLevel, aberrations, cycles, lines;
    double numMeasLines;
    bool window;  // xLim covers the middle half only
};

std::vector<Input> bilevelInputs(int32_t n, const BilevelSwitches& s) {
    const double dt = 1e-3;
    const std::vector<double> t = ramp(n, 0.5, dt);
    // Time starts at 0.5, so n = 2000 ends at 2.499 and the narrow window runs from about 0.625 to
    // 1.874. back() needs n to be at least 1.
    const double end = t.back();
    const std::vector<double> xLim = s.window ? std::vector<double>{end / 4, 3 * end / 4} : std::vector<double>{0, end};
    // A quarter of the period of pulseTrain() in time units, 0.0625 at n = 2000. The period
    // expression is repeated here, so both must change together.
    const double seek = std::max(40, n / 8) * dt / 4;
    return {Input::column(pulseTrain(n)), Input::column(t), Input::logical(s.autoLevel), Input::row({0.0, 1.0}),
            Input::number(2.0), Input::row({10.0, 50.0, 90.0}), Input::number(seek), Input::row(xLim),
            Input::logical(s.aberrations), Input::logical(s.cycles), Input::logical(s.lines),
            Input::number(s.numMeasLines)};
}

std::vector<double> channelSpectrum(int32_t n) {
    std::vector<double> p = floorOf(n);
    for (int32_t i = 0; i < n; ++i) {
        const double d = (i - n / 2) / (n / 20.0);
        p[static_cast<size_t>(i)] += std::exp(-d * d);
    }
    return p;
}

std::vector<Input> acprInputs(int32_t n, double filter, double coefficient) {
    // Widths scale with n, so the bands keep their relative place at other sizes: n = 2000 gives
    // 200, 400 and 600 in the column. The third input, 1000.25, falls between bins because n / 2
    // is whole.
    const double width = n / 10.0;
    return {Input::column(channelSpectrum(n)), Input::column(ramp(n, 0, 1)), Input::number(n / 2 + 0.25),
            Input::column({width, 2 * width, 3 * width}), Input::number(3), Input::number(width / 2),
            Input::number(filter), Input::number(coefficient), Input::number(width)};
}

struct SpectrumFlags {
    bool powerSpec, decibels, twoSided;
};

std::vector<Input> distortionInputs(std::vector<double> y, const SpectrumFlags& flags, double rbw) {
    // Read before mirroring doubles the length, hence the 2 * n points of the two-sided axis. The
    // data is converted according to the same flags that are passed on, so the two agree;
    // `powerSpec` itself changes no value here.
    const auto n = static_cast<int32_t>(y.size());
    if (flags.decibels) y = decibels(std::move(y));
    std::vector<double> f = ramp(n, 0, 1);
    if (flags.twoSided) {
        y = twoSided(y);
        f = ramp(2 * n, -n, 1);
    }
    return {Input::column(std::move(f)), Input::column(std::move(y)), Input::number(rbw),
            Input::logical(flags.powerSpec), Input::logical(flags.decibels), Input::logical(flags.twoSided)};
}

std::vector<double> oneTone(int32_t n, int32_t harmonics) {
    std::vector<double> y = floorOf(n);
    // Leaves room above the last harmonic: n = 2000 with 10 harmonics puts the fundamental at bin
    // 153 and the tenth at 1530. The minimum of 3 keeps neighbouring harmonics, three bins wide
    // each, from overlapping when n is small.
    const int32_t fundamental = std::max(3, n / (harmonics + 3));
    addTone(y, fundamental, 1.0);
    for (int32_t h = 2; h <= harmonics; ++h) addTone(y, h * fundamental, 1e-3 / h);
    addTone(y, fundamental * 3 / 2, 1e-4);  // a spur between the harmonics
    return y;
}

std::vector<double> twoTones(int32_t n) {
    std::vector<double> y = floorOf(n);
    const int32_t a = n / 4;
    // At n = 2000 the strong tones are at bins 500 and 540, the weak products at 460 and 580. A
    // spacing of at least 6 keeps these three-bin groups apart.
    const int32_t b = a + std::max(6, n / 50);
    addTone(y, a, 1.0);
    addTone(y, b, 0.8);
    addTone(y, 2 * a - b, 1e-3);
    addTone(y, 2 * b - a, 2e-3);
    return y;
}

}  // namespace

std::vector<EntryCase> representativeCases(int32_t n) {
    std::vector<EntryCase> cases;
    auto add = [&](std::string label, const char* entry, std::vector<Input> inputs, int32_t outCount) {
        cases.push_back({std::move(label), entry, std::move(inputs), outCount});
    };
    std::vector<double> special = noise(n, 11);
    // The odd step makes the index alternate in parity, so the two kinds take turns: 5 is NaN, 22
    // infinite, 39 NaN.
    for (int32_t i = 5; i < n; i += 17) special[static_cast<size_t>(i)] = i % 2 == 0 ? INFINITY : NAN;
    std::vector<double> plateaus(static_cast<size_t>(n));
    // Runs of three equal samples separated by nine zeros, with heights cycling through 1, 2 and
    // 3: samples 3 to 5 are 1, 15 to 17 are 2.
    for (int32_t i = 0; i < n; ++i) plateaus[static_cast<size_t>(i)] = (i / 3) % 4 == 1 ? 1.0 + (i / 12) % 3 : 0.0;
    add("many peaks by height", "FindPeaks", findPeaksInputs(noise(n, 7), "descend", 0.01, -0.5, 3, 50), 2);
    add("infinities and NaN", "FindPeaks", findPeaksInputs(special, "ascend ", 0, -INFINITY, 1, INFINITY), 2);
    add("plateaus, one peak kept", "FindPeaks", findPeaksInputs(plateaus, "descend", 0, 0.5, 20, 1), 2);

    add("every switch with measure lines", "BilevelMetrics", bilevelInputs(n, {true, true, true, true, 15, false}), 5);
    add("given levels, cycles and lines", "BilevelMetrics", bilevelInputs(n, {false, false, true, true, 10, false}), 5);
    add("window, aberrations, no lines", "BilevelMetrics", bilevelInputs(n, {true, true, false, false, 0, true}), 5);

    const std::vector<double> f = ramp(n, 0, 1);
    add("band inside", "computeChannelPower",
        {Input::column(channelSpectrum(n)), Input::column(f), Input::number(n / 4 + 0.3), Input::number(3 * n / 4 - 0.2)}, 5);
    add("band past the end", "computeChannelPower",
        {Input::column(channelSpectrum(n)), Input::column(f), Input::number(n / 2), Input::number(n + 10)}, 5);
    add("99 percent", "OBW",
        {Input::column(channelSpectrum(n)), Input::column(f), Input::number(0), Input::number(n - 1), Input::number(99)}, 3);
    add("part band, 50 percent", "OBW",
        {Input::column(channelSpectrum(n)), Input::column(f), Input::number(n / 3 + 0.5), Input::number(2 * n / 3),
         Input::number(50)},
        3);
    add("no filter", "ACPR", acprInputs(n, 0, 0), 2);
    add("Gaussian filter", "ACPR", acprInputs(n, 2, 0.5), 2);
    add("root-raised-cosine filter", "ACPR", acprInputs(n, 3, 0.25), 2);

    // Adds the count behind the six inputs of distortionInputs(). It need not match the signal:
    // the dB case asks for 6 where oneTone() put in 4.
    auto harmonic = [&](std::vector<Input> inputs, double count) {
        inputs.push_back(Input::number(count));
        return inputs;
    };
    add("ten harmonics", "HarmonicDistortion", harmonic(distortionInputs(oneTone(n, 10), {false, false, false}, 0.5), 10), 6);
    add("power spectrum in dB", "HarmonicDistortion",
        harmonic(distortionInputs(oneTone(n, 4), {true, true, false}, 1), 6), 6);
    add("two-sided", "HarmonicDistortion", harmonic(distortionInputs(oneTone(n, 5), {false, false, true}, 1), 5), 6);
    add("two tones", "ImodDistortion", distortionInputs(twoTones(n), {false, false, false}, 0.5), 5);
    add("two tones, power in dB, two-sided", "ImodDistortion", distortionInputs(twoTones(n), {true, true, true}, 1), 5);

    std::vector<double> withNan = noise(n, 3);
    withNan[static_cast<size_t>(n / 2)] = NAN;
    add("noise", "Statistics", {Input::column(ramp(n, -1, 0.25)), Input::column(noise(n, 5))}, 8);
    add("a NaN", "Statistics", {Input::column(ramp(n, 0, 1)), Input::column(withNan)}, 8);
    return cases;
}

// With `borrowDoubles` the column and row arrays point into the vectors of `c`, so `c` must stay
// alive and its vectors unresized while the arrays are in use. Scalars, logicals, text and complex
// columns get arrays of their own in either mode.
std::vector<host::ArrayPtr> hostInputs(const EntryCase& c, bool borrowDoubles) {
    std::vector<host::ArrayPtr> arrays;
    for (const Input& in : c.inputs) {
        const auto count = static_cast<int32_t>(in.numbers.size());
        switch (in.kind) {
            case Input::Kind::Column:
                arrays.push_back(borrowDoubles ? host::borrowDoubleMatrix(count, 1, in.numbers.data())
                                               : host::newDoubleColumn(in.numbers));
                break;
            case Input::Kind::Row:
                arrays.push_back(borrowDoubles ? host::borrowDoubleMatrix(1, count, in.numbers.data())
                                               : host::newDoubleRow(in.numbers));
                break;
            case Input::Kind::Scalar:
                arrays.push_back(host::newDoubleScalar(in.numbers[0]));
                break;
            case Input::Kind::Logical:
                arrays.push_back(host::newLogicalScalar(in.flag));
                break;
            case Input::Kind::Chars:
                arrays.push_back(host::newCharRow(in.text));
                break;
            case Input::Kind::ComplexColumn: {
                host::ArrayPtr array = host::newComplexMatrix(count, 1);
                for (int32_t i = 0; i < count; ++i) {
                    host::doubleData(array.get())[i] = in.numbers[static_cast<size_t>(i)];
                    host::imagData(array.get())[i] = 0.5;
                }
                arrays.push_back(std::move(array));
                break;
            }
        }
    }
    return arrays;
}

std::vector<host::ArrayPtr> callCase(const EntryCase& c, const std::vector<host::ArrayPtr>& inputs) {
    host::ArrayPtr name = host::newCharRow(c.entry);
    // The entry name takes the first place, ahead of the inputs. The handles are plain pointers:
    // `name` and the caller's `inputs` keep the arrays alive until the gateway returns.
    std::vector<HostArray*> handles{name.get()};
    for (const host::ArrayPtr& input : inputs) handles.push_back(input.get());
    return host::callGateway(&xavFunction, handles, c.outCount);
}

std::vector<Arg> apiArgs(const EntryCase& c) {
    std::vector<Arg> args;
    for (const Input& in : c.inputs) {
        switch (in.kind) {
            case Input::Kind::Column:
                args.push_back(column(in.numbers.data(), in.numbers.size()));
                break;
            case Input::Kind::Row:
                args.push_back(row(in.numbers));
                break;
            case Input::Kind::Scalar:
                args.emplace_back(in.numbers[0]);
                break;
            case Input::Kind::Logical:
                args.emplace_back(in.flag);
                break;
            case Input::Kind::Chars:
                args.emplace_back(in.text);
                break;
            case Input::Kind::ComplexColumn:
                // Ends the conversion with an exception, so a complex case cannot reach the C++
                // API with its imaginary part silently dropped.
                throw std::invalid_argument("complex inputs are for the gateway cases only");
        }
    }
    return args;
}

namespace {

template <class T>
void append(std::string& bytes, const T& value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// `count` is in bytes, not elements. It is written ahead of the data, so two neighbouring blocks
// cannot trade bytes and still compare equal. An empty block leaves its zero count and never
// touches `data`, which may then be null.
void appendElements(std::string& bytes, const void* data, size_t count) {
    append(bytes, count);
    if (count > 0) bytes.append(static_cast<const char*>(data), count);
}

}  // namespace

// Elements go in as raw memory, so the comparison is stricter than ==: 0.0 and -0.0 differ, while
// NaNs with the same bits match. Records recurse field by field, and a field that is null
// contributes the word "empty".
std::string arrayBytes(const HostArray* array) {
    std::string bytes;
    const HostClass cls = host::arrayClass(array);
    append(bytes, cls);
    append(bytes, host::isComplex(array));
    const std::vector<int32_t> dims = host::arrayDims(array);
    appendElements(bytes, dims.data(), dims.size() * sizeof(int32_t));
    const auto count = static_cast<size_t>(host::elementCount(array));
    switch (cls) {
        case HostClass::Double:
            appendElements(bytes, host::doubleData(array), count * sizeof(double));
            if (host::isComplex(array))
                appendElements(bytes, host::imagData(const_cast<HostArray*>(array)), count * sizeof(double));
            break;
        case HostClass::Logical:
            appendElements(bytes, host::logicalData(array), count);
            break;
        case HostClass::Char:
            bytes += host::charText(array);
            break;
        case HostClass::Record:
            for (const std::string& name : host::fieldNames(array)) bytes += name + '\0';
            for (size_t i = 0; i < count; ++i) {
                for (const std::string& name : host::fieldNames(array)) {
                    const HostArray* field = host::recordField(array, static_cast<int32_t>(i), name);
                    bytes += field == nullptr ? std::string("empty") : arrayBytes(field);
                }
            }
            break;
    }
    return bytes;
}

// The size ahead of each array keeps the boundaries visible: without it, parts "ab", "c" and parts
// "a", "bc" would give the same bytes.
std::string arrayBytes(const std::vector<host::ArrayPtr>& arrays) {
    std::string bytes;
    for (const host::ArrayPtr& array : arrays) {
        const std::string one = arrayBytes(array.get());
        append(bytes, one.size());
        bytes += one;
    }
    return bytes;
}

namespace {

// Writes each store of the value whatever its class, so elements that sit in an unexpected member
// also show as a difference. Nested fields follow their count, recursively.
void appendValue(std::string& bytes, const Value& value) {
    append(bytes, value.cls);
    appendElements(bytes, value.dims.data(), value.dims.size() * sizeof(int32_t));
    appendElements(bytes, value.numbers.data(), value.numbers.size() * sizeof(double));
    appendElements(bytes, value.logicals.data(), value.logicals.size());
    appendElements(bytes, value.text.data(), value.text.size());
    for (const std::string& name : value.fieldNames) bytes += name + '\0';
    append(bytes, value.fields.size());
    for (const Value& field : value.fields) appendValue(bytes, field);
}

}  // namespace

std::string valueBytes(const std::vector<Value>& values) {
    std::string bytes;
    for (const Value& value : values) appendValue(bytes, value);
    return bytes;
}

}  // namespace quillet::test
