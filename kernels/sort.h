// Stable sort of a double vector with its permutation. Ascending puts the
// NaNs last, descending puts them first; equal values (-0 and +0 among them,
// and the NaNs among themselves) keep their input order.
#pragma once

#include <cstdint>

#include "kernels/dyn_array.h"

namespace quillet {

enum class SortDirection : uint8_t { Ascend, Descend };

// The forms the sort's steps take, all with the same results: the merge
// steps in x86-64 assembly with the groups ranked by AVX2, the same merges
// with the portable ranking (an x86-64 processor without AVX2), or the
// portable forms of both (other targets and the sanitizer build). A sort
// runs in the first form that the build and the processor allow unless
// another is selected.
enum class SortForms : uint8_t { AssemblyAvx2, Assembly, Portable };

// Whether this build on this processor can run `forms`.
bool sortFormsAvailable(SortForms forms);

// The forms the sorts run in from now on (the default when `forms` is not
// available): for tests that take each in turn. Not while a sort runs.
void selectSortForms(SortForms forms);
SortForms selectedSortForms();
SortForms defaultSortForms();

// True when x is already in the order of `direction`, every neighbour pair
// compared once: ascending x(i) <= x(i + 1), descending x(i) >= x(i + 1).
// A NaN among two or more values answers false. Sorting such a vector leaves it
// as it is with idx = 1, 2, ..., n.
bool inSortedOrder(const DynArray<double>* x, SortDirection direction);

// Sorts the 1-D vector x in place and sets the 1-D idx to the 1-based input
// position of each sorted value. A vector already in order is only checked. No recursion and no allocation per element:
// one buffer of n merge entries (12 bytes each) and a fixed staging buffer on
// the stack are the only scratch; the merges also use x and idx themselves.
void sort(const CallContext* ctx, DynArray<double>* x, SortDirection direction, DynArray<int32_t>* idx);
// The same for the n values from x (part of a larger buffer, say).
void sort(const CallContext* ctx, double* x, int32_t n, SortDirection direction, DynArray<int32_t>* idx);

}  // namespace quillet
