// Our host run-time, seen from a host program (the front ends and tests):
// building host arrays, calling a module through its gateway, reading the
// results, and the error report of a failed call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "quillet/error_report.h"
#include "runtime/host_runtime.h"

namespace quillet {

// Host class codes of host arrays, as the host program sees them.
enum class HostClass : int32_t {
    Record = QRT_CLASS_RECORD,
    Logical = QRT_CLASS_LOGICAL,
    Char = QRT_CLASS_CHAR,
    Double = QRT_CLASS_DOUBLE
};

}  // namespace quillet

namespace quillet::host {

// The module's gateway export.
using Gateway = void (*)(int32_t outCount, HostArray** outSlots, int32_t inCount, HostArray** inHandles);

// Releases an array the host program owns.
void releaseArray(HostArray* array);
struct ArrayRelease {
    void operator()(HostArray* array) const { releaseArray(array); }
};
using ArrayPtr = std::unique_ptr<HostArray, ArrayRelease>;

// Creation: every array is zero-filled (false, NUL) and owned by the caller.
ArrayPtr newDoubleMatrix(int32_t rows, int32_t cols);
ArrayPtr newDoubleColumn(const std::vector<double>& values);
ArrayPtr newDoubleRow(const std::vector<double>& values);
ArrayPtr newDoubleScalar(double value);
// A rows x cols double array over the caller's column-major elements, without
// a copy. The caller keeps them alive and unchanged while the array exists;
// the host never writes or frees them, and modules write only into private
// copies (protectArray).
ArrayPtr borrowDoubleMatrix(int32_t rows, int32_t cols, const double* data);
ArrayPtr newComplexMatrix(int32_t rows, int32_t cols);
ArrayPtr newLogicalMatrix(int32_t rows, int32_t cols);
// A rows x cols char array of the column-major characters `text` (rows * cols of them).
ArrayPtr newCharMatrix(int32_t rows, int32_t cols, std::string_view text);
// The same over the caller's characters, without a copy, lent as
// borrowDoubleMatrix lends doubles.
ArrayPtr borrowCharMatrix(int32_t rows, int32_t cols, std::string_view text);
ArrayPtr newLogicalScalar(bool value);
ArrayPtr newCharRow(std::string_view text);
ArrayPtr newRecordArray(int32_t rows, int32_t cols, const std::vector<std::string>& fieldNames);
// Stores `value` in field `name` of element `index` (0-based); the record
// takes ownership.
void setRecordField(HostArray* record, int32_t index, const std::string& name, ArrayPtr value);

// Inspection
HostClass arrayClass(const HostArray* array);
const char* className(HostClass cls);
bool isComplex(const HostArray* array);
std::vector<int32_t> arrayDims(const HostArray* array);
int32_t dimensionCount(const HostArray* array);
int32_t elementCount(const HostArray* array);
double* doubleData(HostArray* array);
const double* doubleData(const HostArray* array);
double* imagData(HostArray* array);  // the imaginary parts of a complex array
const bool* logicalData(const HostArray* array);
std::string charText(const HostArray* array);
std::vector<double> doubleValues(const HostArray* array);
// Reads the element of a 1x1 double array (its real part) or logical array
// into `value` as a double; false, leaving `value` as it is, for any other
// array.
bool readScalar(const HostArray* array, double& value);
const std::vector<std::string>& fieldNames(const HostArray* array);
// Field `name` of element `index` (0-based); null when the field is empty.
const HostArray* recordField(const HostArray* record, int32_t index, const std::string& name);

// What a failed call reports is the record the C++ API's Error holds.
using quillet::ErrorReport;
using quillet::MessageValue;

class CallError : public std::runtime_error {
public:
    explicit CallError(ErrorReport report);
    const ErrorReport& report() const { return report_; }

private:
    ErrorReport report_;
};

// Calls the gateway with the inputs (the entry-point name first). Returns the
// results the module handed back (at least one), owned by the caller. On an
// error the call is unwound completely — registered arrays and every buffer
// and array of the call are freed — and CallError is thrown. The caller's
// inputs never change.
std::vector<ArrayPtr> callGateway(Gateway gateway, const std::vector<HostArray*>& inputs,
                                  int32_t outCount);
// The same, handing the results over in `results` (emptied first): a caller
// that calls often keeps the list's room from call to call.
void callGateway(Gateway gateway, const std::vector<HostArray*>& inputs, int32_t outCount,
                 std::vector<ArrayPtr>& results);

// Runs `body` as one call of the host, with a context whose chain starts
// there: for tests and benchmarks of the kernels. A raise inside unwinds it
// like a gateway call (registered arrays freed) and is thrown as CallError.
void runHostCall(const std::function<void(const CallContext* ctx)>& body);

// Runs the at-exit routines modules registered, as when they are unloaded.
void unloadModules();

// Calls from different threads run side by side and share nothing: each
// thread's call has its own state, root context and interrupt flag. A thread
// runs one call at a time.

// Asks every running call to stop; safe to call from a signal handler.
void requestInterrupt();
// From now on this thread's calls listen to `listener` (null: to none), an
// address that names a request; requestInterrupt(listener) asks the calls
// listening to it that run now to stop. Both are async-signal-safe.
void listenForInterrupts(const void* listener);
void requestInterrupt(const void* listener);

// Allocation accounting of the host allocator (every block the module takes
// and every buffer of a host array), summed over the threads.
struct AllocationStats {
    int64_t allocations;  // blocks allocated since start
    int64_t liveBlocks;
    int64_t liveBytes;
    // High-water mark of liveBytes since the last resetPeak: exact while one
    // thread allocates and frees; with several, the sum of each one's
    // high-water mark, which bounds the total's from above (a block freed on
    // another thread than its own leaves its thread's mark as it was).
    int64_t peakBytes;
    int64_t keptBytes;  // freed blocks kept for reuse (see releaseKeptBlocks)
};
AllocationStats allocationStats();
void resetPeak();
// The allocator keeps some freed blocks of kKeptMinBytes to kKeptMaxBytes
// (at most kKeptBlocks of them and kKeptTotalBytes in all, shared by every
// thread) for the next allocation of the same size, which then needs no
// fresh pages from the system; this gives them back, with the small blocks
// this thread keeps (another thread's go when it ends).
constexpr size_t kKeptMinBytes = size_t{128} << 10;  // 128 KiB
constexpr size_t kKeptMaxBytes = size_t{1} << 30;    // 1 GiB
constexpr size_t kKeptTotalBytes = size_t{1} << 30;  // 1 GiB
constexpr int kKeptBlocks = 128;
void releaseKeptBlocks();
// Whether `array` is a real double array the host program owns alone (not
// borrowed, no other reference, not a call's own): one takeDoubleData takes.
bool ownedAlone(const HostArray* array);
// The elements of an array ownedAlone, taken out of it without a copy: the
// array is left 0x0 and the block is the caller's, no longer counted by the
// host. Null when the array has no block; std::invalid_argument for any
// other array.
double* takeDoubleData(HostArray* array);
// Gives a block takeDoubleData took back to the host, from any thread and at
// any time: the host reuses it as it reuses the blocks it frees itself.
void returnTakenBlock(void* block) noexcept;
// A block of `bytes` from the host allocator, a kept one of that
// size when there is one, the caller's as takeDoubleData's blocks are (given
// back by returnTakenBlock); null when none can be had.
void* takeBlock(size_t bytes);
// The faults below are injected into the calling thread's own calls only.
// Makes the k-th module allocation from now (qrt_hostMalloc, qrt_hostCalloc,
// qrt_outputMalloc) fail; 0 disarms. failedAllocations() tells whether it fired.
void failModuleAllocationAt(int64_t k);
bool injectedFailureFired();
// Makes the k-th block the host allocator hands out during calls from now
// fail: the module's blocks and the buffers of the host arrays a call
// creates alike; 0 disarms. injectedHostFailureFired() tells whether it fired.
void failHostAllocationAt(int64_t k);
bool injectedHostFailureFired();
// Makes the k-th interrupt poll of the module from now find a user's break:
// the flag stands raised from the start of every call, the first k - 1 polls
// that see it go on, the k-th raises the interruption error; 0 disarms.
// injectedInterruptFired() tells whether it fired.
void interruptAtPoll(int64_t k);
bool injectedInterruptFired();

}  // namespace quillet::host
