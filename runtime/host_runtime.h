// The operations the module needs from the host run-time. Every computation
// reaches the host only through these declarations, so any host that
// implements them can load and run the module. Operations that raise never
// return: the host unwinds the whole call.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillet {

// Static description of a call or check position, used by the host to word
// its messages and to report the chain of sites that led to an error.
struct SiteRecord {
    const char* arrayName;
    const char* functionName;
    const char* file;
    int32_t line;
    int32_t column;
};

struct RootContext;  // owned by the host
struct HostArray;    // opaque handle to a host array

// The chain of call and check sites; lives on the stack of its creator.
struct CallContext {
    const SiteRecord* site;
    RootContext* root;
    const CallContext* prev;
};

// A typed message argument: a 32-bit integer or a character string.
struct MessageArg {
    enum class Kind : uint8_t { Int32, String };
    Kind kind;
    int32_t intValue;
    int32_t length;
    const char* chars;
};

inline MessageArg messageInt(int32_t value) { return {MessageArg::Kind::Int32, value, 0, nullptr}; }
MessageArg messageString(const char* text);

// The record the module hands to the host when it creates its root context.
// The module reads none of its fields.
struct ModuleContextRecord {
    bool firstTime;
    bool initialized;
    uint32_t runtimeVersion;
    void* errorFunction;
    const char* moduleName;
    void* callStack;
    bool debug;
    uint32_t hostWords[4];
    void* hostSlot;
};

// Host class codes; 6 is the host's code for real double arrays.
enum class HostClass : int32_t { Record = 2, Logical = 3, Char = 4, Double = 6 };

using FreeRoutine = void (*)(void* ownerSlot);

namespace rt {

// Context
RootContext* createRootContext(ModuleContextRecord* record, int32_t workerCount);
void destroyRootContext(RootContext* root);
void enterRuntimeStack(RootContext* root);
void leaveRuntimeStack(RootContext* root);
void firstTimeInit(RootContext* root);
void clearAllocCount();
void registerAtExit(void (*routine)());

// Interrupt: callers test the flag and call pollInterrupt only when it is set.
volatile uint8_t* interruptFlagAddress();
void pollInterrupt(const CallContext* ctx);

// Dispatch
int32_t resolveEntryPoint(const CallContext* ctx, int32_t inCount, HostArray* const* inHandles,
                          const char* const* names, int32_t nameCount);
void returnArrays(int32_t count, HostArray* const* slots);

// Errors
[[noreturn]] void raiseError(const CallContext* ctx, const SiteRecord* site, const char* identifier,
                             int32_t argCount, const MessageArg* args);
[[noreturn]] void raiseAllocationError(const CallContext* ctx, const SiteRecord* site);
[[noreturn]] void raiseDivisionByZero(const CallContext* ctx, const SiteRecord* site);

// Failure reporters of the checks; the tests themselves are inline in
// runtime/runtime_checks.h so that hot loops pay no call on success.
[[noreturn]] void failIndex(const CallContext* ctx, int32_t index, int32_t lo, int32_t hi,
                            const SiteRecord* site);
[[noreturn]] void failInteger(const CallContext* ctx, double value, const SiteRecord* site);
[[noreturn]] void failNonNegative(const CallContext* ctx, double value, const SiteRecord* site);
[[noreturn]] void failSizeEqual(const CallContext* ctx, int32_t expected, int32_t actual,
                                const SiteRecord* site);
[[noreturn]] void failSubAssignSize(const CallContext* ctx, int32_t targetCount, int32_t sourceCount,
                                    const SiteRecord* site);
[[noreturn]] void failLoopRange(const CallContext* ctx, double first, double step, double last,
                                const SiteRecord* site);
[[noreturn]] void failSizeMul(const CallContext* ctx, int64_t a, int64_t b, const SiteRecord* site);

// Memory: null on failure; the caller raises raiseAllocationError.
void* hostMalloc(size_t bytes);
void* hostCalloc(size_t count, size_t elementBytes);
void hostFree(void* block);
void* outputMalloc(size_t bytes);

// Heap-reference stack
void heapStackEnter();
void heapStackLeave();
void heapStackPush(const CallContext* ctx, void* ownerSlot, FreeRoutine routine);

// Host arrays
HostArray* aliasArray(HostArray* array);
void destroyArray(HostArray* array);
HostArray* assignArray(HostArray* array);
HostArray* protectArray(HostArray* array);
// Fails unless the array is real, of the class and exactly rows x cols.
void checkClassAndSize(const CallContext* ctx, HostArray* array, const char* argName, HostClass cls,
                       int32_t rows, int32_t cols, const SiteRecord* site);
// Fails unless the array is real and of the class; a dimension with
// variable[d] set may be anything up to maxDims[d] (-1: unbounded), the
// others must equal maxDims[d]. Writes the actual extents.
void checkClassAndVarSize(const CallContext* ctx, HostArray* array, const char* argName,
                          HostClass cls, const int32_t maxDims[2], const bool variable[2],
                          int32_t actualDims[2], const SiteRecord* site);
void* arrayData(HostArray* array);
void setArrayData(HostArray* array, void* buffer);
void setArrayDimensions(HostArray* array, int32_t dimCount, const int32_t* dims);
HostArray* createNumericArray(int32_t dimCount, const int32_t* dims, HostClass cls, bool complex);
HostArray* createDoubleScalar(double value);
HostArray* createLogicalMatrix(int32_t rows, int32_t cols);
HostArray* createString(const char* text);
HostArray* createRecordArray(int32_t dimCount, const int32_t* dims, int32_t fieldCount,
                             const char* const* fieldNames);
void setField(HostArray* record, int32_t index, const char* fieldName, HostArray* value);
void importCharArray(const CallContext* ctx, HostArray* array, char* destination, int32_t count);
HostArray* rebuildSerialized(const char* const* pieces, int32_t pieceCount, int32_t serializedBytes);
const char* hostVersion();

}  // namespace rt
}  // namespace quillet

namespace quillet::rt {
// The numbers our host defines for its plug-in interface: the release the
// module is built for and the version of the interface it targets.
inline constexpr uint32_t BuildRelease = 2026;
inline constexpr uint32_t InterfaceVersion = 1;
inline constexpr uint32_t RuntimeVersion = 1;
}  // namespace quillet::rt
