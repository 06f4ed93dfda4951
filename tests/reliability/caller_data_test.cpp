// A failed call leaves the caller's data as it was: for every entry point and
// every way its calls fail, each input holds the same bytes after the call,
// whether the host owns the inputs or lends the caller's own elements. The
// cases that fail late (after the computation has written into its private
// copies of stateLevels and ydata) matter most. The allocation and
// interrupt sweeps check the same for their failures, and are run on these
// failing calls too: a fault met before the error is reached.
#include <cmath>
#include <functional>

#include "host/host_messages.h"
#include "reliability/entry_point_cases.h"
#include "support/failing_operator_new.h"
#include "reliability/fault_sweep.h"
#include "runtime/message_ids.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

// Both tests inject or may inherit faults, and the injectors outlive a single test, so each test
// ends by switching all three off.
class CallerDataTest : public LeakCheckedTest {
protected:
    // The injectors are reset before the base class runs its own teardown, so that no armed fault
    // can fire there or in the next test. Zero switches an injector off, as counting starts at 1.
    void TearDown() override {
        host::failHostAllocationAt(0);
        failOperatorNewAt(0);
        host::interruptAtPoll(0);
        LeakCheckedTest::TearDown();
    }
};

// One way to make a call fail: a representative case, a single change to it and the error that
// must follow. The pointers are not owned, so they have to refer to literals or other strings that
// outlive the list.
struct ErrorCase {
    const char* entry;
    // Empty means the first case of the entry point, whatever its label.
    const char* base;  // label of the representative case it changes
    const char* what;
    // Runs on a private copy of the case, so it may overwrite inputs freely.
    std::function<void(EntryCase&)> change;
    // Only the first test compares this; the fault sweep does not use it.
    const char* identifier;
};

// Returns a copy, which keeps the shared list intact for the next error case. A label that matches
// nothing throws, so a renamed case stops the test instead of being skipped.
EntryCase caseOf(const std::vector<EntryCase>& cases, const std::string& entry, const std::string& label) {
    for (const EntryCase& c : cases)
        if (c.entry == entry && (label.empty() || c.label == label)) return c;
    throw std::invalid_argument("no case " + entry + " (" + label + ")");
}

// Sets input `index` (0-based, after the name).
std::function<void(EntryCase&)> set(size_t index, Input value) {
    // Captures by value because the function is called long after set() has returned. The whole
    // input is replaced, kind included, and at() throws if the case has no such input.
    return [index, value](EntryCase& c) { c.inputs.at(index) = value; };
}

// The length must be below the column's current size: resize() would otherwise append zeros and
// the input would not be shorter.
std::function<void(EntryCase&)> truncate(size_t index, size_t length) {
    return [index, length](EntryCase& c) { c.inputs.at(index).numbers.resize(length); };
}

