"""The nanny of a local batch cluster's workers: it starts each worker
process without running the caller's main script in it, within a time
limit, and starts it again when it dies while it starts.

multiprocessing's spawn runs the main script again in each new process, so
that what the script defines can be unpickled there. A script that calls
``quillet.batch.run`` at its top level, without ``if __name__ ==
"__main__":``, would start a cluster again in every worker, and so on
without end. A batch's workers need nothing of the main script (their
tasks are functions of this package, and dask sends functions of the main
script by value), so the processes spawned while a batch nanny starts its
worker are told not to run it.
"""

import asyncio
import multiprocessing.spawn
import threading

from distributed import Nanny
from distributed.core import Status

# Where every server of a local batch cluster listens.
LOOPBACK = "127.0.0.1"
# How long a worker process may take to start (import its modules and
# register with the scheduler: a second or two, more on a loaded machine),
# and how many times a worker that dies while it starts is started.
START_SECONDS = 60.0
START_ATTEMPTS = 3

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


class WorkerStartError(RuntimeError):
    """A worker process of a local cluster did not start."""


class BatchNanny(Nanny):
    """A nanny whose worker process, at the start and after each restart,
    does not run the caller's main script, and listens on the loopback
    interface only: a worker starts an HTTP server without a dashboard too,
    on every interface unless told otherwise.

    A worker that dies while it starts is started again here, up to
    START_ATTEMPTS times, and not by the nanny's handler of a worker's
    exit: that one would start the same worker process a second time while
    the first start still waits for it, and each start would then take and
    drop the other's message that the worker is up, waiting for ever. A
    start that takes longer than START_SECONDS fails."""

    _starting_worker = False

    def __init__(self, *args, **kwargs):
        kwargs["dashboard_address"] = f"{LOOPBACK}:0"
        super().__init__(*args, **kwargs)

    async def instantiate(self):
        _count_starting(+1)
        self._starting_worker = True
        try:
            for _ in range(START_ATTEMPTS):
                status = await self._start_worker_once()
                # A nanny closing (which stops the worker) starts none again.
                if status == Status.running or self.status not in (Status.init, Status.running):
                    return status
            raise WorkerStartError(f"a worker process died as it started, {START_ATTEMPTS} times")
        finally:
            self._starting_worker = False
            _count_starting(-1)

    async def _start_worker_once(self):
        try:
            return await asyncio.wait_for(super().instantiate(), START_SECONDS)
        except asyncio.TimeoutError:
            raise WorkerStartError(f"a worker process did not start within {START_SECONDS:g} s") from None

    async def _on_worker_exit(self, exitcode):
        if not self._starting_worker:
            await super()._on_worker_exit(exitcode)


def _count_starting(change: int):
    global _starting
    with _starting_lock:
        _starting += change
