#include "host/host_messages.h"

#include <map>

namespace quillet::host {
namespace {

// Templates: %1, %2, ... stand for the arguments in order.
const std::map<std::string, std::string>& templates() {
    static const std::map<std::string, std::string> table{
        // the module's identifiers
        {"VEKRT:runTime:WrongNumberOfInputs", "%2 expects %1 inputs after the entry-point name."},
        {"VEKRT:runTime:TooManyOutputArguments", "Too many outputs were requested from %1."},
        {"Vantor:toolbox:int_forloop_overflow",
         "A loop bound equals the largest %1 value, so the loop could never end."},
        {"Vantor:builtins:AssertionFailed", "An internal assertion failed."},
        {"Vantor:FE:PotentialVectorVector",
         "A one-element vector was cut to a number of positions other than one."},
        {"Vantor:FE:PotentialMatrixMatrix",
         "A one-row matrix was cut to a number of positions other than one."},
        {"Vantor:toolbox:vek_min_or_max_varDimZero",
         "The extremes of an empty vector are undefined."},
        {"Vantor:toolbox:ElFunDomainError", "%1 was given a negative argument."},
        {"ORVEX:dimagree", "Element-wise operation on vectors of different lengths."},
        {"Vantor:toolbox:vek_setop_unsortedA", "The first input of a set operation is not sorted."},
        {"Vantor:toolbox:vek_setop_unsortedB", "The second input of a set operation is not sorted."},
        {"ORVEX:subsdeldimmismatch", "Deletion names a position beyond the end of the array."},
        {"Vantor:ORVEX:innerdim", "Inner dimensions of a product do not agree."},
        {"ORVEX:dot:InputSizeMismatch", "Dot product of vectors of different lengths."},
        {"Vantor:ORVEX:NonIntegerInput", "The value must be an integer between %1 and %2."},
        {"Vantor:ORVEX:pmaxsize", "The array would exceed the largest allowed size."},
        // our host's identifiers
        {id::MissingEntryPointName, "No entry-point name was given as the first input."},
        {id::EntryPointNameNotChar, "The entry-point name must be char, not %1."},
        {id::UnknownEntryPoint, "There is no entry point named '%1'."},
        {id::WrongClass, "Input '%1' must be of class %2, not %3."},
        {id::ComplexInput, "Input '%1' must be real, not complex."},
        {id::WrongSize, "Input '%1' must be of size %2, not %3."},
        {id::IndexOutOfRange, "Index %1 is outside the range %2 to %3."},
        {id::NonInteger, "The value %1 must be an integer."},
        {id::Negative, "The value %1 must not be negative."},
        {id::SizeMismatch, "Sizes do not agree: %1 elements expected, %2 given."},
        {id::SubAssignMismatch, "Assignment of %2 elements into %1 places."},
        {id::LoopRange, "The loop from %1 by %2 to %3 is not a valid range."},
        {id::SizeOverflow, "The size %1 x %2 does not fit a 32-bit count."},
        {id::OutOfMemory, "Out of memory."},
        {id::DivisionByZero, "Division by zero."},
        {id::Interrupted, "The call was interrupted."},
        {id::InternalError, "Internal error: %1."},
    };
    return table;
}

std::string argumentText(const MessageValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    return std::to_string(std::get<int32_t>(value));
}

}  // namespace

std::string messageText(const std::string& entryPoint, const std::string& identifier,
                        const std::vector<MessageValue>& arguments) {
    const auto found = templates().find(identifier);
    std::string text = found == templates().end() ? identifier : found->second;
    for (size_t i = arguments.size(); i-- > 0;) {
        const std::string mark = "%" + std::to_string(i + 1);
        const std::string value = argumentText(arguments[i]);
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return entryPoint.empty() ? text : entryPoint + ": " + text;
}

}  // namespace quillet::host