// Joins the checks shared by every entry point, five for each name, with failures specific to one
// computation.
std::vector<ErrorCase> errorCases() {
    std::vector<ErrorCase> cases;
    // Every entry point: the gateway's and the import's checks.
    for (const char* entry : entryPointNames) {
        cases.push_back({entry, "", "one input too few", [](EntryCase& c) { c.inputs.pop_back(); },
                         msg::WrongNumberOfInputs});
        // This fails only because the representative case already asks for as many results as the
        // entry point gives.
        cases.push_back({entry, "", "one result too many", [](EntryCase& c) { c.outCount += 1; },
                         msg::TooManyOutputArguments});
        // The numbers stay and only the kind changes, so the shape alone causes the error.
        cases.push_back({entry, "", "a row where the first column belongs",
                         [](EntryCase& c) { c.inputs[0].kind = Input::Kind::Row; }, host::id::WrongSize});
        cases.push_back({entry, "", "a logical where the first column belongs", set(0, Input::logical(true)),
                         host::id::WrongClass});
        cases.push_back({entry, "", "a complex first column",
                         [](EntryCase& c) { c.inputs[0].kind = Input::Kind::ComplexColumn; }, host::id::ComplexInput});
    }
    // Entry and label must match a representative case exactly. Most rows change one input; those
    // with a lambda need several inputs or single elements altered together.
    const std::vector<ErrorCase> specific = {
        {"FindPeaks", "many peaks by height", "NPeaks 1.5", set(10, Input::number(1.5)), host::id::NonInteger},
        {"FindPeaks", "many peaks by height", "one peak and NPeaks 0.5",
         [](EntryCase& c) {
             // The middle sample is the only one higher than its neighbours, which gives exactly
             // one peak.
             c.inputs[0] = Input::column({0, 1, 0});
             c.inputs[10] = Input::number(0.5);
         },
         msg::PotentialVectorVector},
        {"FindPeaks", "many peaks by height", "a name of six characters", set(1, Input::chars("SortSt")),
         host::id::WrongSize},
        {"BilevelMetrics", "every switch with measure lines", "numMeasLines 2.5", set(11, Input::number(2.5)),
         msg::NonIntegerInput},
        {"BilevelMetrics", "every switch with measure lines", "numMeasLines -1", set(11, Input::number(-1)),
         host::id::Negative},
        {"BilevelMetrics", "every switch with measure lines", "fewer measure lines than records, levels written",
         set(11, Input::number(12)), host::id::IndexOutOfRange},
        {"BilevelMetrics", "every switch with measure lines", "empty x", set(0, Input::column({})),
         msg::MinOrMaxVarDimZero},
        {"BilevelMetrics", "every switch with measure lines", "t shorter than x", truncate(1, 100),
         host::id::IndexOutOfRange},
        {"BilevelMetrics", "given levels, cycles and lines", "NaN inside a transition",
         [](EntryCase& c) {
             std::vector<double>& x = c.inputs[0].numbers;
             // Each rising step through 0.5 loses its upper sample: 0.2, 0.9, 1.0 becomes 0.2,
             // NaN, 1.0. Overwriting during the scan is harmless, since a comparison with NaN is
             // false and the sample after it is left alone.
             for (size_t i = 1; i < x.size(); ++i)
                 if (x[i - 1] < 0.5 && x[i] >= 0.5) x[i] = NAN;
         },
         host::id::SubAssignMismatch},
        {"BilevelMetrics", "every switch with measure lines", "stateLevels 1x3", set(3, Input::row({0, 1, 2})),
         host::id::WrongSize},
        {"computeChannelPower", "band inside", "Pxx shorter than f", truncate(0, 100), host::id::IndexOutOfRange},
        {"OBW", "99 percent", "Pxx shorter than f", truncate(0, 100), host::id::IndexOutOfRange},
        {"ACPR", "Gaussian filter", "nOffsets 1.5", set(4, Input::number(1.5)), host::id::NonInteger},
        {"ACPR", "Gaussian filter", "nOffsets -1", set(4, Input::number(-1)), host::id::Negative},
        {"ACPR", "Gaussian filter", "nOffsets past the offsets", set(4, Input::number(4)), host::id::IndexOutOfRange},
        {"ACPR", "no filter", "negative power in an adjacent channel",
         [](EntryCase& c) {
             // Indexing is unchecked here, so the case needs at least 60 samples.
             for (size_t i = 0; i < 60; ++i) c.inputs[0].numbers[i] = -1;
         },
         msg::ElFunDomainError},
        {"ACPR", "root-raised-cosine filter", "Pxx and f of different lengths with a filter", truncate(0, 299),
         host::id::SizeMismatch},
        {"HarmonicDistortion", "ten harmonics", "numHarmonics 2.5", set(6, Input::number(2.5)), host::id::NonInteger},
        {"HarmonicDistortion", "ten harmonics", "numHarmonics NaN", set(6, Input::number(NAN)), host::id::Negative},
        {"HarmonicDistortion", "two-sided", "numHarmonics 0 after the negative half is dropped",
         set(6, Input::number(0)), host::id::IndexOutOfRange},
        {"HarmonicDistortion", "power spectrum in dB", "numHarmonics 0 after dB became powers",
         set(6, Input::number(0)), host::id::IndexOutOfRange},
        {"HarmonicDistortion", "ten harmonics", "empty xdata", set(0, Input::column({})), host::id::IndexOutOfRange},
        {"HarmonicDistortion", "ten harmonics", "xdata and ydata of different lengths",
         [](EntryCase& c) {
             // Three positions against five values: both columns are replaced so that the lengths
             // differ while ydata still has several peaks.
             c.inputs[0] = Input::column({0, 1, 2});
             c.inputs[1] = Input::column({1, 0.1, 5, 0.1, 9});
         },
         msg::DotInputSizeMismatch},
        {"ImodDistortion", "two tones", "densities in dB and a negative rbw: negative powers",
         [](EntryCase& c) {
             // A density of 1 becomes 0 and 0.01 becomes -20. This goes together with the flag set
             // below, which declares the values to be in dB.
             for (double& v : c.inputs[1].numbers) v = 10 * std::log10(v);
             c.inputs[2] = Input::number(-1);
             c.inputs[4] = Input::logical(true);
         },
         msg::ElFunDomainError},
        {"ImodDistortion", "two tones", "empty xdata", set(0, Input::column({})), host::id::IndexOutOfRange},
        {"ImodDistortion", "two tones", "one-element xdata",
         [](EntryCase& c) {
             // A single position leaves no spacing between neighbours, while ydata keeps three
             // values.
             c.inputs[0] = Input::column({0});
             c.inputs[1] = Input::column({1, 0.1, 5});
         },
         msg::PotentialVectorVector},
        {"Statistics", "noise", "empty y", set(1, Input::column({})), msg::MinOrMaxVarDimZero},
        {"Statistics", "noise", "x shorter than y", truncate(0, 10), host::id::IndexOutOfRange},
    };
    cases.insert(cases.end(), specific.begin(), specific.end());
    return cases;
}

