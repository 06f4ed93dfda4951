// The test program's own operator new, which can be made to fail: the host's
// containers and strings run out of memory at a chosen allocation.
#pragma once

#include <cstdint>

namespace quillet::test {

// Makes the k-th operator new from now (on any thread) throw std::bad_alloc;
// 0 disarms.
void failOperatorNewAt(int64_t k);
bool operatorNewFailureFired();
// The operator new calls so far, on every thread.
int64_t operatorNewCalls();

}  // namespace quillet::test
