// The identifiers our host raises for its own errors, and the message texts
// of every identifier it reports.
#pragma once

#include <string>
#include <vector>

#include "host/host_api.h"

namespace quillet::host {

namespace id {
inline constexpr const char* MissingEntryPointName = "QHOST:dispatch:missingEntryPointName";
inline constexpr const char* EntryPointNameNotChar = "QHOST:dispatch:entryPointNameNotChar";
inline constexpr const char* UnknownEntryPoint = "QHOST:dispatch:unknownEntryPoint";
inline constexpr const char* WrongClass = "QHOST:import:wrongClass";
inline constexpr const char* ComplexInput = "QHOST:import:complexInput";
inline constexpr const char* WrongSize = "QHOST:import:wrongSize";
inline constexpr const char* IndexOutOfRange = "QHOST:check:indexOutOfRange";
inline constexpr const char* NonInteger = "QHOST:check:nonInteger";
inline constexpr const char* Negative = "QHOST:check:negative";
inline constexpr const char* SizeMismatch = "QHOST:check:sizeMismatch";
inline constexpr const char* SubAssignMismatch = "QHOST:check:subAssignMismatch";
inline constexpr const char* LoopRange = "QHOST:check:loopRange";
inline constexpr const char* SizeOverflow = "QHOST:check:sizeOverflow";
inline constexpr const char* OutOfMemory = "QHOST:memory:outOfMemory";
inline constexpr const char* DivisionByZero = "QHOST:math:divisionByZero";
inline constexpr const char* Interrupted = "QHOST:runtime:interrupted";
inline constexpr const char* InternalError = "QHOST:runtime:internalError";
}  // namespace id

// The readable text of an identifier with its arguments, prefixed by the
// entry point when one is known.
std::string messageText(const std::string& entryPoint, const std::string& identifier,
                        const std::vector<MessageValue>& arguments);

}  // namespace quillet::host
