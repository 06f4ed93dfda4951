#include "kernels/set_ops.h"

#include <cstdint>
#include <cstring>

#include "runtime/host_math.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

enum class SetOp { Intersect, Union };

struct Run {
    double value;  // the value the run contributes
    int32_t last;  // 1-based position of its last element
};

// From position k of v (1-based), advances over the following elements equal
// to v(k), the spacing taken from v(k).
Run skipToLastEqualValue(int32_t k, const double* v, int32_t n) {
    const double value = v[k - 1];
    while (k < n && safeEq(v[k], value)) ++k;
    return {value, k};
}

void checkSorted(const CallContext* ctx, const double* v, int32_t n, const char* identifier) {
    for (int32_t i = 1; i < n; ++i)
        if (v[i] < v[i - 1]) qrt_raiseError(ctx, QUILLET_SITE("do_vectors"), identifier, 0, nullptr);
}

// One walk over both inputs by runs. Each input has a current position and
// the first position of the run it is in: when only the other input's run is
// passed over, the current position moves to the last element of its own
// run, which is then read again from there while its first position stays
// the one recorded.
void doVectors(const CallContext* ctx, SetOp op, const DynArray<double>* a, const DynArray<double>* b,
               DynArray<double>* c, DynArray<int32_t>* ia, DynArray<int32_t>* ib) {
    const int32_t na = numel(a);
    const int32_t nb = numel(b);
    checkForLoopBound(ctx, na, QUILLET_SITE("a"));
    checkForLoopBound(ctx, nb, QUILLET_SITE("b"));
    checkSorted(ctx, a->data, na, msg::SetopUnsortedA);
    checkSorted(ctx, b->data, nb, msg::SetopUnsortedB);

    if (op == SetOp::Intersect) {
        const int32_t most = hm::imin(na, nb);
        resizeColumn(ctx, c, most, QUILLET_SITE("c"));
        resizeColumn(ctx, ia, most, QUILLET_SITE("ia"));
        resizeColumn(ctx, ib, most, QUILLET_SITE("ib"));
    } else {
        assertInvariant(ctx, na <= INT32_MAX - nb, QUILLET_SITE("c"));  // c's count fits an int32
        resizeColumn(ctx, c, na + nb, QUILLET_SITE("c"));
        resizeColumn(ctx, ia, na, QUILLET_SITE("ia"));
        resizeColumn(ctx, ib, nb, QUILLET_SITE("ib"));
    }
    double* cv = c->data;
    int32_t* iav = ia->data;
    int32_t* ibv = ib->data;
    int32_t nc = 0, nia = 0, nib = 0;

    int32_t pa = 1, aFirst = 1;
    int32_t pb = 1, bFirst = 1;
    while (pa <= na && pb <= nb) {
        const Run ra = skipToLastEqualValue(pa, a->data, na);
        const Run rb = skipToLastEqualValue(pb, b->data, nb);
        if (safeEq(ra.value, rb.value)) {
            cv[nc++] = ra.value;
            iav[nia++] = aFirst;
            if (op == SetOp::Intersect) ibv[nib++] = bFirst;
            pa = aFirst = ra.last + 1;
            pb = bFirst = rb.last + 1;
        } else if (ra.value < rb.value) {
            if (op == SetOp::Union) {
                cv[nc++] = ra.value;
                iav[nia++] = aFirst;
            }
            pa = aFirst = ra.last + 1;
            pb = rb.last;
        } else {
            if (op == SetOp::Union) {
                cv[nc++] = rb.value;
                ibv[nib++] = bFirst;
            }
            pb = bFirst = rb.last + 1;
            pa = ra.last;
        }
    }
    if (op == SetOp::Union) {
        while (pa <= na) {
            const Run ra = skipToLastEqualValue(pa, a->data, na);
            cv[nc++] = ra.value;
            iav[nia++] = aFirst;
            pa = aFirst = ra.last + 1;
        }
        while (pb <= nb) {
            const Run rb = skipToLastEqualValue(pb, b->data, nb);
            cv[nc++] = rb.value;
            ibv[nib++] = bFirst;
            pb = bFirst = rb.last + 1;
        }
    }
    c->size[0] = nc;
    ia->size[0] = nia;
    ib->size[0] = nib;
}

}  // namespace

bool safeEq(double a, double b) {
    if (hm::isNaN(a) || hm::isNaN(b) || hm::isInf(a) || hm::isInf(b)) return false;
    const double h = hm::abs(b * 0.5);
    // For h = m * 2^e with 0.5 <= m < 1, 2^(e - 53) is built from h's biased
    // exponent E (e = E - 1022): biased exponent E - 52 when that is normal,
    // else the subnormal 2^-1074 * 2^(E - 1). At and below 2^-1022 the
    // spacing is the smallest subnormal.
    uint64_t spacingBits = 1;  // 4.9406564584124654e-324
    if (h > 2.2250738585072014e-308) {
        uint64_t hBits;
        std::memcpy(&hBits, &h, sizeof hBits);
        const uint64_t biased = hBits >> 52;
        spacingBits = biased > 52 ? (biased - 52) << 52 : uint64_t{1} << (biased - 1);
    }
    double spacing;
    std::memcpy(&spacing, &spacingBits, sizeof spacing);
    return hm::abs(b - a) < spacing;
}

void intersect(const CallContext* ctx, const DynArray<double>* a, const DynArray<double>* b,
               DynArray<double>* c, DynArray<int32_t>* ia, DynArray<int32_t>* ib) {
    doVectors(ctx, SetOp::Intersect, a, b, c, ia, ib);
}

void setUnion(const CallContext* ctx, const DynArray<double>* a, const DynArray<double>* b,
              DynArray<double>* c, DynArray<int32_t>* ia, DynArray<int32_t>* ib) {
    doVectors(ctx, SetOp::Union, a, b, c, ia, ib);
}

}  // namespace quillet
