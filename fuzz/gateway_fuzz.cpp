// Fuzz target: any byte string as a call of the gateway (call_decoder.h).
// Beyond what the sanitizers catch, a call fails the run when it leaves host
// blocks alive, changes the caller's inputs, reports an internal error of
// the host, returns another number of results than max(outCount, 1), or
// returns an element it never wrote (AddressSanitizer fills the first 4 KiB
// of every new block with the byte 0xbe; not checked when the input bytes
// hold eight of them, as a result may copy an input value).
// With QUILLET_FUZZ_VERBOSE set, each call prints how it ended (for
// replaying a corpus: fuzz_gateway FILE...).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/call_decoder.h"
#include "gateway/exports.h"
#include "host/host_api.h"

namespace {

using namespace quillet;

// Everything a caller could see of an input: class, extents and elements.
std::string contentsOf(HostArray* array) {
    std::string contents = host::className(host::arrayClass(array));
    for (int32_t extent : host::arrayDims(array)) contents += " " + std::to_string(extent);
    const auto count = static_cast<size_t>(host::elementCount(array));
    const auto append = [&](const void* data, size_t bytes) {
        if (data != nullptr) contents.append(static_cast<const char*>(data), bytes);
    };
    switch (host::arrayClass(array)) {
        case HostClass::Double:
            append(host::doubleData(array), count * sizeof(double));
            if (host::isComplex(array)) append(host::imagData(array), count * sizeof(double));
            break;
        case HostClass::Logical:
            append(host::logicalData(array), count * sizeof(bool));
            break;
        case HostClass::Char:
            contents += host::charText(array);
            break;
        case HostClass::Record:
            break;
    }
    return contents;
}

const bool verbose = std::getenv("QUILLET_FUZZ_VERBOSE") != nullptr;

[[noreturn]] void fault(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_gateway: %s: %s\n", what, detail.c_str());
    std::abort();
}

// Where a result, or an array in its fields, holds a double of the fill
// pattern of unwritten memory ("" when nowhere).
bool holdsFillPattern(const uint8_t* data, size_t size) {
    static const uint8_t pattern[8] = {0xbe, 0xbe, 0xbe, 0xbe, 0xbe, 0xbe, 0xbe, 0xbe};
    return std::search(data, data + size, pattern, pattern + 8) != data + size;
}

std::string unwrittenIn(const HostArray* array, const std::string& where) {
    if (array == nullptr) return "";
    if (host::arrayClass(array) == HostClass::Record) {
        for (int32_t i = 0; i < host::elementCount(array); ++i)
            for (const std::string& name : host::fieldNames(array)) {
                const std::string found =
                    unwrittenIn(host::recordField(array, i, name), where + "(" + std::to_string(i + 1) + ")." + name);
                if (!found.empty()) return found;
            }
        return "";
    }
    if (host::arrayClass(array) != HostClass::Double) return "";
    const uint64_t unwritten = 0xbebebebebebebebeULL;
    const double* values = host::doubleData(array);
    for (int32_t i = 0; i < host::elementCount(array); ++i) {
        uint64_t bits;
        std::memcpy(&bits, &values[i], sizeof bits);
        if (bits == unwritten) {
            std::string extents;
            for (int32_t extent : host::arrayDims(array)) extents += (extents.empty() ? "" : "x") + std::to_string(extent);
            return where + " element " + std::to_string(i + 1) + " of " + extents;
        }
    }
    return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int64_t liveBefore = host::allocationStats().liveBlocks;
    {
        fuzz::DecodedCall call = fuzz::decodeCall(data, size);
        std::vector<HostArray*> handles;
        std::vector<std::string> before;
        for (const host::ArrayPtr& input : call.inputs) {
            handles.push_back(input.get());
            before.push_back(contentsOf(input.get()));
        }
        try {
            const std::vector<host::ArrayPtr> results = host::callGateway(&xavFunction, handles, call.outCount);
            const size_t expected = static_cast<size_t>(call.outCount > 1 ? call.outCount : 1);
            if (results.size() != expected)
                fault("result count", std::to_string(results.size()) + " for outCount " + std::to_string(call.outCount));
            const bool checkWritten = !holdsFillPattern(data, size);
            for (size_t i = 0; i < results.size(); ++i) {
                if (results[i] == nullptr) fault("result", "an empty slot");
                if (!checkWritten) continue;
                const std::string unwritten = unwrittenIn(results[i].get(), "result " + std::to_string(i + 1));
                if (!unwritten.empty()) fault("result never written", unwritten);
            }
            if (verbose) std::fprintf(stderr, "fuzz_gateway: %zu results\n", results.size());
        } catch (const host::CallError& error) {
            if (error.report().identifier == "QHOST:runtime:internalError") fault("internal error", error.what());
            if (verbose) std::fprintf(stderr, "fuzz_gateway: %s\n", error.report().identifier.c_str());
        }
        for (size_t i = 0; i < handles.size(); ++i)
            if (contentsOf(handles[i]) != before[i]) fault("input changed", "argument " + std::to_string(i));
    }
    // Freed blocks the host keeps for reuse would hide a later use of them
    // from AddressSanitizer, and look like leaks to the fuzzer.
    host::releaseKeptBlocks();
    const int64_t liveAfter = host::allocationStats().liveBlocks;
    if (liveAfter != liveBefore)
        fault("host blocks leaked", std::to_string(liveAfter - liveBefore));
    return 0;
}
