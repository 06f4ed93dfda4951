"""Reading the memory of another process of this machine, as the system
allows it between processes of one user (Linux's ``process_vm_readv``): the
local workers of a batch copy each record straight from the caller's array,
so that the caller copies nothing before the first record is measured."""

import ctypes

import numpy as np


class _Span(ctypes.Structure):
    _fields_ = [("base", ctypes.c_void_p), ("length", ctypes.c_size_t)]


def _system_call():
    try:
        call = ctypes.CDLL(None, use_errno=True).process_vm_readv
    except (OSError, AttributeError):
        return None
    call.restype = ctypes.c_ssize_t
    call.argtypes = [ctypes.c_int, ctypes.POINTER(_Span), ctypes.c_ulong, ctypes.POINTER(_Span), ctypes.c_ulong,
                     ctypes.c_ulong]
    return call


_READ = _system_call()


def read(pid: int, address: int, into: np.ndarray) -> bool:
    """Fills the C-contiguous array ``into`` with the bytes at ``address`` in
    process ``pid``. False when the system refuses it (no such process, no
    right to read it, an address that process has not mapped) or has no such
    call."""
    if _READ is None:
        return False
    target, size, done = into.ctypes.data, into.nbytes, 0
    while done < size:
        local = _Span(target + done, size - done)
        remote = _Span(address + done, size - done)
        count = _READ(pid, ctypes.byref(local), 1, ctypes.byref(remote), 1, 0)
        if count <= 0:
            return False
        done += count
    return True
