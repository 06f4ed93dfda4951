// Results read back as values: doubles with their extents, logical and char
// arrays, records with ordered fields (an empty field reads as 0x0 double),
// and the accessors' refusals.
#include <optional>

#include "quillet/quillet.h"
#include "quillet/values_internal.h"
#include "support/expected_entry_points.h"
#include "support/test_support.h"

namespace quillet::test {
namespace {

class ApiResultsTest : public LeakCheckedTest {};

// Builds a 1x2 record in which each element sets only two of the four fields, so that one
// conversion covers set fields, unset ones and a record within a record.
TEST_F(ApiResultsTest, HostArraysOfEveryClassBecomeValues) {
    ArrayPtr record = host::newRecordArray(1, 2, {"m", "flags", "name", "inner"});
    ArrayPtr m = host::newDoubleMatrix(2, 3);
    for (int i = 0; i < 6; ++i) host::doubleData(m.get())[i] = i + 0.5;
    // The field takes over the array and `m` is given up by the move, so its data has to be
    // written before this line.
    host::setRecordField(record.get(), 0, "m", std::move(m));
    ArrayPtr flags = host::newLogicalMatrix(1, 2);
    // Only the second flag is written; the expected {0, 1} relies on a new logical matrix starting
    // out false.
    static_cast<bool*>(qrt_arrayData(flags.get()))[1] = true;
    host::setRecordField(record.get(), 0, "flags", std::move(flags));
    host::setRecordField(record.get(), 1, "name", host::newCharRow("peak"));
    ArrayPtr inner = host::newRecordArray(1, 1, {"v"});
    host::setRecordField(inner.get(), 0, "v", host::newDoubleScalar(-0.0));
    host::setRecordField(record.get(), 1, "inner", std::move(inner));

    const Value value = toValue(record.get());
    EXPECT_EQ(value.cls, ValueClass::Record);
    EXPECT_EQ(value.dims, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(value.fieldNames, (std::vector<std::string>{"m", "flags", "name", "inner"}));
    const Matrix read = matrixOf(fieldOf(value, 0, "m"));
    EXPECT_EQ(read.rows, 2);
    EXPECT_EQ(read.cols, 3);
    EXPECT_EQ(read.values, (std::vector<double>{0.5, 1.5, 2.5, 3.5, 4.5, 5.5}));
    EXPECT_EQ(fieldOf(value, 0, "flags").logicals, (std::vector<uint8_t>{0, 1}));
    EXPECT_EQ(fieldOf(value, 1, "name").text, "peak");
    // Compared by bits because -0.0 == 0.0 holds; the sign must survive the way through the inner
    // record.
    EXPECT_TRUE(sameBits(scalarOf(fieldOf(fieldOf(value, 1, "inner"), 0, "v")), -0.0));
    // `m` was set in element 0 only, so element 1 shows how a field never set is read.
    const Value& empty = fieldOf(value, 1, "m");
    EXPECT_EQ(empty.cls, ValueClass::Double);
    EXPECT_EQ(empty.dims, (std::vector<int32_t>{0, 0}));
}

// The type of the exception tells the cause: out_of_range for a field or element that is not
// there, invalid_argument for a value of the wrong class. Asking a plain number for a field counts
// as the former.
TEST_F(ApiResultsTest, AccessorsRefuseWhatTheValueIsNot) {
    const std::vector<Value> r = quillet::call("Statistics", {std::vector<double>{1, 2}, std::vector<double>{3, 4}}, 1);
    EXPECT_THROW(fieldOf(r[0], 0, "x"), std::out_of_range);
    ArrayPtr text = host::newCharRow("ab");
    EXPECT_THROW(scalarOf(toValue(text.get())), std::invalid_argument);
    EXPECT_THROW(matrixOf(toValue(text.get())), std::invalid_argument);
    ArrayPtr record = host::newRecordArray(1, 1, {"a"});
    const Value records = toValue(record.get());
    // The record has one element, so index 1 is the first one past its end.
    EXPECT_THROW(fieldOf(records, 1, "a"), std::out_of_range);
    EXPECT_THROW(fieldOf(records, 0, "b"), std::out_of_range);
}

// The functions by meaning read 1x1 results straight from the host arrays:
// the same bits as from their values, and the same refusals.
TEST_F(ApiResultsTest, ScalarsReadFromHostArraysAsFromTheirValues) {
    ArrayPtr complex = host::newComplexMatrix(1, 1);
    // Both parts are written while `complex` still owns the array; it is moved into the list
    // further down.
    host::doubleData(complex.get())[0] = 2.5;
    host::imagData(complex.get())[0] = 1.0;
    std::vector<ArrayPtr> arrays;
    arrays.push_back(host::newDoubleScalar(-0.0));
    arrays.push_back(host::newLogicalScalar(true));
    arrays.push_back(host::newLogicalScalar(false));
    arrays.push_back(std::move(complex));
    arrays.push_back(host::newDoubleRow({1.0, 2.0}));
    arrays.push_back(host::newDoubleMatrix(0, 0));
    arrays.push_back(host::newCharRow("a"));
    arrays.push_back(host::newRecordArray(1, 1, {"a"}));
    // Takes a host array or a Value and turns a refusal into nullopt, so both ways of reading can
    // be compared. An exception of another type is not caught and fails the test.
    const auto read = [](const auto& from) -> std::optional<double> {
        try {
            return scalarOf(from);
        } catch (const std::invalid_argument&) {
            return std::nullopt;
        }
    };
    // The test does not say which arrays are refused, only that both ways agree: either both give
    // the same bits or both refuse.
    for (const ArrayPtr& array : arrays) {
        const Value value = toValue(array.get());
        // The arrays have no names, so a failure is told by class and element count.
        const std::string what = std::string(className(value.cls)) + " of " + std::to_string(elementCount(value));
        const std::optional<double> fromArray = read(array.get());
        const std::optional<double> fromValue = read(value);
        // ASSERT, because both optionals are dereferenced next and only `fromValue` is tested
        // there.
        ASSERT_EQ(fromArray.has_value(), fromValue.has_value()) << what;
        if (fromValue) {
            EXPECT_TRUE(sameBits(*fromArray, *fromValue)) << what;
        }
    }
}

// Asking for 0 results still gives max(0, 1) = 1, and asking for 8 gives 8. The first result must
// be the same however many are asked for.
TEST_F(ApiResultsTest, CallReturnsAsManyResultsAsAskedAndAtLeastOne) {
    const std::vector<double> x{0, 1}, y{3, 4};
    for (int32_t nargout : {0, 1, 5, 8}) {
        const std::vector<Value> r = quillet::call("Statistics", {x, y}, nargout);
        ASSERT_EQ(r.size(), static_cast<size_t>(std::max(nargout, 1)));
        EXPECT_EQ(r[0].dims, (std::vector<int32_t>{1, 1}));
        EXPECT_EQ(scalarOf(r[0]), 4.0);
    }
}

TEST_F(ApiResultsTest, EntryPointTableComesFromTheModule) {
    const auto& expected = expectedEntryPoints;
    const std::vector<EntryPointInfo> entries = entryPoints();
    // Stops the test before the loop if the count is off, since `expected` is indexed by the
    // position in `entries`. The order of the entry points is thus checked along with their
    // contents.
    ASSERT_EQ(entries.size(), 8u);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].inputs, expected[i].inputs);
        EXPECT_EQ(entries[i].outputs, expected[i].outputs);
        // One entry for each input, all 0: no entry point here may report a constant input.
        EXPECT_EQ(entries[i].constantInputs, std::vector<uint8_t>(static_cast<size_t>(expected[i].inputs), 0));
    }
}

}  // namespace
}  // namespace quillet::test
