// quillet._core: calls of the module's entry points from Python.
#include <pybind11/pybind11.h>

#include <optional>
#include <pythread.h>

#include "python/src/sigint_scope.h"
#include "python/src/to_arg.h"
#include "python/src/to_python.h"
#include "quillet/call.h"

namespace py = pybind11;

namespace quillet::python {
namespace {

unsigned long mainThreadId = 0;

const std::vector<EntryPointInfo>& entryTable() {
    static const std::vector<EntryPointInfo> table = entryPoints();
    return table;
}

int32_t resultCount(const std::string& name, const py::object& nargout) {
    if (nargout.is_none()) {
        for (const EntryPointInfo& entry : entryTable())
            if (entry.name == name) return entry.outputs;
        return 1;  // the module reports the unknown name
    }
    if (!PyLong_Check(nargout.ptr()) || PyBool_Check(nargout.ptr()))
        throw py::type_error("nargout must be an int or None");
    const long long n = nargout.cast<long long>();
    if (n < 0 || n > MaxResults) throw py::value_error("nargout must be from 0 to " + std::to_string(MaxResults));
    return static_cast<int32_t>(n);
}

[[noreturn]] void raiseKeyboardInterrupt(const std::string& message) {
    PyErr_SetString(PyExc_KeyboardInterrupt, message.c_str());
    throw py::error_already_set();
}

[[noreturn]] void raiseQuilletError(const Error& error) {
    if (error.interrupted()) raiseKeyboardInterrupt(error.what());
    py::tuple arguments(error.arguments().size());
    for (size_t i = 0; i < error.arguments().size(); ++i) {
        const host::MessageValue& argument = error.arguments()[i];
        if (const auto* text = std::get_if<std::string>(&argument))
            arguments[i] = py::str(*text);
        else
            arguments[i] = py::int_(std::get<int32_t>(argument));
    }
    py::tuple sites(error.report().sites.size());
    for (size_t i = 0; i < error.report().sites.size(); ++i) sites[i] = py::str(error.report().sites[i]);
    py::object type = py::module_::import("quillet._errors").attr("QuilletError");
    py::object instance = type(error.identifier(), arguments, error.what(), sites);
    PyErr_SetObject(type.ptr(), instance.ptr());
    throw py::error_already_set();
}

py::tuple callEntryPoint(const std::string& name, const py::args& args, const py::object& nargout) {
    const int32_t count = resultCount(name, nargout);
    std::vector<py::object> keepAlive;
    std::vector<Arg> inputs;
    inputs.reserve(args.size());
    for (size_t i = 0; i < args.size(); ++i) inputs.push_back(toArg(args[i], i + 1, keepAlive));

    const bool mainThread = PyThread_get_thread_ident() == mainThreadId;
    std::vector<Value> results;
    std::optional<Error> failure;
    bool interrupted = false;
    {
        py::gil_scoped_release release;
        SigintScope sigint(mainThread);
        try {
            results = call(name, inputs, count);
        } catch (const Error& error) {
            failure.emplace(error);
        }
        interrupted = sigint.received();
    }
    if (failure) raiseQuilletError(*failure);
    if (interrupted) raiseKeyboardInterrupt(name + ": The call was interrupted.");
    py::tuple out(results.size());
    for (size_t i = 0; i < results.size(); ++i) out[i] = toPython(std::move(results[i]));
    return out;
}

py::list entryPointList() {
    py::list list;
    for (const EntryPointInfo& entry : entryTable()) {
        py::tuple constant(entry.constantInputs.size());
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

PYBIND11_MODULE(_core, m) {
    using namespace quillet::python;
    mainThreadId = py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
    entryTable();  // read once now, before any call can hold the host
    m.doc() = "Calls of quillet's entry points through the module's gateway.";
    m.def("call", &callEntryPoint, py::arg("name"), py::arg("nargout") = py::none(),
          R"(call(name, *args, nargout=None) -> tuple

Call entry point `name` with the inputs `args` (after the name) and return
max(nargout, 1) results as a tuple; nargout=None asks for every result the
entry point has.

Inputs: bool -> 1x1 logical; int (exactly representable) or float -> 1x1
double; str -> char row (UTF-8); NumPy arrays and sequences: 1-D as columns
(Nx1), 2-D as they are, float64 and bool as they are, float16/float32 widened,
integer arrays converted when every element is within +-2**53. Complex, text,
object and 3-D arrays are refused (TypeError or ValueError naming the
argument). Float64 arrays that are 1-D contiguous or Fortran-ordered are read
in place, without a copy; no input is ever modified.

Results: double arrays as float64 NumPy arrays with their two extents (a
scalar is a (1, 1) array), logical arrays as bool arrays, char as str, record
arrays as lists of dicts.

Errors raise quillet.QuilletError with .identifier, .arguments, .message.
Ctrl-C during the call ends it with KeyboardInterrupt. The GIL is released
while the module computes; calls from several threads run one at a time.)");
    m.def("release_kept_memory", &quillet::releaseKeptMemory, py::call_guard<py::gil_scoped_release>(),
          R"(release_kept_memory() -> None

Give back to the system the freed blocks the host keeps so that later calls
on data of the same size need no fresh memory (at most 256 MiB).)");
    m.def("entry_points", &entryPointList,
          R"(entry_points() -> list of dict

The module's entry-point table in order: one dict per entry point with
"Name" (str), "NumberOfInputs" (int, exact, after the name),
"NumberOfOutputs" (int, the most results) and "ConstantInputs" (tuple of
bool, one per input).)");
}
