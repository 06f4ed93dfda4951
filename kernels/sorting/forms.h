// The forms the sort's steps run in now (kernels/sort.h).
#pragma once

#include <atomic>

#include "kernels/sort.h"

namespace quillet::sorting {

// Read once by each pass; relaxed, since it only changes between sorts.
extern std::atomic<SortForms> formsInUse;

inline bool assemblyMerges() { return formsInUse.load(std::memory_order_relaxed) != SortForms::Portable; }
inline bool avx2Groups() { return formsInUse.load(std::memory_order_relaxed) == SortForms::AssemblyAvx2; }

}  // namespace quillet::sorting
