// Class, complexity and size checks of the inputs a module imports; each
// failure names the argument and what was expected.
#include "host/host_internal.h"
#include "host/host_messages.h"

namespace quillet {
namespace {

// Compares an input's class, complexity and extents with what the module expects and raises a host
// error at the first mismatch. Both entry points test the extents last, so an input of the wrong
// class and size reports its class. Message strings are built only on the failing paths, which do
// not return. The checks run inside hostOperation, so running out of memory while building those
// strings becomes the host's allocation error.
[[noreturn]] void failClassOrReal(const CallContext* ctx, const HostArray* array, const char* argName, HostClass cls,
                                  const SiteRecord* site) {
    if (array->cls != cls)
        host::raiseHostError(ctx, site, host::id::WrongClass,
                             {std::string(argName), std::string(host::className(cls)),
                              std::string(host::className(array->cls))});
    // The class matched, so the caller's test can only have failed on complexity.
    host::raiseHostError(ctx, site, host::id::ComplexInput, {std::string(argName)});
}

// The raise stays out of line: the check itself is two comparisons.
inline void checkClassAndReal(const CallContext* ctx, const HostArray* array, const char* argName, HostClass cls,
                              const SiteRecord* site) {
    if (array->cls != cls || array->complex) failClassOrReal(ctx, array, argName, cls, site);
}

[[noreturn]] void failSize(const CallContext* ctx, const HostArray* array, const char* argName,
                           const std::vector<int32_t>& expected, const SiteRecord* site) {
    host::raiseHostError(ctx, site, host::id::WrongSize,
                         {std::string(argName), host::describeDims(expected.data(), expected.size()),
                          host::describeDims(array->dims.begin(), array->dims.size())});
}

}  // namespace

extern "C" {

void qrt_checkClassAndSize(const CallContext* ctx, HostArray* array, const char* argName, int32_t cls,
                       int32_t rows, int32_t cols, const SiteRecord* site) {
    host::hostOperation(ctx, [&] {
        checkClassAndReal(ctx, array, argName, static_cast<HostClass>(cls), site);
        if (array->dims.size() != 2 || array->dims[0] != rows || array->dims[1] != cols)
            failSize(ctx, array, argName, {rows, cols}, site);
    });
}

void qrt_checkClassAndVarSize(const CallContext* ctx, HostArray* array, const char* argName, int32_t cls,
                          const int32_t maxDims[2], const bool variable[2], int32_t actualDims[2],
                          const SiteRecord* site) {
    host::hostOperation(ctx, [&] {
        checkClassAndReal(ctx, array, argName, static_cast<HostClass>(cls), site);
        bool fits = array->dims.size() == 2;
        for (int d = 0; fits && d < 2; ++d) {
            const int32_t extent = array->dims[static_cast<size_t>(d)];
            // A variable dimension has maxDims as its upper bound, negative for no limit: with
            // {-1, 3} and both variable, 500 x 2 passes and 500 x 4 fails.
            fits = variable[d] ? (maxDims[d] < 0 || extent <= maxDims[d]) : extent == maxDims[d];
        }
        // A variable dimension is reported as -1 even when it is bounded: {10, 3} with only the
        // first variable gives {-1, 3}.
        if (!fits) failSize(ctx, array, argName, {variable[0] ? -1 : maxDims[0], variable[1] ? -1 : maxDims[1]}, site);
    });
    // Reached only after a passing check, so both extents exist; a failure leaves actualDims
    // unwritten.
    actualDims[0] = array->dims[0];
    actualDims[1] = array->dims[1];
}

}  // extern "C"
}  // namespace quillet
