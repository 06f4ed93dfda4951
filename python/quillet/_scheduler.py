"""Reaching a running dask.distributed scheduler by its address, with a
time limit: an address that cannot be one is told as such, and a refused
connection at once (dask's client retries every failed connection until
its time limit, and reports each as a time-out)."""

import socket
import time

# How long to try reaching a given scheduler before giving up (seconds).
CONNECT_SECONDS = 10.0
# The schemes whose address is a TCP host and port.
_TCP_SCHEMES = ("tcp", "tls")


def connect(address: str):
    """A ``distributed.Client`` of the scheduler at ``address``. Raises
    ValueError for an address that cannot be one, ConnectionError for a
    scheduler that cannot be reached."""
    from distributed import Client

    deadline = time.monotonic() + CONNECT_SECONDS
    scheme, host, port = _parts(address)
    if scheme in _TCP_SCHEMES:
        _probe(address, host, port)
    try:
        return Client(address, timeout=max(deadline - time.monotonic(), 0.1))
    except (OSError, TimeoutError) as error:
        raise ConnectionError(f"cannot reach the scheduler at {address}: {error}") from None


def _parts(address):
    """The scheme, host and port of a TCP address (the others as dask
    takes them, host and port None)."""
    from distributed.comm import registry
    from distributed.comm.addressing import parse_address, parse_host_port

    def invalid(reason):
        return ValueError(f"scheduler must be an address such as tcp://host:8786, not {address!r}: {reason}")

    if not isinstance(address, str):
        raise TypeError(f"scheduler must be an address, a local cluster or None, not {type(address).__name__}")
    try:
        scheme, location = parse_address(address)
        registry.get_backend(scheme)
    except ValueError as error:
        raise invalid(error) from None
    if scheme not in _TCP_SCHEMES:
        return scheme, None, None
    try:
        host, port = parse_host_port(location)
    except ValueError:
        raise invalid("its port is missing or not a whole number") from None
    if not host:
        raise invalid("it names no host")
    if not 0 < port < 65536:
        raise invalid(f"its port must be 1 to 65535, not {port}")
    return scheme, host, port


def _probe(address, host, port):
    """Opens and closes a TCP connection to the scheduler's port, to tell
    at once a host that is unknown or a port where nothing listens."""
    try:
        socket.create_connection((host, port), timeout=CONNECT_SECONDS).close()
    except socket.gaierror as error:
        raise ConnectionError(f"cannot reach the scheduler at {address}: no host {host!r} is known "
                              f"({error.strerror})") from None
    except socket.timeout:
        raise ConnectionError(f"cannot reach the scheduler at {address}: no answer within "
                              f"{CONNECT_SECONDS:g} s") from None
    except OSError as error:
        raise ConnectionError(f"cannot reach the scheduler at {address}: {error.strerror or error}") from None
