/* The operations the module needs from the host run-time: a C interface, so
 * that any host can supply them. Every computation reaches the host only
 * through these declarations; the module imports exactly these symbols (the
 * test host_imports checks the plug-in against this list), and this header
 * compiles as C.
 *
 * Only plain C types cross: integers, doubles, bool, pointers, and the C
 * structures below. A handle (qrt_RootContext, qrt_HostArray) is opaque to
 * the module.
 *
 * Unwinding. An operation marked QRT_NORETURN raises: it never returns, and
 * nothing after it in the module runs. Before leaving, the host calls the
 * free routine of every owner slot registered with qrt_heapStackPush and not
 * yet dropped by qrt_heapStackLeave, innermost first, while the module frames
 * that hold those slots still exist. It then leaves every module frame
 * between the raise and xavFunction at once, and reports the error in its
 * own code that called xavFunction; the root context, the run-time stack and
 * the buffers from qrt_outputMalloc of that call are the host's to release.
 * The module's side of the contract: its frames hold nothing but registered
 * slots that needs releasing (no objects with destructors, no handlers that
 * catch), and it makes no call after a raise. Our host leaves the frames by
 * throwing a C++ exception through them, so the module is built with C++
 * exceptions enabled (unwind tables in every frame). Another host may use
 * the platform unwinder likewise, or longjmp past the module frames. After a
 * failed call the module may be called again: every call starts afresh. */
