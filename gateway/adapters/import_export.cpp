/*
 * Moves data between host arrays and the computations' own types. An import takes a temporary
 * alias, checks class and extents, reads or borrows the elements and drops the alias. An export
 * gives a result buffer to a new host array without copying, except for scalars and measure lines,
 * which are copied. A borrowed pointer outlives its alias, so the caller's handle must keep the
 * array alive until the computation is done.
 */
#include "gateway/adapters/import_export.h"

#include <cstring>

#include "runtime/runtime_checks.h"

namespace quillet {

void importColumn(const CallContext* ctx, HostArray* handle, const char* name, DynArray<double>* column) {
    HostArray* ref = qrt_aliasArray(handle);
    // An extent of -1 with variable set accepts any row count, while the column count must be 1;
    // the check writes the actual extents to dims.
    const int32_t maxDims[2] = {-1, 1};
    const bool variable[2] = {true, false};
    int32_t dims[2];
    qrt_checkClassAndVarSize(ctx, ref, name, QRT_CLASS_DOUBLE, maxDims, variable, dims, QUILLET_SITE("input"));
    column->data = static_cast<double*>(qrt_arrayData(ref));
    column->size[0] = dims[0];
    column->capacity = dims[0];
    // The buffer stays the host's, and exportColumn asserts on this flag, so an input cannot be
    // handed back as a result.
    column->ownsData = false;
    qrt_destroyArray(ref);
}

double importScalar(const CallContext* ctx, HostArray* handle, const char* name) {
    HostArray* ref = qrt_aliasArray(handle);
    qrt_checkClassAndSize(ctx, ref, name, QRT_CLASS_DOUBLE, 1, 1, QUILLET_SITE("input"));
    const double value = *static_cast<const double*>(qrt_arrayData(ref));
    qrt_destroyArray(ref);
    return value;
}

bool importLogical(const CallContext* ctx, HostArray* handle, const char* name) {
    HostArray* ref = qrt_aliasArray(handle);
    qrt_checkClassAndSize(ctx, ref, name, QRT_CLASS_LOGICAL, 1, 1, QUILLET_SITE("input"));
    const bool value = *static_cast<const bool*>(qrt_arrayData(ref));
    qrt_destroyArray(ref);
    return value;
}

namespace {

// Serves both fixed imports, which differ only in the const of the return type; it is the caller
// of importPrivateFixed who vouches that the array is private.
double* importFixedElements(const CallContext* ctx, HostArray* handle, const char* name, int32_t count) {
    HostArray* ref = qrt_aliasArray(handle);
    qrt_checkClassAndSize(ctx, ref, name, QRT_CLASS_DOUBLE, 1, count, QUILLET_SITE("input"));
    auto* values = static_cast<double*>(qrt_arrayData(ref));
    qrt_destroyArray(ref);
    return values;
}

}  // namespace

const double* importFixed(const CallContext* ctx, HostArray* handle, const char* name, int32_t count) {
    return importFixedElements(ctx, handle, name, count);
}

double* importPrivateFixed(const CallContext* ctx, HostArray* privateHandle, const char* name, int32_t count) {
    return importFixedElements(ctx, privateHandle, name, count);
}

void importChars(const CallContext* ctx, HostArray* handle, const char* name, char* destination, int32_t count) {
    HostArray* ref = qrt_aliasArray(handle);
    qrt_checkClassAndSize(ctx, ref, name, QRT_CLASS_CHAR, 1, count, QUILLET_SITE("input"));
    qrt_importCharArray(ctx, ref, destination, count);
    qrt_destroyArray(ref);
}

double* reserveResult(const CallContext* ctx, int32_t count) {
    auto* buffer = static_cast<double*>(qrt_outputMalloc(static_cast<size_t>(count) * sizeof(double)));
    if (buffer == nullptr) qrt_raiseAllocationError(ctx, QUILLET_SITE("result"));
    return buffer;
}

namespace {

// The steps that can fail come before the hand-over, so that a failure
// leaves the buffer with its owner.
HostArray* adoptBuffer(void* buffer, int32_t rows, int32_t cols) {
    // A 0 x 0 array gets no element block, so there is nothing to allocate and discard before the
    // reserved buffer is attached.
    const int32_t empty[2] = {0, 0};
    HostArray* array = qrt_createNumericArray(2, empty, QRT_CLASS_DOUBLE, false);
    const int32_t dims[2] = {rows, cols};
    qrt_setArrayDimensions(array, 2, dims);
    qrt_setArrayData(array, buffer);
    return qrt_assignArray(array);
}

}  // namespace

HostArray* exportScalar(double value) { return qrt_assignArray(qrt_createDoubleScalar(value)); }

HostArray* exportColumn(const CallContext* ctx, DynArray<double>* column) {
    assertInvariant(ctx, column->ownsData, QUILLET_SITE("exportColumn"));
    HostArray* array = adoptBuffer(column->data, column->size[0], 1);
    // Cleared only after the adoption: were it cleared first, a failure in adoptBuffer would leave
    // the buffer without an owner.
    column->ownsData = false;
    return array;
}

HostArray* exportMatrix(const CallContext* ctx, DynArray<double>* matrix) {
    assertInvariant(ctx, matrix->ownsData, QUILLET_SITE("exportMatrix"));
    HostArray* array = adoptBuffer(matrix->data, matrix->size[0], matrix->size[1]);
    matrix->ownsData = false;
    return array;
}

HostArray* exportFixed(double* buffer, int32_t rows, int32_t cols) { return adoptBuffer(buffer, rows, cols); }

HostArray* exportSized(const SizedResult& result) {
    return adoptBuffer(result.value, result.dims[0], result.dims[1]);
}

namespace {

HostArray* copyToHost(const DynArray<double>* source) {
    HostArray* array = qrt_createNumericArray(2, source->size, QRT_CLASS_DOUBLE, false);
    const int32_t count = numel(source);
    // An empty line skips the copy, as its data and the array's may be null.
    if (count > 0) std::memcpy(qrt_arrayData(array), source->data, static_cast<size_t>(count) * sizeof(double));
    return array;
}

}  // namespace

HostArray* exportMeasureLines(const CallContext* ctx, const DynArray<MeasureLine>* lines) {
    const char* const fields[2] = {"xData", "yData"};
    HostArray* records = qrt_createRecordArray(2, lines->size, 2, fields);
    const int32_t count = numel(lines);
    for (int32_t i = 0; i < count; ++i) {
        // qrt_setField passes each copy to the record, so no copy has to be released here; the
        // lines keep their own buffers.
        qrt_setField(records, i, "xData", copyToHost(lines->data[i].xData));
        qrt_setField(records, i, "yData", copyToHost(lines->data[i].yData));
        pollInterruptFlag(ctx);
    }
    return qrt_assignArray(records);
}

}  // namespace quillet
