/*
 * Stores the identifier of Python's main thread, against which onMainThread compares the calling
 * thread; rememberMainThread must run first.
 */
#include "python/src/released_call.h"

#include <pythread.h>

namespace quillet::python {
namespace {

unsigned long mainThreadId = 0;

}  // namespace

void rememberMainThread() {
    mainThreadId = pybind11::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>();
}

bool onMainThread() { return PyThread_get_thread_ident() == mainThreadId; }

}  // namespace quillet::python
