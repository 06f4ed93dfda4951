"""The nanny of a local batch cluster's workers: it starts each worker
process without running the caller's main script in it.

multiprocessing's spawn runs the main script again in each new process, so
that what the script defines can be unpickled there. A script that calls
``quillet.batch.run`` at its top level, without ``if __name__ ==
"__main__":``, would start a cluster again in every worker, and so on
without end. A batch's workers need nothing of the main script (their
tasks are functions of this package, and dask sends functions of the main
script by value), so the processes spawned while a batch nanny starts its
worker are told not to run it.
"""

import multiprocessing.spawn
import threading

from distributed import Nanny

# Where every server of a local batch cluster listens.
LOOPBACK = "127.0.0.1"

# Nannies of batch clusters starting their worker now (clusters may run
# their event loops in threads of their own).
_starting = 0
_starting_lock = threading.Lock()


def _without_main_script(get_preparation_data):
    def preparation_data(name):
        data = get_preparation_data(name)
        if _starting:
            data.pop("init_main_from_path", None)
            data.pop("init_main_from_name", None)
        return data

    return preparation_data


multiprocessing.spawn.get_preparation_data = _without_main_script(multiprocessing.spawn.get_preparation_data)


class BatchNanny(Nanny):
    """A nanny whose worker process, at the start and after each restart,
    does not run the caller's main script, and listens on the loopback
    interface only: a worker starts an HTTP server without a dashboard too,
    on every interface unless told otherwise."""

    def __init__(self, *args, **kwargs):
        kwargs["dashboard_address"] = f"{LOOPBACK}:0"
        super().__init__(*args, **kwargs)

    async def instantiate(self):
        _count_starting(+1)
        try:
            return await super().instantiate()
        finally:
            _count_starting(-1)


def _count_starting(change: int):
    global _starting
    with _starting_lock:
        _starting += change
