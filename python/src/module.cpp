// quillet._core: calls of the module's entry points from Python.
#include <pybind11/pybind11.h>

#include "python/src/bilevel_metrics.h"
#include "python/src/errors.h"
#include "python/src/interrupt_request.h"
#include "python/src/distortion.h"
#include "python/src/jitter.h"
#include "python/src/option_table.h"
#include "python/src/statistics_and_peaks.h"
#include "python/src/options.h"
#include "python/src/peak_properties.h"
#include "python/src/read_columns.h"
#include "python/src/readout_statistics.h"
#include "python/src/readout_units.h"
#include "python/src/released_call.h"
#include "python/src/skew.h"
#include "python/src/spectral.h"
#include "python/src/to_arg.h"
#include "python/src/to_python.h"
#include "quillet/call.h"
#include "quillet/version.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

// Reads the table on the first call and hands out the same one afterwards. The static is
// initialised once even if several threads arrive together, and the reference stays valid while
// the module is loaded.
const std::vector<EntryPointInfo>& entryTable() {
    static const std::vector<EntryPointInfo> table = entryPoints();
    return table;
}

// Any integer type (int, NumPy integers), not bool; a value beyond the range
// is refused like any other count out of range.
int32_t resultCount(const std::string& name, const py::object& nargout) {
    // None asks for every result, so the count is taken from the entry's row in the table.
    if (nargout.is_none()) {
        for (const EntryPointInfo& entry : entryTable())
            if (entry.name == name) return entry.outputs;
        return 1;  // the module reports the unknown name
    }
    // bool is a subclass of int and would pass PyIndex_Check, so True is refused by a test of its
    // own. A float such as 2.0 has no __index__ and is refused here as well.
    if (isBool(nargout) || !PyIndex_Check(nargout.ptr()))
        throw py::type_error("nargout must be an int or None, not " + std::string(Py_TYPE(nargout.ptr())->tp_name));
    // PyNumber_Index returns a new reference, which reinterpret_steal takes over. NumPy integers
    // become plain ints here.
    const py::int_ count = py::reinterpret_steal<py::int_>(PyNumber_Index(nargout.ptr()));
    int overflow = 0;
    // Reports a value too large for long long through overflow instead of raising OverflowError,
    // so 10**30 gets the same ValueError as 65 or -1.
    const long long n = PyLong_AsLongLongAndOverflow(count.ptr(), &overflow);
    if (overflow != 0 || n < 0 || n > MaxResults)
        throw py::value_error("nargout must be from 0 to " + std::to_string(MaxResults) + ", not " +
                              py::repr(count).cast<std::string>());
    // The range check above keeps n within MaxResults, so the narrowing loses nothing.
    return static_cast<int32_t>(n);
}

// The path of a call from Python: settle the number of results, convert the inputs, run the entry
// point, convert its results. A bad nargout is therefore refused before any input is converted.
py::tuple callEntryPoint(const std::string& name, const py::args& args, const py::object& nargout) {
    const int32_t count = resultCount(name, nargout);
    // Has to outlive the call below: an input may point straight into the memory of a NumPy array,
    // and this vector holds the objects that own such memory.
    std::vector<py::object> keepAlive;
    std::vector<Arg> inputs;
    inputs.reserve(args.size());
    // The position is passed counting from 1, so an error about args[0] speaks of argument 1.
    for (size_t i = 0; i < args.size(); ++i) inputs.push_back(toArg(args[i], i + 1, keepAlive));
    // The lambda runs without the GIL and uses only the C++ values name, inputs and count. The
    // Python objects in args and keepAlive are left alone until it returns.
    std::vector<TakenValue> results = releasedCall(name, [&] { return callTakingBlocks(name, inputs, count); });
    py::tuple out(results.size());
    // The move lets the new array take over the block that the module wrote, without a copy.
    // results[i] must not be read after it.
    for (size_t i = 0; i < results.size(); ++i) out[i] = toPython(std::move(results[i]));
    return out;
}

