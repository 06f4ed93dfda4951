// Running kernels directly, under the host's call frame and unwinding.
#pragma once

#include <functional>
#include <vector>

#include "kernels/dyn_array.h"
#include "support/test_support.h"

namespace quillet::test {

// Runs `body` as one host call; a raise comes back as host::CallError.
inline void runKernel(const std::function<void(const CallContext* ctx)>& body) { host::runHostCall(body); }

// The report of a kernel run that must raise.
inline host::ErrorReport kernelError(const std::function<void(const CallContext* ctx)>& body) {
    try {
        host::runHostCall(body);
    } catch (const host::CallError& error) {
        return error.report();
    }
    ADD_FAILURE() << "the kernel returned where it should have raised";
    return {};
}

// Expects the counted-loop guard: a loop bound of 2147483647 stops the kernel
// before its first iteration.
inline void expectForLoopOverflow(const std::function<void(const CallContext* ctx)>& body) {
    const host::ErrorReport report = kernelError(body);
    EXPECT_EQ(report.identifier, "Vantor:toolbox:int_forloop_overflow");
    EXPECT_EQ(report.arguments, (std::vector<host::MessageValue>{std::string("int32")}));
}

// A 1-D array reading the elements of a vector in place (ownsData false).
template <class T>
struct BorrowedArray {
    explicit BorrowedArray(std::vector<T> v)
        : values(std::move(v)), n(static_cast<int32_t>(values.size())), array{values.data(), &n, n, 1, false} {}
    BorrowedArray(const BorrowedArray&) = delete;
    DynArray<T>* get() { return &array; }
    const DynArray<T>* get() const { return &array; }
    std::vector<T> values;
    int32_t n;
    DynArray<T> array;
};
using Borrowed = BorrowedArray<double>;

}  // namespace quillet::test
