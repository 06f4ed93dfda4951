#include "kernels/median.h"

#include "runtime/host_math.h"
#include "runtime/interrupt_poll.h"
#include "runtime/runtime_checks.h"
#include "kernels/dyn_array_for_write.h"
#include "kernels/quickselect.h"

namespace quillet {
namespace {

// Positions (0-based) of the smallest, middle and largest of v[0..2], by the
// comparisons that pick the median of three.
struct OrderOfThree {
    int s, m, l;
};

OrderOfThree orderOfThree(const double* v) {
    if (v[1] > v[0]) {
        if (v[1] < v[2]) return {0, 1, 2};
        if (v[0] < v[2]) return {0, 2, 1};
        return {2, 0, 1};
    }
    if (v[0] < v[2]) return {1, 0, 2};
    if (v[1] < v[2]) return {1, 2, 0};
    return {2, 1, 0};
}

double medianOfFour(const double* v) {
    const OrderOfThree o = orderOfThree(v);
    const double s = v[o.s];
    const double m = v[o.m];
    const double l = v[o.l];
    const double d = v[3];
    if (d > s) return d < l ? meanOfTwo(m, d) : meanOfTwo(m, l);
    return meanOfTwo(s, m);
}

// The largest of a[0..n-1] (no NaN, n >= 1), with four independent maxima
// so that the scan is not bound by one chain of comparisons.
double largest(const CallContext* ctx, const double* a, int32_t n) {
    double m0 = a[0], m1 = a[0], m2 = a[0], m3 = a[0];
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        if ((i & (PollBlock - 1)) == 0) pollInterruptFlag(ctx);
        m0 = a[i] > m0 ? a[i] : m0;
        m1 = a[i + 1] > m1 ? a[i + 1] : m1;
        m2 = a[i + 2] > m2 ? a[i + 2] : m2;
        m3 = a[i + 3] > m3 ? a[i + 3] : m3;
    }
    for (; i < n; ++i) m0 = a[i] > m0 ? a[i] : m0;
    m0 = m1 > m0 ? m1 : m0;
    m2 = m3 > m2 ? m3 : m2;
    return m2 > m0 ? m2 : m0;
}

// n > 4: select the (h + 1)-th smallest value of a[0..n-1], h = floor(n /
// 2), reordering a. For even n the h-th smallest is the largest value left
// of the selected one.
double selectMedian(const CallContext* ctx, double* a, int32_t n) {
    const int32_t h = n / 2;
    const double t = quickselect(ctx, a, n, h);
    if (n % 2 == 0) {
        const double b = largest(ctx, a, h);
        if (b < t) return meanOfTwo(t, b);
    }
    return t;
}

// n > 4: copy x into a registered scratch array (noting any NaN on the
// way) and select its median there.
double selectMedianOfCopy(const CallContext* ctx, const DynArray<double>* x, int32_t n) {
    qrt_heapStackEnter();
    DynArray<double>* scratch = nullptr;
    dynArrayInit(ctx, &scratch, 1, true);
    resizeColumnForWrite(ctx, scratch, n, QUILLET_SITE("scratch"));  // every element is written next
    const double* v = x->data;
    double* a = scratch->data;
    bool anyNaN = false;
    forEachBlock(ctx, 0, n, [&](int32_t first, int32_t end) {
        for (int32_t i = first; i < end; ++i) {
            a[i] = v[i];
            anyNaN |= v[i] != v[i];
        }
    });
    const double result = anyNaN ? hm::nanValue() : selectMedian(ctx, a, n);
    dynArrayFree(&scratch);
    qrt_heapStackLeave();
    return result;
}

// The median of n <= 4 values without NaN, by comparisons.
double smallMedian(const double* v, int32_t n) {
    switch (n) {
        case 0:
            return hm::nanValue();
        case 1:
            return v[0];
        case 2:
            return meanOfTwo(v[0], v[1]);
        case 3: {
            const OrderOfThree o = orderOfThree(v);
            return v[o.m];
        }
        default:
            return medianOfFour(v);
    }
}

}  // namespace

double meanOfTwo(double a, double b) {
    if (hm::isInf(a) || hm::isInf(b)) return (a + b) * 0.5;
    const double half = (b - a) * 0.5;
    // b - a overflows only for finite values of opposite signs, whose sum
    // cannot overflow.
    if (hm::isInf(half)) return (a + b) * 0.5;
    return a + half;
}

double vmedian(const CallContext* ctx, const DynArray<double>* x) {
    const int32_t n = numel(x);
    checkForLoopBound(ctx, n, QUILLET_SITE("x"));
    const double* v = x->data;
    if (n > 4) return selectMedianOfCopy(ctx, x, n);
    for (int32_t i = 0; i < n; ++i) {
        if (hm::isNaN(v[i])) return hm::nanValue();
    }
    return smallMedian(v, n);
}

double medianInPlace(const CallContext* ctx, double* a, int32_t n) {
    return n > 4 ? selectMedian(ctx, a, n) : smallMedian(a, n);
}

}  // namespace quillet
