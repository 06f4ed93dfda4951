// Concurrent use of the C++ API: many threads calling every entry point at
// once, by name and by meaning, get the results of single-threaded calls,
// also while other threads' calls fail, run out of memory or are
// interrupted; a thread writing into an input that another thread's call is
// reading may make that call's results meaningless but never makes it read
// or write outside a buffer (run under ASan and TSan), and later calls are
// right.
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <thread>

#include "host/host_messages.h"
#include "quillet/quillet.h"
#include "quillet/values_internal.h"
#include "reliability/entry_point_cases.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class EntryPointConcurrencyTest : public LeakCheckedTest {};

// The results of a by-meaning call, every field in order.
class Flat {
public:
    Flat& operator<<(double v) {
        values_.push_back(v);
        return *this;
    }
    Flat& operator<<(const std::vector<double>& v) {
        values_.push_back(static_cast<double>(v.size()));
        values_.insert(values_.end(), v.begin(), v.end());
        return *this;
    }
    template <size_t N>
    Flat& operator<<(const std::array<double, N>& v) {
        return *this << std::vector<double>(v.begin(), v.end());
    }
    Flat& operator<<(const std::vector<std::int64_t>& v) {
        for (std::int64_t i : v) values_.push_back(static_cast<double>(i));
        return *this;
    }
    template <class T>
    Flat& operator<<(const ResultArray<T>& v) {
        return *this << std::vector<T>(v.begin(), v.end());
    }
    Flat& operator<<(const std::optional<std::int64_t>& v) { return *this << (v ? static_cast<double>(*v) : -1.0); }
    std::string bytes() const {
        return std::string(reinterpret_cast<const char*>(values_.data()), values_.size() * sizeof(double));
    }

private:
    std::vector<double> values_;
};

std::string byMeaning(const EntryCase& c) {
    const std::vector<Input>& in = c.inputs;
    const auto& v = [&](size_t i) -> const std::vector<double>& { return in[i].numbers; };
    const auto& s = [&](size_t i) { return in[i].numbers[0]; };
    Flat flat;
    if (c.entry == "FindPeaks") {
        PeakOptions o;
        o.sort = in[2].text == "descend" ? PeakSort::Descend : PeakSort::Location;
        o.threshold = s(4);
        o.minHeight = s(6);
        o.minDistance = s(8);
        if (std::isfinite(s(10))) o.nPeaks = static_cast<std::int64_t>(s(10));
        const Peaks p = findPeaks(v(0), o);
        flat << p.values << p.indices;
    } else if (c.entry == "BilevelMetrics") {
        BilevelOptions o;
        if (!in[2].flag) o.stateLevels = std::array<double, 2>{v(3)[0], v(3)[1]};
        o.tolerance = s(4);
        o.refLevels = {v(5)[0], v(5)[1], v(5)[2]};
        o.seekDuration = s(6);
        o.xLim = std::array<double, 2>{v(7)[0], v(7)[1]};
        o.aberrations = in[8].flag;
        o.cycles = in[9].flag;
        o.lines = in[10].flag;
        const BilevelResult r = bilevelMetrics(v(0), v(1), o);
        for (const BilevelReadout& readout : bilevelReadouts(r)) flat << readout.value;
        flat << r.transitions.polarity << r.transitions.lowerCrossTimes << r.transitions.midCrossTimes
             << r.transitions.upperCrossTimes << r.transitions.durations << r.transitions.slewRates;
        for (const BilevelLine& line : r.lines) flat << line.x << line.y;
    } else if (c.entry == "computeChannelPower") {
        const ChannelPower p = channelPower(v(0), v(1), s(2), s(3));
        flat << p.power << p.lowerIndex << p.upperIndex << p.lowExcess << p.highExcess;
    } else if (c.entry == "OBW") {
        const OccupiedBandwidth o = obw(v(0), v(1), s(2), s(3), s(4));
        flat << o.power << o.fLower << o.fUpper << o.bandwidth;
    } else if (c.entry == "ACPR") {
        AcprFilterOptions filter;
        filter.shape = s(6) == 2 ? AcprFilter::Gaussian : s(6) == 3 ? AcprFilter::RootRaisedCosine : AcprFilter::None;
        filter.coefficient = s(7);
        const Acpr a = acpr(v(0), v(1), s(2), v(3), s(5), s(8), filter);
        flat << a.mainPowerDb << a.lowerDb << a.upperDb;
    } else if (c.entry == "HarmonicDistortion" || c.entry == "ImodDistortion") {
        const SpectrumForm form{in[3].flag, in[4].flag, in[5].flag};
        if (c.entry == "HarmonicDistortion") {
            const Harmonics h = harmonicDistortion(v(1), v(0), s(2), {form, static_cast<std::int64_t>(s(6))});
            flat << h.powers << h.displayValues << h.frequencies << h.totalHarmonicPower << h.noisePower
                 << h.maxSpurPower;
        } else {
            const Intermodulation m = imodDistortion(v(1), v(0), s(2), form);
            flat << m.powersDb << m.displayValues << m.frequencies << m.toiUpper << m.toiLower;
        }
    } else if (c.entry == "Statistics") {
        const LineStats l = statistics(v(1), v(0));
        flat << l.yMax << l.yMin << l.xAtMax << l.xAtMin << l.peakToPeak << l.mean << l.median << l.rms;
    }
    return flat.bytes();
}

