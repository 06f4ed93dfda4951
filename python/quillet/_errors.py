"""The error a failed call raises, the warning of a file read despite a fault, and that of
peak properties."""

from typing import Tuple, Union


class QuilletError(ValueError):
    """A call of an entry point failed.

    Attributes:
        identifier: the message identifier exactly as raised, three names
            joined by colons (for example "QHOST:import:wrongClass").
        arguments: the identifier's typed arguments in order (int or str).
        message: a readable text naming the entry point and, where known,
            the argument.
        sites: the chain of places that led to the error, innermost first.
    """

    identifier: str
    arguments: Tuple[Union[int, str], ...]
    message: str
    sites: Tuple[str, ...]

    def __init__(self, identifier: str, arguments: Tuple[Union[int, str], ...] = (),
                 message: str = "", sites: Tuple[str, ...] = ()) -> None:
        super().__init__(f"{message} [{identifier}]")
        self.identifier = identifier
        self.arguments = tuple(arguments)
        self.message = message
        self.sites = tuple(sites)

    def __reduce__(self):
        # Rebuilt from its own fields, so that it crosses process boundaries
        # (multiprocessing, distributed workers) whole.
        return (type(self), (self.identifier, self.arguments, self.message, self.sites))


class FileWarning(UserWarning):
    """A file was read despite a fault the caller allowed: an audio file cut
    short read with ``allow_truncated=True``. The message names the file and
    how many frames were read of how many its header states."""


class PeakPropertyWarning(RuntimeWarning):
    """A peak property of 0 (a prominence or a width), as scipy.signal warns of it."""
