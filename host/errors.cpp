// Raising: every error becomes a RaisedError that unwinds the whole call to
// callGateway, carrying the identifier, its typed arguments, a message text
// and the chain of sites from the call contexts.
#include <cstdio>

#include "host/host_internal.h"
#include "host/host_messages.h"

namespace quillet {
namespace host {
namespace {

// Gives one line of the site chain, such as "f [x] at a.m:12". A null function name becomes "?", a
// null or empty array name drops the brackets, and a null file drops the line number too. `site`
// itself must not be null; raiseHostError checks that before each use.
std::string describeSite(const SiteRecord* site) {
    std::string text = site->functionName != nullptr ? site->functionName : "?";
    if (site->arrayName != nullptr && site->arrayName[0] != '\0') text += " [" + std::string(site->arrayName) + "]";
    if (site->file != nullptr) text += " at " + std::string(site->file) + ":" + std::to_string(site->line);
    return text;
}

// 17 significant digits are enough to read the same double back, so 0.1 gives
// "0.10000000000000001". The longest results, such as "-1.7976931348623157e+308", take 24
// characters and fit the buffer.
std::string numberText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

}  // namespace

// Empties the call's heap-reference stack and frees what its slots hold. The entries are swapped
// out first, so the shared list is already empty while the routines run, and a second call finds
// nothing left to free twice.
void freeRegisteredSlots() {
    CallState& state = callState();
    std::vector<HeapEntry> entries;
    entries.swap(state.heap);
    state.frames.clear();
    // Newest first, the reverse of the order in which qrt_heapStackPush registered them.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) entry->routine(entry->slot);
}

void raiseHostError(const CallContext* ctx, const SiteRecord* site, const char* identifier,
                    std::vector<MessageValue> arguments) {
    // The owner slots live in the frames of the raising call chain: free what
    // they hold now, while those frames still exist.
    freeRegisteredSlots();
    RaisedError error;
    error.report.identifier = identifier;
    // The text must be made before the next statement moves the arguments away. The entry point is
    // still empty when the raise comes before qrt_resolveEntryPoint has matched a name.
    error.report.message = messageText(callState().entryPoint, identifier, arguments);
    error.report.arguments = std::move(arguments);
    // The chain runs from the inside out: the raising site, then each context's site from `ctx`
    // along `prev` to the root.
    if (site != nullptr) error.report.sites.push_back(describeSite(site));
    for (const CallContext* c = ctx; c != nullptr; c = c->prev)
        if (c->site != nullptr) error.report.sites.push_back(describeSite(c->site));
    // runCall catches this and rethrows the report as CallError. If memory runs out while the
    // report is built, bad_alloc leaves here instead and runCall reports that, with the slots
    // already freed.
    throw error;
}

}  // namespace host

extern "C" {

void qrt_raiseError(const CallContext* ctx, const SiteRecord* site, const char* identifier, int32_t argCount,
                const MessageArg* args) {
    host::raiseBuilt(ctx, site, identifier, [&] {
        std::vector<host::MessageValue> arguments;
        for (int32_t i = 0; i < argCount; ++i) {
            // Any other kind is read as `length` characters, copied by count, so the text needs no
            // terminating NUL.
            if (args[i].kind == QRT_ARG_INT32)
                arguments.emplace_back(args[i].intValue);
            else
                arguments.emplace_back(std::string(args[i].chars, static_cast<size_t>(args[i].length)));
        }
        return arguments;
    });
}

void qrt_raiseAllocationError(const CallContext* ctx, const SiteRecord* site) {
    host::raiseHostError(ctx, site, host::id::OutOfMemory, {});
}

void qrt_raiseDivisionByZero(const CallContext* ctx, const SiteRecord* site) {
    host::raiseHostError(ctx, site, host::id::DivisionByZero, {});
}

void qrt_failIndex(const CallContext* ctx, int32_t index, int32_t lo, int32_t hi, const SiteRecord* site) {
    host::raiseBuilt(ctx, site, host::id::IndexOutOfRange, [&]() -> std::vector<host::MessageValue> { return {index, lo, hi}; });
}

void qrt_failInteger(const CallContext* ctx, double value, const SiteRecord* site) {
    host::raiseBuilt(ctx, site, host::id::NonInteger, [&]() -> std::vector<host::MessageValue> { return {host::numberText(value)}; });
}

void qrt_failNonNegative(const CallContext* ctx, double value, const SiteRecord* site) {
    host::raiseBuilt(ctx, site, host::id::Negative, [&]() -> std::vector<host::MessageValue> { return {host::numberText(value)}; });
}

void qrt_failSizeEqual(const CallContext* ctx, int32_t expected, int32_t actual, const SiteRecord* site) {
    host::raiseBuilt(ctx, site, host::id::SizeMismatch, [&]() -> std::vector<host::MessageValue> { return {expected, actual}; });
}

void qrt_failSubAssignSize(const CallContext* ctx, int32_t targetCount, int32_t sourceCount,
                       const SiteRecord* site) {
    host::raiseBuilt(ctx, site, host::id::SubAssignMismatch, [&]() -> std::vector<host::MessageValue> { return {targetCount, sourceCount}; });
}

void qrt_failLoopRange(const CallContext* ctx, double first, double step, double last, const SiteRecord* site) {
    host::raiseBuilt(ctx, site, host::id::LoopRange, [&]() -> std::vector<host::MessageValue> {
        return {host::numberText(first), host::numberText(step), host::numberText(last)};
    });
}

void qrt_failSizeMul(const CallContext* ctx, int64_t a, int64_t b, const SiteRecord* site) {
    // Passes the two factors as decimal text rather than their product, which may not fit an
    // int64_t.
    host::raiseBuilt(ctx, site, host::id::SizeOverflow, [&]() -> std::vector<host::MessageValue> { return {std::to_string(a), std::to_string(b)}; });
}

}  // extern "C"
}  // namespace quillet