#pragma once

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define QRT_NORETURN [[noreturn]]
extern "C" {
#else
#define QRT_NORETURN _Noreturn
#endif

/* Static description of a call or check position, used by the host to word
 * its messages and to report the chain of sites that led to an error. */
typedef struct qrt_SiteRecord {
    const char* arrayName;
    const char* functionName;
    const char* file;
    int32_t line;
    int32_t column;
} qrt_SiteRecord;

typedef struct qrt_RootContext qrt_RootContext; /* owned by the host */
typedef struct qrt_HostArray qrt_HostArray;     /* opaque handle to a host array */

/* The chain of call and check sites; lives on the stack of its creator. */
typedef struct qrt_CallContext {
    const qrt_SiteRecord* site;
    qrt_RootContext* root;
    const struct qrt_CallContext* prev;
} qrt_CallContext;

/* A typed message argument: a 32-bit integer, or `length` characters. */
enum { QRT_ARG_INT32 = 0, QRT_ARG_STRING = 1 };
typedef struct qrt_MessageArg {
    uint8_t kind; /* QRT_ARG_INT32 or QRT_ARG_STRING */
    int32_t intValue;
    int32_t length;
    const char* chars;
} qrt_MessageArg;

/* The record the module hands to the host when it creates its root context.
 * The module reads none of its fields. */
typedef struct qrt_ModuleContextRecord {
    bool firstTime;
    bool initialized;
    uint32_t runtimeVersion;
    void* errorFunction;
    const char* moduleName;
    void* callStack;
    bool debug;
    uint32_t hostWords[4];
    void* hostSlot;
} qrt_ModuleContextRecord;

/* Host class codes; 6 is the host's code for real double arrays. */
enum { QRT_CLASS_RECORD = 2, QRT_CLASS_LOGICAL = 3, QRT_CLASS_CHAR = 4, QRT_CLASS_DOUBLE = 6 };

typedef void (*qrt_FreeRoutine)(void* ownerSlot);

/* The numbers our host defines for its plug-in interface: the release the
 * module is built for, the version of the interface it targets, and the
 * run-time version word of the context record. */
enum { QRT_BUILD_RELEASE = 2026, QRT_INTERFACE_VERSION = 1, QRT_RUNTIME_VERSION = 1 };

/* Context */
qrt_RootContext* qrt_createRootContext(qrt_ModuleContextRecord* record, int32_t workerCount);
void qrt_destroyRootContext(qrt_RootContext* root);
void qrt_enterRuntimeStack(qrt_RootContext* root);
void qrt_leaveRuntimeStack(qrt_RootContext* root);
void qrt_firstTimeInit(qrt_RootContext* root);
void qrt_clearAllocCount(void);
void qrt_registerAtExit(void (*routine)(void));

/* Interrupt: callers test the flag and call qrt_pollInterrupt only when it is
 * set; it raises the host's interruption error. The flag is written from
 * other threads and from signal handlers: every access to it is atomic
 * (__atomic_load_n / __atomic_store_n, relaxed order, lock-free for one
 * byte and so safe in a signal handler). */
uint8_t* qrt_interruptFlagAddress(void);
void qrt_pollInterrupt(const qrt_CallContext* ctx);

/* Dispatch: the index of the entry point named by inHandles[0] in names, or a
 * raise. */
int32_t qrt_resolveEntryPoint(const qrt_CallContext* ctx, int32_t inCount, qrt_HostArray* const* inHandles,
                              const char* const* names, int32_t nameCount);
void qrt_returnArrays(int32_t count, qrt_HostArray* const* slots);

/* Errors */
QRT_NORETURN void qrt_raiseError(const qrt_CallContext* ctx, const qrt_SiteRecord* site, const char* identifier,
                                 int32_t argCount, const qrt_MessageArg* args);
QRT_NORETURN void qrt_raiseAllocationError(const qrt_CallContext* ctx, const qrt_SiteRecord* site);
QRT_NORETURN void qrt_raiseDivisionByZero(const qrt_CallContext* ctx, const qrt_SiteRecord* site);

/* Failure reporters of the checks; the tests themselves are inline in
 * runtime/runtime_checks.h so that hot loops pay no call on success. */
QRT_NORETURN void qrt_failIndex(const qrt_CallContext* ctx, int32_t index, int32_t lo, int32_t hi,
                                const qrt_SiteRecord* site);
QRT_NORETURN void qrt_failInteger(const qrt_CallContext* ctx, double value, const qrt_SiteRecord* site);
QRT_NORETURN void qrt_failNonNegative(const qrt_CallContext* ctx, double value, const qrt_SiteRecord* site);
QRT_NORETURN void qrt_failSizeEqual(const qrt_CallContext* ctx, int32_t expected, int32_t actual,
                                    const qrt_SiteRecord* site);
QRT_NORETURN void qrt_failSubAssignSize(const qrt_CallContext* ctx, int32_t targetCount, int32_t sourceCount,
                                        const qrt_SiteRecord* site);
QRT_NORETURN void qrt_failLoopRange(const qrt_CallContext* ctx, double first, double step, double last,
                                    const qrt_SiteRecord* site);
QRT_NORETURN void qrt_failSizeMul(const qrt_CallContext* ctx, int64_t a, int64_t b, const qrt_SiteRecord* site);

/* Memory: null on failure; the caller raises qrt_raiseAllocationError. */
void* qrt_hostMalloc(size_t bytes);
void* qrt_hostCalloc(size_t count, size_t elementBytes);
void qrt_hostFree(void* block);
void* qrt_outputMalloc(size_t bytes);

/* Heap-reference stack */
void qrt_heapStackEnter(void);
void qrt_heapStackLeave(void);
void qrt_heapStackPush(const qrt_CallContext* ctx, void* ownerSlot, qrt_FreeRoutine routine);

/* Host arrays; `cls` is one of the QRT_CLASS_ codes. */
qrt_HostArray* qrt_aliasArray(qrt_HostArray* array);
void qrt_destroyArray(qrt_HostArray* array);
qrt_HostArray* qrt_assignArray(qrt_HostArray* array);
qrt_HostArray* qrt_protectArray(qrt_HostArray* array);
/* Fails unless the array is real, of the class and exactly rows x cols. */
void qrt_checkClassAndSize(const qrt_CallContext* ctx, qrt_HostArray* array, const char* argName, int32_t cls,
                           int32_t rows, int32_t cols, const qrt_SiteRecord* site);
/* Fails unless the array is real and of the class; a dimension with
 * variable[d] set may be anything up to maxDims[d] (-1: unbounded), the
 * others must equal maxDims[d]. Writes the actual extents. */
void qrt_checkClassAndVarSize(const qrt_CallContext* ctx, qrt_HostArray* array, const char* argName,
                              int32_t cls, const int32_t maxDims[2], const bool variable[2],
                              int32_t actualDims[2], const qrt_SiteRecord* site);
void* qrt_arrayData(qrt_HostArray* array);
void qrt_setArrayData(qrt_HostArray* array, void* buffer);
void qrt_setArrayDimensions(qrt_HostArray* array, int32_t dimCount, const int32_t* dims);
qrt_HostArray* qrt_createNumericArray(int32_t dimCount, const int32_t* dims, int32_t cls, bool complex);
qrt_HostArray* qrt_createDoubleScalar(double value);
qrt_HostArray* qrt_createLogicalMatrix(int32_t rows, int32_t cols);
qrt_HostArray* qrt_createString(const char* text);
qrt_HostArray* qrt_createRecordArray(int32_t dimCount, const int32_t* dims, int32_t fieldCount,
                                     const char* const* fieldNames);
void qrt_setField(qrt_HostArray* record, int32_t index, const char* fieldName, qrt_HostArray* value);
void qrt_importCharArray(const qrt_CallContext* ctx, qrt_HostArray* array, char* destination, int32_t count);
qrt_HostArray* qrt_rebuildSerialized(const char* const* pieces, int32_t pieceCount, int32_t serializedBytes);
const char* qrt_hostVersion(void);

#ifdef __cplusplus
}  // extern "C"

// The module's C++ names of the interface types.
namespace quillet {
using SiteRecord = ::qrt_SiteRecord;
using RootContext = ::qrt_RootContext;
using HostArray = ::qrt_HostArray;
using CallContext = ::qrt_CallContext;
using MessageArg = ::qrt_MessageArg;
using ModuleContextRecord = ::qrt_ModuleContextRecord;
using FreeRoutine = ::qrt_FreeRoutine;
}  // namespace quillet
#endif