TEST_F(CallerDataTest, EveryFailedCallLeavesEveryInputAsItWas) {
    const std::vector<EntryCase> representative = representativeCases(300);
    for (const ErrorCase& e : errorCases()) {
        EntryCase c = caseOf(representative, e.entry, e.base);
        e.change(c);
        // The inputs are built anew for each form of ownership, so the second run does not depend
        // on what the first left behind. Lent arrays refer to elements of c, which therefore has
        // to outlive them.
        for (const bool lent : {false, true}) {
            const std::string where = std::string(e.entry) + ", " + e.what + (lent ? ", lent" : ", owned");
            const std::vector<host::ArrayPtr> inputs = hostInputs(c, lent);
            // Taken before the call, as the reference for the comparison after it.
            const std::string bytes = arrayBytes(inputs);
            try {
                callCase(c, inputs);
                // Does not end the test, so the inputs are still compared and the remaining cases
                // still run.
                ADD_FAILURE() << where << ": succeeded";
            } catch (const host::CallError& error) {
                EXPECT_EQ(error.report().identifier, e.identifier) << where << ": " << error.what();
            }
            // Stands after the handler so that it runs whether the call threw or not.
            EXPECT_EQ(arrayBytes(inputs), bytes) << where;
        }
    }
}

// Each error case meets each kind of fault at successive points, so a call can end with either the
// injected fault or its own error. The result of sweepFault is not held to a minimum here, unlike
// in the allocation sweep.
TEST_F(CallerDataTest, AFaultBeforeTheErrorEndsTheCallCleanly) {
    const std::vector<EntryCase> representative = representativeCases(300);
    for (const ErrorCase& e : errorCases()) {
        EntryCase c = caseOf(representative, e.entry, e.base);
        e.change(c);
        // Extends the label so that a failure names the change too, for example "noise, empty y".
        c.label += std::string(", ") + e.what;
        for (const Fault* fault : {&hostAllocationFault, &operatorNewFault, &interruptFault}) sweepFault(c, *fault);
    }
}

}  // namespace
}  // namespace quillet::test
