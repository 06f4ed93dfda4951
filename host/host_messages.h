// The identifiers our host raises for its own errors, in one table with their
// arguments and message texts (docs/identifiers.md lists it), and the wording
// of every identifier it reports: its own and the module's
// (runtime/message_ids.h).
#pragma once

#include <string>
#include <vector>

#include "host/host_api.h"
#include "runtime/message_ids.h"

namespace quillet::host {

// Ties each host error to its wording: a row holds the identifier, the types of its arguments,
// their meaning, and the text whose marks take them. The constants in namespace id are looked up
// here at compile time, and raising code names an error through them. When a report is worded,
// findMessage searches the module's table first and this one second, and messageText fills the
// marks. Mark %n takes the argument at index n - 1, so a row and the code that raises it must
// agree on number and order.
inline constexpr msg::MessageEntry hostMessages[] = {
    {"QHOST:dispatch:missingEntryPointName", "", "none", "No entry-point name was given as the first input."},
    {"QHOST:dispatch:entryPointNameNotChar", "string", "class of the first input",
     "The entry-point name must be char, not %1."},
    {"QHOST:dispatch:unknownEntryPoint", "string", "the name", "There is no entry point named '%1'."},
    {"QHOST:import:wrongClass", "string string string", "argument, expected class, actual class",
     "Input '%1' must be of class %2, not %3."},
    {"QHOST:import:complexInput", "string", "argument", "Input '%1' must be real, not complex."},
    {"QHOST:import:wrongSize", "string string string", "argument, expected extents with N for any, actual extents",
     "Input '%1' must be of size %2, not %3."},
    {"QHOST:check:indexOutOfRange", "int32 int32 int32", "index, lowest, highest",
     "Index %1 is outside the range %2 to %3."},
    {"QHOST:check:nonInteger", "string", "the value", "The value %1 must be an integer."},
    {"QHOST:check:negative", "string", "the value", "The value %1 must not be negative."},
    {"QHOST:check:sizeMismatch", "int32 int32", "expected, actual element counts",
     "Sizes do not agree: %1 elements expected, %2 given."},
    {"QHOST:check:subAssignMismatch", "int32 int32", "target, source element counts",
     "Assignment of %2 elements into %1 places."},
    {"QHOST:check:loopRange", "string string string", "first, step, last",
     "The loop from %1 by %2 to %3 is not a valid range."},
    {"QHOST:check:sizeOverflow", "string string", "the two factors",
     "The size %1 x %2 does not fit a 32-bit count."},
    {"QHOST:memory:outOfMemory", "", "none", "Out of memory."},
    {"QHOST:math:divisionByZero", "", "none", "Division by zero."},
    {"QHOST:runtime:interrupted", "", "none", "The call was interrupted."},
    {"QHOST:runtime:internalError", "string", "what went wrong", "Internal error: %1."},
};

namespace id {
inline constexpr const char* MissingEntryPointName =
    msg::listedIn(hostMessages, "QHOST:dispatch:missingEntryPointName");
inline constexpr const char* EntryPointNameNotChar =
    msg::listedIn(hostMessages, "QHOST:dispatch:entryPointNameNotChar");
inline constexpr const char* UnknownEntryPoint = msg::listedIn(hostMessages, "QHOST:dispatch:unknownEntryPoint");
inline constexpr const char* WrongClass = msg::listedIn(hostMessages, "QHOST:import:wrongClass");
inline constexpr const char* ComplexInput = msg::listedIn(hostMessages, "QHOST:import:complexInput");
// The last two arguments are extents already turned into text by describeDims, so the message
// takes arrays with any number of dimensions.
inline constexpr const char* WrongSize = msg::listedIn(hostMessages, "QHOST:import:wrongSize");
// Index first, then the bounds: 7, 1 and 5 read as "Index 7 is outside the range 1 to 5."
inline constexpr const char* IndexOutOfRange = msg::listedIn(hostMessages, "QHOST:check:indexOutOfRange");
// The value travels as text, since a numeric argument is an int32_t and could not carry 2.5.
inline constexpr const char* NonInteger = msg::listedIn(hostMessages, "QHOST:check:nonInteger");
inline constexpr const char* Negative = msg::listedIn(hostMessages, "QHOST:check:negative");
inline constexpr const char* SizeMismatch = msg::listedIn(hostMessages, "QHOST:check:sizeMismatch");
// The target's count comes first although the text names the source first: 6 and 4 read as
// "Assignment of 4 elements into 6 places."
inline constexpr const char* SubAssignMismatch = msg::listedIn(hostMessages, "QHOST:check:subAssignMismatch");
inline constexpr const char* LoopRange = msg::listedIn(hostMessages, "QHOST:check:loopRange");
inline constexpr const char* SizeOverflow = msg::listedIn(hostMessages, "QHOST:check:sizeOverflow");
// hostOperation turns a std::bad_alloc into this error, and raiseBuilt ends here too when its
// arguments cannot be built. It takes no arguments, so raising it needs no argument strings.
inline constexpr const char* OutOfMemory = msg::listedIn(hostMessages, "QHOST:memory:outOfMemory");
inline constexpr const char* DivisionByZero = msg::listedIn(hostMessages, "QHOST:math:divisionByZero");
inline constexpr const char* Interrupted = msg::listedIn(hostMessages, "QHOST:runtime:interrupted");
inline constexpr const char* InternalError = msg::listedIn(hostMessages, "QHOST:runtime:internalError");
}  // namespace id

// The entry of an identifier in the module's table or ours; null when neither
// holds it.
const msg::MessageEntry* findMessage(const std::string& identifier);

// The readable text of an identifier with its arguments, prefixed by the
// entry point when one is known.
std::string messageText(const std::string& entryPoint, const std::string& identifier,
                        const std::vector<MessageValue>& arguments);

}  // namespace quillet::host