// Builds new Python objects at each call, so a caller who changes the list does not change the
// table that resultCount searches.
py::list entryPointList() {
    py::list list;
    for (const EntryPointInfo& entry : entryTable()) {
        py::tuple constant(entry.constantInputs.size());
        // The table keeps these flags as numbers; comparing with 0 makes each a Python bool.
        for (size_t i = 0; i < entry.constantInputs.size(); ++i) constant[i] = py::bool_(entry.constantInputs[i] != 0);
        py::dict row;
        row["Name"] = entry.name;
        row["NumberOfInputs"] = entry.inputs;
        row["NumberOfOutputs"] = entry.outputs;
        row["ConstantInputs"] = constant;
        list.append(row);
    }
    return list;
}

}  // namespace
}  // namespace quillet::python

// Runs once, at the first import, on the importing thread. Besides binding the functions it does
// the one-time set-up they share: the main thread is noted, the error translators are registered
// and the entry table is read.
PYBIND11_MODULE(_core, m) {
    using namespace quillet::python;
    rememberMainThread();
    registerErrorTranslators();
    entryTable();  // read once now, before any call can hold the host
    m.doc() = "Calls of quillet's entry points through the module's gateway, and the functions by meaning.";
    m.attr("__version__") = quillet::version();
    m.def("call", &callEntryPoint, py::arg("name"), py::arg("nargout") = py::none(),
          R"(Call entry point `name` with the inputs `args` (after the name) and return
max(nargout, 1) results as a tuple; nargout is an integer from 0 to 64 (any
integer type), None asks for every result the entry point has.

Inputs: bool -> 1x1 logical; int (exactly representable) or float -> 1x1
double; str -> char row (UTF-8); NumPy arrays and sequences: 1-D as columns
(Nx1), 2-D as they are, float64 and bool as they are, float16/float32 widened,
integer arrays converted when every element is within +-2**53 (refused
otherwise), complex arrays as complex doubles and text arrays as char (N
strings: an NxK matrix padded with blanks), so that the entry point's own
checks decide. Refused with TypeError or ValueError naming the argument,
before anything is converted: None, dicts, masked, object and 3-D arrays,
more than 2**31 - 1 elements. Float64 arrays that are 1-D contiguous or Fortran-ordered are read
in place, without a copy; no input is ever modified.

Results: double arrays as float64 NumPy arrays with their two extents (a
scalar is a (1, 1) array) over the blocks the module wrote them into, without
a copy; logical arrays as bool arrays, char as str, record arrays as lists of
dicts.

Errors raise quillet.QuilletError with .identifier, .arguments, .message.
Ctrl-C during the call ends it with KeyboardInterrupt. The GIL is released
while the module computes; calls from several threads run side by side.)");
    // The guard releases the GIL for the whole call, so other Python threads can run while memory
    // is given back. It suits a function that takes and returns no Python object.
    m.def("release_kept_memory", &quillet::releaseKeptMemory, py::call_guard<py::gil_scoped_release>(),
          R"(Give back to the system the freed blocks the host keeps so that later calls
on data of the same size need no fresh memory (README's Memory section says
how much it keeps), and the spectrum's transform and window kept on the
calling thread; another thread's kept transform goes when that thread ends.)");
    m.def("entry_points", &entryPointList,
          R"(The module's entry-point table in order: one dict per entry point with
"Name" (str), "NumberOfInputs" (int, exact, after the name),
"NumberOfOutputs" (int, the most results) and "ConstantInputs" (tuple of
bool, one per input).)");
    // The calls from here on add their names to the same m. pybind11 makes two functions defined
    // under one name overloads of each other and reports no clash, so names have to be kept
    // distinct across them.
    defineInterruptRequest(m);
    defineMeasurements(m);
    definePeakProperties(m);
    defineDistortion(m);
    defineSpectral(m);
    bindBilevelMetrics(m);
    bindReadoutStatistics(m);
    bindReadoutUnits(m);
    bindJitter(m);
    bindSkew(m);
    defineReadColumns(m);
    defineOptionTable(m);
}
