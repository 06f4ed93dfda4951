// The import and export steps of the adapters: the only code besides the
// gateway that sees host arrays.
#pragma once

#include "kernels/dyn_array.h"
#include "measure/src/result_forms.h"

namespace quillet {

// "double" N x 1 (any N >= 0): the column borrows the host's buffer; the
// computation takes it as a const array, which gives read-only elements.
void importColumn(const CallContext* ctx, HostArray* handle, const char* name, DynArray<double>* column);
// "double" 1 x 1.
double importScalar(const CallContext* ctx, HostArray* handle, const char* name);
// "logical" 1 x 1.
bool importLogical(const CallContext* ctx, HostArray* handle, const char* name);
// "double" exactly 1 x count: a read-only pointer into the host's buffer.
const double* importFixed(const CallContext* ctx, HostArray* handle, const char* name, int32_t count);
// The same for an array made private with qrt_protectArray: the computation
// may write through the pointer.
double* importPrivateFixed(const CallContext* ctx, HostArray* privateHandle, const char* name, int32_t count);
// "char" exactly 1 x count, copied without a terminator.
void importChars(const CallContext* ctx, HostArray* handle, const char* name, char* destination, int32_t count);

// A result buffer of `count` doubles that a host array adopts on export.
double* reserveResult(const CallContext* ctx, int32_t count);

HostArray* exportScalar(double value);
// Hand the buffer of a 1-D (column) or 2-D (matrix) array to a new host
// array; the DynArray no longer owns it. Only an owned buffer can be handed
// over: a borrowed one (an input) is an assertion failure.
HostArray* exportColumn(const CallContext* ctx, DynArray<double>* column);
HostArray* exportMatrix(const CallContext* ctx, DynArray<double>* matrix);
HostArray* exportFixed(double* buffer, int32_t rows, int32_t cols);
HostArray* exportSized(const SizedResult& result);
// A 1 x L record array with fields "xData" and "yData" copied from the lines.
HostArray* exportMeasureLines(const CallContext* ctx, const DynArray<MeasureLine>* lines);

}  // namespace quillet
