// Every message identifier the module raises: one table of the identifier,
// the kinds and meaning of its arguments in order, and the message
// text a host shows for it (%1, %2, ...: the arguments). The constants below
// name its rows, our host words its messages from it, and docs/identifiers.md
// lists it (checked by the IdentifierTable tests).
#pragma once

#include <string_view>

namespace quillet::msg {

struct MessageEntry {
    const char* identifier;
    const char* kinds;      // the kind of each argument in order, "int32" or "string"; "" for none
    const char* arguments;  // what the arguments are, or "none"
    const char* text;
};

inline constexpr MessageEntry moduleMessages[] = {
    {"VEKRT:runTime:WrongNumberOfInputs", "int32 string", "expected input count, entry-point name",
     "%2 expects %1 inputs after the entry-point name."},
    {"VEKRT:runTime:TooManyOutputArguments", "string", "entry-point name",
     "Too many outputs were requested from %1."},
    {"Vantor:toolbox:int_forloop_overflow", "string", "\"int32\"",
     "A loop bound equals the largest %1 value, so the loop could never end."},
    {"Vantor:builtins:AssertionFailed", "", "none", "An internal assertion failed."},
    {"Vantor:FE:PotentialVectorVector", "", "none",
     "A one-element vector was cut to a number of positions other than one."},
    {"Vantor:FE:PotentialMatrixMatrix", "", "none",
     "A one-row matrix was cut to a number of positions other than one."},
    {"Vantor:toolbox:vek_min_or_max_varDimZero", "", "none", "The extremes of an empty vector are undefined."},
    {"Vantor:toolbox:ElFunDomainError", "string", "function name, \"log10\" or \"sqrt\"",
     "%1 was given a negative argument."},
    {"ORVEX:dimagree", "", "none", "Element-wise operation on vectors of different lengths."},
    {"Vantor:toolbox:vek_setop_unsortedA", "", "none", "The first input of a set operation is not sorted."},
    {"Vantor:toolbox:vek_setop_unsortedB", "", "none", "The second input of a set operation is not sorted."},
    {"ORVEX:subsdeldimmismatch", "", "none", "Deletion names a position beyond the end of the array."},
    {"Vantor:ORVEX:innerdim", "", "none", "Inner dimensions of a product do not agree."},
    {"ORVEX:dot:InputSizeMismatch", "", "none", "Dot product of vectors of different lengths."},
    {"Vantor:ORVEX:NonIntegerInput", "int32 int32", "lowest, highest allowed value: -2147483648, 2147483647",
     "The value must be an integer between %1 and %2."},
};

// The identifier of a row of `table`; naming one that the table does not
// hold fails to compile.
template <size_t N>
constexpr const char* listedIn(const MessageEntry (&table)[N], std::string_view identifier) {
    for (const MessageEntry& entry : table)
        if (identifier == entry.identifier) return entry.identifier;
    throw "identifier missing from its message table";
}

inline constexpr const char* WrongNumberOfInputs = listedIn(moduleMessages, "VEKRT:runTime:WrongNumberOfInputs");
inline constexpr const char* TooManyOutputArguments =
    listedIn(moduleMessages, "VEKRT:runTime:TooManyOutputArguments");
inline constexpr const char* ForLoopOverflow = listedIn(moduleMessages, "Vantor:toolbox:int_forloop_overflow");
inline constexpr const char* AssertionFailed = listedIn(moduleMessages, "Vantor:builtins:AssertionFailed");
inline constexpr const char* PotentialVectorVector = listedIn(moduleMessages, "Vantor:FE:PotentialVectorVector");
inline constexpr const char* PotentialMatrixMatrix = listedIn(moduleMessages, "Vantor:FE:PotentialMatrixMatrix");
inline constexpr const char* MinOrMaxVarDimZero =
    listedIn(moduleMessages, "Vantor:toolbox:vek_min_or_max_varDimZero");
inline constexpr const char* ElFunDomainError = listedIn(moduleMessages, "Vantor:toolbox:ElFunDomainError");
inline constexpr const char* DimAgree = listedIn(moduleMessages, "ORVEX:dimagree");
inline constexpr const char* SetopUnsortedA = listedIn(moduleMessages, "Vantor:toolbox:vek_setop_unsortedA");
inline constexpr const char* SetopUnsortedB = listedIn(moduleMessages, "Vantor:toolbox:vek_setop_unsortedB");
inline constexpr const char* SubsDelDimMismatch = listedIn(moduleMessages, "ORVEX:subsdeldimmismatch");
inline constexpr const char* InnerDim = listedIn(moduleMessages, "Vantor:ORVEX:innerdim");
inline constexpr const char* DotInputSizeMismatch = listedIn(moduleMessages, "ORVEX:dot:InputSizeMismatch");
inline constexpr const char* NonIntegerInput = listedIn(moduleMessages, "Vantor:ORVEX:NonIntegerInput");

}  // namespace quillet::msg