std::string byName(const EntryCase& c) { return valueBytes(call(c.entry, apiArgs(c), c.outCount)); }

TEST_F(EntryPointConcurrencyTest, ManyThreadsCallingEveryEntryPointGetTheSingleThreadedResults) {
    const std::vector<EntryCase> cases = representativeCases(3000);
    std::vector<std::string> expectedByName, expectedByMeaning;
    for (const EntryCase& c : cases) {
        expectedByName.push_back(byName(c));
        expectedByMeaning.push_back(byMeaning(c));
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    const int threadCount = 8;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            // Each thread starts at another case and goes through all of them.
            for (int round = 0; round < 3; ++round) {
                for (size_t i = 0; i < cases.size(); ++i) {
                    const size_t k = (i + static_cast<size_t>(t) * 5) % cases.size();
                    if (byName(cases[k]) != expectedByName[k]) ++wrong;
                    if (byMeaning(cases[k]) != expectedByMeaning[k]) ++wrong;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

// One thread's call, still reading its results, waits for another thread's
// call to run to its end: the C++ API's call path holds nothing the other
// call needs.
TEST_F(EntryPointConcurrencyTest, AThreadsCallEndsWhileAnotherThreadsCallIsStillReadingItsResults) {
    const std::vector<double> x{0, 1, 2};
    std::atomic<bool> reading{false};
    std::atomic<bool> otherDone{false};
    bool sawOtherCall = false;
    std::thread first([&] {
        callAndRead("Statistics", {x, x}, 1, [&](std::vector<host::ArrayPtr>&) {
            reading = true;
            sawOtherCall = waitFor(otherDone);
        });
    });
    ASSERT_TRUE(waitFor(reading));
    EXPECT_EQ(statistics({3, 4}, {0, 1}).yMax, 4.0);
    otherDone = true;
    first.join();
    EXPECT_TRUE(sawOtherCall);
}

// A request from another thread during calls of each entry point (calls in
// a row until one ends with the interruption error) ends that call, and the
// next call gives the results of one made before.
TEST_F(EntryPointConcurrencyTest, ARequestFromAnotherThreadEndsACallOfEveryEntryPoint) {
    for (const EntryCase& c : representativeCases(100000)) {
        const std::string expected = byName(c);
        InterruptRequest request;
        bool interrupted = false;
        {
            InterruptScope scope(request);
            std::thread asker([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                request.request();
            });
            try {
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (std::chrono::steady_clock::now() < end) byName(c);
            } catch (const Error& error) {
                interrupted = error.interrupted();
            }
            asker.join();
        }
        EXPECT_TRUE(interrupted) << c.entry << " (" << c.label << ")";
        EXPECT_EQ(byName(c), expected) << c.entry << " (" << c.label << ")";
    }
}

// The ways a call of the mixed test goes: as it should (through the gateway
// or the C++ API), with an input of the wrong size, out of memory at its
// k-th host block, broken at its k-th interrupt poll, or ended by a request
// that another thread makes for this thread's calls.
enum class Way { Succeeds, SucceedsByName, WrongSize, OutOfMemory, BreakAtPoll, Requested };
constexpr Way ways[] = {Way::Succeeds, Way::SucceedsByName, Way::WrongSize, Way::OutOfMemory, Way::BreakAtPoll,
                        Way::Requested};

// The case with its first column (every entry point has one first) held as
// a row: the import refuses it after the adapter registered its arrays.
EntryCase withARowForTheFirstColumn(EntryCase c) {
    for (Input& in : c.inputs) {
        if (in.kind != Input::Kind::Column) continue;
        in.kind = Input::Kind::Row;
        break;
    }
    return c;
}

// The bytes of the results, or the identifier the call raised.
std::string outcome(const std::function<std::string()>& call) {
    try {
        return call();
    } catch (const host::CallError& error) {
        return error.report().identifier;
    } catch (const Error& error) {
        return error.identifier();
    }
}

// What one call of the mixed test gave: whether it is what the call may
// give, and whether it ended with an error.
struct Verdict {
    bool right;
    bool raised;
};

Verdict verdict(const std::string& got, const std::string& expected, const char* error) {
    return {got == expected || got == error, got == error};
}

// One call of case `c` the way `way` says, made by a thread whose calls
// `request` can end.
Verdict callTheWay(Way way, int k, const EntryCase& c, const std::vector<host::ArrayPtr>& inputs,
                   const EntryCase& bad, const std::vector<host::ArrayPtr>& badInputs, const std::string& expected,
                   const std::string& expectedByName, InterruptRequest& request) {
    const auto byGateway = [&] { return arrayBytes(callCase(c, inputs)); };
    switch (way) {
        case Way::Succeeds: return {outcome(byGateway) == expected, false};
        case Way::SucceedsByName: return {outcome([&] { return byName(c); }) == expectedByName, false};
        case Way::WrongSize: {
            const std::string got = outcome([&] { return arrayBytes(callCase(bad, badInputs)); });
            return {got == host::id::WrongSize, true};
        }
        case Way::OutOfMemory: {
            host::failHostAllocationAt(k);
            const std::string got = outcome(byGateway);
            const bool fired = host::injectedHostFailureFired();
            host::failHostAllocationAt(0);
            return {got == (fired ? std::string(host::id::OutOfMemory) : expected), fired};
        }
        case Way::BreakAtPoll: {
            host::interruptAtPoll(k);
            const std::string got = outcome(byGateway);
            const bool fired = host::injectedInterruptFired();
            host::interruptAtPoll(0);
            return {got == (fired ? std::string(host::id::Interrupted) : expected), fired};
        }
        case Way::Requested: {
            const InterruptScope scope(request);
            const std::string got = outcome([&] { return byName(c); });
            request.clear();
            return verdict(got, expectedByName, host::id::Interrupted);
        }
    }
    return {false, false};
}

// Every thread goes through every case in every way, each at another place
// in the list, while one more thread keeps asking every thread's calls in
// turn to end: each call gives its single-threaded results or its own
// error, never one caused in another thread; the inputs stay as they were,
// and every block of every call comes back.
TEST_F(EntryPointConcurrencyTest, SuccessesErrorsAndInterruptsOfManyThreadsAtOnceStayInTheirOwnCalls) {
    const std::vector<EntryCase> cases = representativeCases(3000);
    std::vector<EntryCase> badCases;
    std::vector<std::string> expected, expectedByName;
    for (const EntryCase& c : cases) {
        badCases.push_back(withARowForTheFirstColumn(c));
        expected.push_back(arrayBytes(callCase(c, hostInputs(c))));
        expectedByName.push_back(byName(c));
    }
    const int threadCount = 8;
    std::vector<InterruptRequest> requests(threadCount);
    std::atomic<bool> stop{false};
    std::thread requester([&] {
        while (!stop.load()) {
            for (InterruptRequest& request : requests) {
                request.request();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
    });
    std::atomic<int> wrong{0};
    std::atomic<int> raised[std::size(ways)] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            std::vector<std::vector<host::ArrayPtr>> inputs, badInputs;
            std::vector<std::string> inputBytes;
            for (size_t i = 0; i < cases.size(); ++i) {
                inputs.push_back(hostInputs(cases[i]));
                badInputs.push_back(hostInputs(badCases[i]));
                inputBytes.push_back(arrayBytes(inputs.back()));
            }
            int calls = 0;
            for (size_t w = 0; w < std::size(ways); ++w) {
                for (size_t i = 0; i < cases.size(); ++i) {
                    const size_t k = (i + static_cast<size_t>(t) * 3) % cases.size();
                    const int nth = 1 + (calls++ * 7 + t) % 23;
                    const Verdict v = callTheWay(ways[w], nth, cases[k], inputs[k], badCases[k], badInputs[k],
                                                 expected[k], expectedByName[k], requests[static_cast<size_t>(t)]);
                    raised[w] += v.raised ? 1 : 0;
                    if (!v.right) {
                        ADD_FAILURE() << cases[k].entry << " (" << cases[k].label << "), way " << w << ", k = " << nth;
                        ++wrong;
                    }
                }
            }
            for (size_t i = 0; i < cases.size(); ++i)
                if (arrayBytes(inputs[i]) != inputBytes[i]) ++wrong;
        });
    }
    for (std::thread& thread : threads) thread.join();
    stop = true;
    requester.join();
    EXPECT_EQ(wrong.load(), 0);
    // Each fault fired in some calls (whether a request lands depends on the
    // timing).
    for (const Way way : {Way::WrongSize, Way::OutOfMemory, Way::BreakAtPoll})
        EXPECT_GT(raised[static_cast<size_t>(way)].load(), 0) << static_cast<int>(way);
}

// The writes are meant to race with the calls that read the same elements:
// the thread checker is kept from reporting them and looks for any other race.
__attribute__((no_sanitize("thread"))) void scramble(std::vector<double>& values, unsigned step) {
    const double specials[] = {NAN, INFINITY, -INFINITY, -0.0, 1e308, 5e-324, -1.0};
    const size_t n = values.size();
    for (size_t i = 0; i < n; ++i) {
        switch ((step + i) % 5) {
            case 0: values[i] = specials[(step + i) % 7]; break;
            case 1: values[i] = values[n - 1 - i]; break;
            case 2: values[i] = -values[i]; break;
            default: values[i] = static_cast<double>((step * 31 + i) % 17); break;
        }
    }
}

// Calls `run` on the case again and again while another thread scrambles
// the inputs of the kinds given (results and errors of those calls may mean
// nothing); then, with the inputs as they were, `run` must give `expected`.
template <class Run>
void callWhileWritten(EntryCase& c, std::initializer_list<Input::Kind> written, const Run& run) {
    const std::string expected = run(c);
    const EntryCase original = c;
    std::atomic<bool> stop{false};
    std::atomic<unsigned> steps{0};
    std::thread writer([&] {
        for (unsigned step = 0; !stop.load(); steps = ++step) {
            for (Input& in : c.inputs)
                for (Input::Kind kind : written)
                    if (in.kind == kind) scramble(in.numbers, step);
        }
    });
    int failed = 0;
    for (int i = 0; i < 40 || steps.load() < 40; ++i) {
        try {
            run(c);
        } catch (const std::runtime_error&) {
            ++failed;  // quillet::Error or host::CallError: the values changed between two passes
        }
    }
    stop = true;
    writer.join();
    c = original;
    EXPECT_EQ(run(c), expected) << c.entry << " (" << c.label << "), " << failed << " calls failed";
}

TEST_F(EntryPointConcurrencyTest, AnInputWrittenDuringACallNeverMakesItReadOutsideABuffer) {
    for (EntryCase& c : representativeCases(2000)) callWhileWritten(c, {Input::Kind::Column}, byName);
}

// A host program may lend the gateway its rows too (stateLevels, pctRefLevels
// and xLim of BilevelMetrics): they are read in place or copied once.
TEST_F(EntryPointConcurrencyTest, ColumnsAndRowsLentToTheGatewayWrittenDuringACall) {
    for (EntryCase& c : representativeCases(2000)) {
        callWhileWritten(c, {Input::Kind::Column, Input::Kind::Row}, [](const EntryCase& lent) {
            const std::vector<host::ArrayPtr> inputs = hostInputs(lent, true);
            return arrayBytes(callCase(lent, inputs));
        });
    }
}

}  // namespace
}  // namespace quillet::test
