"""Writes examples/pulse.csv: a 3.3 V logic pulse train sampled at 1 GS/s,
each edge the step response of a second-order system (damping 0.35, 60 MHz),
with 4 mV RMS noise. Run from the repository: python3 examples/make_pulse.py"""

import math
import pathlib

import numpy as np

DT = 1e-9
LOW, HIGH = 0.2, 3.3
EDGES = [50e-9, 200e-9, 350e-9, 500e-9]  # rising, falling, rising, falling


def step(t, at, zeta=0.35, omega=2 * math.pi * 60e6):
    tau = np.maximum(t - at, 0.0)
    wd = omega * math.sqrt(1 - zeta * zeta)
    y = 1 - np.exp(-zeta * omega * tau) / math.sqrt(1 - zeta * zeta) * np.sin(wd * tau + math.acos(zeta))
    return np.where(t > at, y, 0.0)


t = np.arange(600) * DT
x = np.zeros_like(t)
for k, at in enumerate(EDGES):
    x += step(t, at) if k % 2 == 0 else -step(t, at)
x = LOW + (HIGH - LOW) * x + np.random.default_rng(7).normal(0, 0.004, t.size)
rows = "".join(f"{ti:.10g},{xi:.6f}\n" for ti, xi in zip(t, x))
(pathlib.Path(__file__).parent / "pulse.csv").write_text("t,x\n" + rows)
