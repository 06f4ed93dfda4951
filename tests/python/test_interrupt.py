"""Ctrl-C ends the main thread's call and never another thread's, which runs
at the same time, and a read of a file waiting for its bytes; a SIGINT
handler the user installed stays in charge; the next call works."""

import os
import signal
import threading
import time

import numpy as np
import pytest

import quillet

MAIN = threading.main_thread().ident


def interrupt_soon(delay):
    """Sends SIGINT to the main thread after `delay` seconds, from a thread;
    the sender's `sent` is the clock's reading as it sends."""

    def send():
        sender.sent = time.perf_counter()
        signal.pthread_kill(MAIN, signal.SIGINT)

    sender = threading.Timer(delay, send)
    sender.start()
    return sender


def latency(sender):
    """Seconds from the sender's signal to now."""
    sender.join()
    return time.perf_counter() - sender.sent


@pytest.fixture(scope="module", autouse=True)
def pythons_own_sigint_handler():
    """Python installs its handler only when SIGINT was not ignored at start
    (a background job of a shell without job control starts so)."""
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, previous)


@pytest.fixture(scope="module")
def long_signal():
    # Long enough that every call below runs far longer than the delay.
    return np.random.default_rng(5).standard_normal(30_000_000)


def test_ctrl_c_ends_a_running_call(long_signal):
    kept = long_signal[:1000].copy()
    for call in (lambda: quillet.call("Statistics", long_signal, long_signal),
                 lambda: quillet.statistics(long_signal),
                 lambda: quillet.find_peaks(long_signal, sort="descend")):
        sender = interrupt_soon(0.05)
        with pytest.raises(KeyboardInterrupt, match="interrupted") as caught:
            call()
        assert latency(sender) < 5  # ended soon after the signal, not at the end of the work
        assert not isinstance(caught.value, quillet.QuilletError)
    assert long_signal[:1000].tobytes() == kept.tobytes()
    assert quillet.call("Statistics", [0.0, 1.0], [3.0, 4.0], nargout=1)[0][0, 0] == 4.0


def long_call_in_a_thread(x):
    """Starts a call of a second or more in another thread; its result lands in the list."""
    results = []
    worker = threading.Thread(target=lambda: results.append(quillet.find_peaks(x, sort="descend")))
    worker.start()
    time.sleep(0.3)  # the worker's call runs now
    return worker, results


def test_ctrl_c_ends_the_main_threads_call_and_not_the_other_running_beside_it(long_signal):
    worker, results = long_call_in_a_thread(long_signal)
    sender = interrupt_soon(0.05)
    with pytest.raises(KeyboardInterrupt, match="interrupted"):
        quillet.find_peaks(long_signal, sort="descend")
    sender.join()
    worker.join()
    assert worker_finished(results, long_signal)


def worker_finished(results, x):
    return len(results) == 1 and len(results[0].indices) > 0 and results[0].values[0] == x[results[0].indices[0]]


def test_ctrl_c_on_the_main_thread_leaves_another_threads_call_alone(long_signal):
    worker, results = long_call_in_a_thread(long_signal)
    with pytest.raises(KeyboardInterrupt):
        signal.raise_signal(signal.SIGINT)  # the main thread runs Python: Python's own handler
        time.sleep(5)
    worker.join()
    assert worker_finished(results, long_signal)


def test_a_handler_the_user_installed_stays_in_charge(long_signal):
    seen = []
    previous = signal.signal(signal.SIGINT, lambda *_: seen.append(1))
    try:
        sender = interrupt_soon(0.05)
        s = quillet.statistics(long_signal)  # runs to its end
        sender.join()
        assert s.y_max == long_signal.max()
        for _ in range(100):
            if seen:
                break
            time.sleep(0.01)
        assert seen == [1]
    finally:
        signal.signal(signal.SIGINT, previous)
    # Back to Python's default handler, Ctrl-C ends calls again.
    sender = interrupt_soon(0.05)
    with pytest.raises(KeyboardInterrupt):
        quillet.statistics(long_signal)
    sender.join()


def test_sigint_reaches_python_again_after_the_call():
    quillet.call("Statistics", [0.0], [1.0])
    with pytest.raises(KeyboardInterrupt):
        signal.raise_signal(signal.SIGINT)


@pytest.mark.parametrize("written", ["", "t,x\n0,1\n"], ids=["nothing yet", "the first rows"])
def test_ctrl_c_ends_a_read_waiting_for_bytes(tmp_path, written):
    """A FIFO whose writer stalls: read_columns waits for its bytes until
    Ctrl-C ends the wait, while the writer still holds the FIFO open."""
    fifo = tmp_path / "stalled.csv"
    os.mkfifo(fifo)
    done = threading.Event()

    def write():
        with open(fifo, "w") as f:
            f.write(written)
            f.flush()
            done.wait(30)
    writer = threading.Thread(target=write)
    writer.start()
    sender = interrupt_soon(0.05)
    try:
        with pytest.raises(KeyboardInterrupt, match="interrupted"):
            quillet.read_columns(fifo)
        assert writer.is_alive()  # the wait ended before the writer gave up
    finally:
        done.set()
        sender.join()
        writer.join()
    table = tmp_path / "table.csv"
    table.write_text("t,x\n0,1\n")
    assert quillet.read_columns(table).columns[1].tolist() == [1.0]


def test_ctrl_c_ends_the_read_of_an_audio_file_of_many_chunks(tmp_path):
    """A WAV header and 2 GB of zeros after its samples (a sparse file):
    the walk over its 268 million empty chunks took 107 s, and Ctrl-C acted
    only at its end."""
    import struct

    path = tmp_path / "zeros.wav"
    samples = struct.pack("<4h", 1, 2, 3, 4)
    body = (b"WAVEfmt " + struct.pack("<IHHIIHH", 16, 1, 1, 8000, 16000, 2, 16)
            + b"data" + struct.pack("<I", len(samples)) + samples)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
        f.truncate(2 << 30)
    sender = interrupt_soon(0.05)
    with pytest.raises(KeyboardInterrupt, match="interrupted"):
        quillet.read_columns(path)
    assert latency(sender) < 5  # ended soon after the signal, not at the end of the walk
