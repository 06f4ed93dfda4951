// vekrtXavFcnProperties: the description record of the module.
#include "gateway/entry_points.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

HostArray* entryPointRecords() {
    const char* const fields[4] = {"Name", "NumberOfInputs", "NumberOfOutputs", "ConstantInputs"};
    const int32_t dims[2] = {1, EntryPointCount};
    HostArray* records = rt::createRecordArray(2, dims, 4, fields);
    for (int32_t i = 0; i < EntryPointCount; ++i) {
        const EntryPoint& entry = entryPointTable[i];
        rt::setField(records, i, "Name", rt::createString(entry.name));
        rt::setField(records, i, "NumberOfInputs", rt::createDoubleScalar(entry.inputCount));
        rt::setField(records, i, "NumberOfOutputs", rt::createDoubleScalar(entry.outputCount));
        rt::setField(records, i, "ConstantInputs", rt::createLogicalMatrix(1, entry.inputCount));
    }
    return records;
}

// The resolved-function record is the host's business; our host keeps none,
// so the serialized form is a single empty piece.
HostArray* resolvedFunctions() {
    static const char* const pieces[1] = {""};
    return rt::rebuildSerialized(pieces, 1, 0);
}

}  // namespace
}  // namespace quillet

extern "C" __attribute__((visibility("default"))) quillet::HostArray* vekrtXavFcnProperties() {
    using namespace quillet;
    const char* const fields[4] = {"Version", "ResolvedFunctions", "EntryPoints", "CoverageInfo"};
    const int32_t dims[2] = {1, 1};
    HostArray* properties = rt::createRecordArray(2, dims, 4, fields);
    rt::setField(properties, 0, "Version", rt::createString(rt::hostVersion()));
    rt::setField(properties, 0, "ResolvedFunctions", resolvedFunctions());
    rt::setField(properties, 0, "EntryPoints", entryPointRecords());
    return properties;
}
