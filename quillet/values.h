// The values a C++ program passes to a call and gets back from it: inputs
// built from C++ values, results read back as values, 2-D arrays and records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The class of a value, as the host knows it.
enum class ValueClass : int32_t { Record = 2, Logical = 3, Char = 4, Double = 6 };
// Its name: "double", "logical", "char" or "struct".
const char* className(ValueClass cls);

// A 2-D double array, elements in column-major order (rows * cols of them).
struct Matrix {
    int32_t rows = 0;
    int32_t cols = 0;
    std::vector<double> values;
};

// One input of a call, converted implicitly from a C++ value:
//   double, int      -> 1x1 double        bool            -> 1x1 logical
//   const char*, std::string -> 1xK char  std::vector<double> -> Nx1 double column
//   Matrix           -> rows x cols double
// Vectors and matrices held by the caller (lvalues) are lent to the host
// without a copy: they must outlive the Arg and stay unchanged meanwhile; the
// module never writes into them. Temporaries are moved into the Arg.
struct Arg {
    Arg(double value);
    Arg(int value);
    Arg(bool value);
    Arg(const char* characters);
    Arg(const std::string& characters);
    Arg(const std::vector<double>& column);
    Arg(std::vector<double>&& column);
    Arg(const Matrix& matrix);
    Arg(Matrix&& matrix);
    Arg() = default;

    ValueClass cls = ValueClass::Double;
    int32_t rows = 0;
    int32_t cols = 0;
    const double* lent = nullptr;  // double elements lent by the caller, or null
    const double* imag = nullptr;  // imaginary parts lent by the caller: a complex array
    std::vector<double> numbers;   // double elements the Arg holds itself
    std::vector<uint8_t> logicals; // logical elements, column-major, 0 or 1
    std::string text;              // char elements the Arg holds itself
    const char* lentChars = nullptr;  // or rows * cols char elements lent by the caller
};

// Inputs lent from memory the caller keeps alive and unchanged: a column of
// `count` doubles, and a rows x cols matrix in column-major order.
Arg column(const double* data, std::size_t count);
Arg matrix(int32_t rows, int32_t cols, const double* data);
// A 1xN double row (fixed-row inputs), copied.
Arg row(const std::vector<double>& values);
// A rows x cols complex array over the caller's column-major real and
// imaginary parts, lent like matrix().
Arg complexMatrix(int32_t rows, int32_t cols, const double* real, const double* imag);
// A rows x cols char array of column-major characters.
Arg charMatrix(int32_t rows, int32_t cols, std::string text);
// A 1xK char row lent from characters the caller keeps alive and unchanged
// (a string literal, say), like column().
Arg charRow(std::string_view characters);
// A rows x cols logical array, column-major, copied.
Arg logicals(int32_t rows, int32_t cols, std::vector<uint8_t> values);

// A result read back from the host: its class, its extents (at least two),
// and the elements of its class.
struct Value {
    ValueClass cls = ValueClass::Double;
    std::vector<int32_t> dims;
    std::vector<double> numbers;          // double: column-major
    std::vector<uint8_t> logicals;        // logical: column-major, 0 or 1
    std::string text;                     // char
    std::vector<std::string> fieldNames;  // record: the field names in order
    // Record: the field values, element i and field f at i * fieldNames.size()
    // + f (elements in column-major order); an empty field reads as 0x0 double.
    std::vector<Value> fields;
};

// The number of elements (the product of the extents).
int32_t elementCount(const Value& value);
// The element of a 1x1 double or logical value; std::invalid_argument otherwise.
double scalarOf(const Value& value);
// A 2-D double value as a Matrix; std::invalid_argument otherwise.
Matrix matrixOf(const Value& value);
// Field `name` of element `index` (0-based) of a record value;
// std::out_of_range when there is no such element or field.
const Value& fieldOf(const Value& record, int32_t index, std::string_view name);

}  // namespace quillet
