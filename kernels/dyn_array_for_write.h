// Sizing a DynArray whose elements the caller is about to write, every one of
// them: the new room is left as it is instead of cleared, which spares a pass
// over memory that is overwritten at once.
#pragma once

#include "kernels/dyn_array.h"

namespace quillet {

// Makes room for `needed` elements with the usual growth rule, keeping the
// first `kept` elements; the rest of the room holds no defined values. A
// borrowed buffer is never written: it is replaced by an owned one. The
// extents are the caller's to set.
template <class T>
void reserveForWrite(const CallContext* ctx, DynArray<T>* array, int32_t needed, int32_t kept,
                     const SiteRecord* site);

// Sets the 1-D array to n elements, none of them defined until written.
template <class T>
void resizeColumnForWrite(const CallContext* ctx, DynArray<T>* array, int32_t n, const SiteRecord* site);

}  // namespace quillet
