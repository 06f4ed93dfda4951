// vekrtXavFcnProperties: the description record of the module.
#include "gateway/entry_points.h"
#include "gateway/exports.h"
#include "runtime/runtime_checks.h"

namespace quillet {
namespace {

// Builds a 1 x EntryPointCount record array, one element for each row of the table in table order,
// so the description follows the table without a second list.
HostArray* entryPointRecords() {
    const char* const fields[4] = {"Name", "NumberOfInputs", "NumberOfOutputs", "ConstantInputs"};
    const int32_t dims[2] = {1, EntryPointCount};
    HostArray* records = qrt_createRecordArray(2, dims, 4, fields);
    for (int32_t i = 0; i < EntryPointCount; ++i) {
        const EntryPoint& entry = entryPointTable[i];
        qrt_setField(records, i, "Name", qrt_createString(entry.name));
        qrt_setField(records, i, "NumberOfInputs", qrt_createDoubleScalar(entry.inputCount));
        qrt_setField(records, i, "NumberOfOutputs", qrt_createDoubleScalar(entry.outputCount));
        // The matrix starts zeroed, so each input is marked as not constant; FindPeaks gets a 1 x
        // 11 row of false.
        qrt_setField(records, i, "ConstantInputs", qrt_createLogicalMatrix(1, entry.inputCount));
    }
    return records;
}

// The resolved-function record is the host's business; our host keeps none,
// so the serialized form is a single empty piece.
HostArray* resolvedFunctions() {
    static const char* const pieces[1] = {""};
    return qrt_rebuildSerialized(pieces, 1, 0);
}

}  // namespace
}  // namespace quillet

// Describes the module in a 1 x 1 record that the caller receives. It works from the static table
// and the host's version text, so it needs no moduleInitialize and no root context.
extern "C" quillet::HostArray* vekrtXavFcnProperties() {
    using namespace quillet;
    const char* const fields[4] = {"Version", "ResolvedFunctions", "EntryPoints", "CoverageInfo"};
    const int32_t dims[2] = {1, 1};
    HostArray* properties = qrt_createRecordArray(2, dims, 4, fields);
    qrt_setField(properties, 0, "Version", qrt_createString(qrt_hostVersion()));
    qrt_setField(properties, 0, "ResolvedFunctions", resolvedFunctions());
    qrt_setField(properties, 0, "EntryPoints", entryPointRecords());
    return properties;
}
