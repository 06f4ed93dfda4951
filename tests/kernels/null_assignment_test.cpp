// Deletion by positions and by mask: order of the kept elements, the shape
// rules, and "ORVEX:subsdeldimmismatch" raised before anything is removed.
#include <cstring>

#include "runtime/runtime_checks.h"
#include "kernels/null_assignment.h"
#include "support/kernel_harness.h"

namespace quillet::test {
namespace {

// Runs nullAssignment on small arrays and compares the shape and values left with the expected
// ones. Shaped is a plain copy of an array: load writes it into a runtime array, the kernel
// deletes in place, and read copies the remainder out before the array is freed. deletePositions
// and deleteMasked wrap that round trip for the two ways of selecting elements; the test that
// inspects x after a failed call manages its arrays itself.
struct Shaped {
    std::vector<int32_t> dims;  // one entry for a 1-D array, two for a 2-D one
    std::vector<double> values;
};

// The length of dims picks the resize call, so x must have been initialised with that many
// dimensions. The copy is sized by values, which must hold exactly as many elements as dims
// describes.
void load(const CallContext* ctx, DynArray<double>* x, const Shaped& in) {
    if (in.dims.size() == 1) {
        resizeColumn(ctx, x, in.dims[0], QUILLET_SITE("x"));
    } else {
        resizeMatrix(ctx, x, in.dims[0], in.dims[1], QUILLET_SITE("x"));
    }
    if (!in.values.empty()) std::memcpy(x->data, in.values.data(), in.values.size() * sizeof(double));
}

Shaped read(const DynArray<double>* x) {
    Shaped out;
    out.dims.assign(x->size, x->size + x->dimCount);
    out.values.assign(x->data.get(), x->data.get() + numel(x));
    return out;
}

// Deletes `positions` from `in` and returns the result, or raises.
Shaped deletePositions(const CallContext* ctx, const Shaped& in, const std::vector<int32_t>& positions) {
    // Both arrays are registered (the true below), so their release does not depend on reaching
    // the frees at the end, which a raise in nullAssignment skips.
    qrt_heapStackEnter();
    DynArray<double>* x = nullptr;
    DynArray<int32_t>* p = nullptr;
    dynArrayInit(ctx, &x, static_cast<int32_t>(in.dims.size()), true);
    dynArrayInit(ctx, &p, 1, true);
    load(ctx, x, in);
    resizeColumn(ctx, p, static_cast<int32_t>(positions.size()), QUILLET_SITE("p"));
    if (!positions.empty()) std::memcpy(p->data, positions.data(), positions.size() * sizeof(int32_t));
    nullAssignment(ctx, x, p);
    Shaped out = read(x);
    dynArrayFree(&p);
    dynArrayFree(&x);
    qrt_heapStackLeave();
    return out;
}

Shaped deleteMasked(const CallContext* ctx, const Shaped& in, const std::vector<bool>& mask) {
    qrt_heapStackEnter();
    DynArray<double>* x = nullptr;
    DynArray<bool>* m = nullptr;
    dynArrayInit(ctx, &x, static_cast<int32_t>(in.dims.size()), true);
    dynArrayInit(ctx, &m, 1, true);
    load(ctx, x, in);
    resizeColumn(ctx, m, static_cast<int32_t>(mask.size()), QUILLET_SITE("m"));
    // std::vector<bool> packs its elements and offers no pointer to plain bools, so the memcpy
    // used for positions is not possible here.
    for (size_t i = 0; i < mask.size(); ++i) m->data[i] = mask[i];
    nullAssignment(ctx, x, m);
    Shaped out = read(x);
    dynArrayFree(&m);
    dynArrayFree(&x);
    qrt_heapStackLeave();
    return out;
}

class NullAssignmentTest : public LeakCheckedTest {};

TEST_F(NullAssignmentTest, ByPositions) {
    struct Case {
        const char* name;
        Shaped x;
        std::vector<int32_t> positions;
        Shaped expected;
    };
    // Positions are 1-based: {2, 2} takes one element out of {7, 8, 9}, leaving {7, 9}. A matrix
    // is addressed in storage order and comes back as a row, so removing 3 from a 2x2 gives 1x3. A
    // 1x1 counts as a row too, hence 1x0 when emptied.
    const Case cases[] = {
        {"repeated position in a column", {{3, 1}, {7, 8, 9}}, {2, 2}, {{2, 1}, {7, 9}}},
        {"the only element of a 1x1", {{1, 1}, {7}}, {1}, {{1, 0}, {}}},
        {"nothing from a 1x1 still gives a row", {{1, 1}, {7}}, {}, {{1, 1}, {7}}},
        {"column emptied", {{2, 1}, {1, 2}}, {2, 1}, {{0, 1}, {}}},
        {"row", {{1, 4}, {1, 2, 3, 4}}, {4, 1}, {{1, 2}, {2, 3}}},
        {"matrix becomes a row", {{2, 2}, {1, 2, 3, 4}}, {3}, {{1, 3}, {1, 2, 4}}},
        {"1-D vector", {{5}, {5, 4, 3, 2, 1}}, {1, 3, 5}, {{2}, {4, 2}}},
        {"1-D vector of one", {{1}, {5}}, {1}, {{0}, {}}},
        {"no positions", {{3, 1}, {1, 2, 3}}, {}, {{3, 1}, {1, 2, 3}}},
    };
    for (const Case& c : cases) {
        Shaped got;
        runKernel([&](const CallContext* ctx) { got = deletePositions(ctx, c.x, c.positions); });
        EXPECT_EQ(got.dims, c.expected.dims) << c.name;
        EXPECT_EQ(got.values, c.expected.values) << c.name;
    }
}

TEST_F(NullAssignmentTest, PositionBeyondTheEndRaisesBeforeRemoving) {
    // Unregistered arrays outlive the failed call, so x can be looked at after it.
    DynArray<double>* x = nullptr;
    DynArray<int32_t>* p = nullptr;
    runKernel([&](const CallContext* ctx) {
        dynArrayInit(ctx, &x, 2, false);
        dynArrayInit(ctx, &p, 1, false);
        load(ctx, x, {{3, 1}, {1, 2, 3}});
        resizeColumn(ctx, p, 2, QUILLET_SITE("p"));
        // Position 1 is valid and 4 is past the three elements. Had deletion started before the
        // check, x would hold {2, 3} afterwards.
        p->data[0] = 1;
        p->data[1] = 4;
    });
    const host::ErrorReport report = kernelError([&](const CallContext* ctx) { nullAssignment(ctx, x, p); });
    EXPECT_EQ(report.identifier, "ORVEX:subsdeldimmismatch");
    EXPECT_TRUE(report.arguments.empty());
    EXPECT_EQ(read(x).values, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(read(x).dims, (std::vector<int32_t>{3, 1}));
    dynArrayFree(&p);
    dynArrayFree(&x);

    // Zero fails a different check, the one on the index range, hence the other identifier.
    const host::ErrorReport zero =
        kernelError([](const CallContext* ctx) { deletePositions(ctx, {{2, 1}, {1, 2}}, {0}); });
    EXPECT_EQ(zero.identifier, "QHOST:check:indexOutOfRange");
}

TEST_F(NullAssignmentTest, ByMask) {
    struct Case {
        const char* name;
        Shaped x;
        std::vector<bool> mask;
        Shaped expected;
    };
    // The mask may differ in length from x. {true, false, true} on four elements removes the first
    // and third; the fourth stays because the mask does not reach it.
    const Case cases[] = {
        {"mask as long as x", {{4}, {1, 2, 3, 4}}, {true, false, false, true}, {{2}, {2, 3}}},
        {"shorter mask keeps the rest", {{4}, {1, 2, 3, 4}}, {true, false, true}, {{2}, {2, 4}}},
        {"longer mask, false beyond the end", {{2}, {1, 2}}, {false, true, false, false}, {{1}, {1}}},
        {"empty mask", {{2}, {1, 2}}, {}, {{2}, {1, 2}}},
        {"everything", {{3}, {1, 2, 3}}, {true, true, true}, {{0}, {}}},
        {"column held as a matrix", {{3, 1}, {1, 2, 3}}, {false, true}, {{2, 1}, {1, 3}}},
    };
    for (const Case& c : cases) {
        Shaped got;
        runKernel([&](const CallContext* ctx) { got = deleteMasked(ctx, c.x, c.mask); });
        EXPECT_EQ(got.dims, c.expected.dims) << c.name;
        EXPECT_EQ(got.values, c.expected.values) << c.name;
    }
    // The third flag is true but x has two elements, so unlike the longer mask in the table this
    // one selects an element that does not exist.
    const host::ErrorReport report = kernelError(
        [](const CallContext* ctx) { deleteMasked(ctx, {{2}, {1, 2}}, {false, false, true}); });
    EXPECT_EQ(report.identifier, "ORVEX:subsdeldimmismatch");
}

}  // namespace
}  // namespace quillet::test
