#!/usr/bin/python3
"""quillet.bilevel_metrics with every switch against a vectorised NumPy
script of the same measurements, from 1e4 to 1e8 samples, in one run.

    /usr/bin/python3 bench/compare_bilevel.py [--build build] [--quick]

The script pins itself to one core (the first it may run on) when it is not
pinned already.

- The record: the pulse train of bench_bilevel (a transition every 500
  samples, each edge a damped ring), with a sample interval (a scalar t).
- quillet: levels by histogram, aberrations, settling, cycles and the display
  lines. The NumPy script: the same levels (a 100-bin histogram), state
  samples, the three reference crossings of each transition interpolated,
  durations and slew rates, pre-shoot, overshoot and undershoot over three
  durations, settling within 2 % of the span, periods, pulse widths and duty
  cycles, each step an array operation over the record or the transitions.
  A ratio is printed only when both agree (rise and fall time, overshoot and
  period to 1e-9 relative). Goal: at most 0.7x at every size.
- Per-sample time of quillet at each size over the least of them (goal: at
  most 1.2x from 1e4 to 1e8), and the page faults of a call repeated on a
  record of the same size (goal at 1e7: at most 1 MiB of pages).
"""
import argparse
import os
import resource
import statistics as stats
import sys
import time

from peer_timing import mark, pin_to_one_core  # first: drops the old-OpenBLAS settings

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
HALF = 500.0  # samples between transitions
DT = 1e-6
TOLERANCE = 2.0
REFS = (10.0, 50.0, 90.0)


def pulse_train(n):
    """bench_bilevel's pulseTrain: a ring of a tenth of the half period's
    time constant and eight oscillations per half period at each edge."""
    position = np.arange(n) + 0.5
    edge = np.floor(position / HALF)
    since = position - edge * HALF
    level = np.where(edge % 2 == 0, 0.0, 1.0)
    swing = np.where(edge == 0, 0.0, (1.0 - level) - level)
    return level + swing * np.exp(-since / (HALF / 10.0)) * np.cos(2.0 * np.pi * since / (HALF / 8.0))


def crossing(x, level, after, dt):
    """The instant of the first crossing of `level` after each sample
    `after`, interpolated between the two samples around it."""
    below = x < level
    j = np.flatnonzero(below[:-1] != below[1:])
    j = j[np.searchsorted(j, after)]
    return (j + (level - x[j]) / (x[j + 1] - x[j])) * dt


def windowed(reduce, x, starts, ends):
    """reduce over x[starts[k]:ends[k]] for windows in order that do not overlap."""
    bounds = np.empty(2 * starts.size, dtype=np.int64)
    bounds[0::2], bounds[1::2] = starts, np.minimum(ends, x.size - 1)
    return reduce.reduceat(x, bounds)[0::2]


def numpy_bilevel(x, dt):
    """The readouts quillet.bilevel_metrics gives with aberrations and cycles,
    by array operations."""
    lo, hi = x.min(), x.max()
    counts, edges = np.histogram(x, 100, (lo, hi))
    centres = (edges[:-1] + edges[1:]) / 2
    lower, upper = centres[np.argmax(counts[:50])], centres[50 + np.argmax(counts[50:])]
    amplitude = upper - lower
    band = TOLERANCE / 100 * amplitude
    state = (x > upper - band).astype(np.int8) - (x < lower + band).astype(np.int8)
    states = np.flatnonzero(state)
    s = state[states]
    change = np.flatnonzero(s[1:] != s[:-1])
    last, first = states[change], states[change + 1]  # around each transition
    rising = s[change + 1] > 0
    refs = [lower + r / 100 * amplitude for r in REFS]
    lower_cross, mid_cross, upper_cross = (crossing(x, level, last, dt) for level in refs)
    durations = np.abs(upper_cross - lower_cross)
    slew = (refs[2] - refs[0]) / (upper_cross - lower_cross)
    span = 3 * durations / dt
    before = windowed(np.minimum, x, (last - span).astype(np.int64).clip(0), last + 1)
    before_max = windowed(np.maximum, x, (last - span).astype(np.int64).clip(0), last + 1)
    after_max = windowed(np.maximum, x, first, (first + span).astype(np.int64) + 1)
    after_min = windowed(np.minimum, x, first, (first + span).astype(np.int64) + 1)
    pct = lambda v: 100 * v / amplitude
    preshoot = np.where(rising, pct(lower - before), pct(before_max - upper))
    overshoot = np.where(rising, pct(after_max - upper), pct(lower - after_min))
    undershoot = np.where(rising, pct(upper - after_min), pct(after_max - lower))
    final = np.where(rising, upper, lower)
    outside = np.flatnonzero(np.abs(x - np.repeat(final, np.diff(np.r_[0, first[1:], x.size]))[: x.size]) > band)
    seek = 0.02 * (x.size - 1)
    ends = (mid_cross / dt + seek).astype(np.int64)
    settled = outside[np.searchsorted(outside, ends, side="right") - 1] + 1
    settling = settled * dt - mid_cross
    period = mid_cross[2:] - mid_cross[:-2]
    widths = np.diff(mid_cross)
    positive, negative = widths[rising[:-1]], widths[~rising[:-1]]
    duty = 100 * widths[: period.size] / period
    return {"rise_time": durations[rising].mean(), "fall_time": durations[~rising].mean(),
            "rise_slew_rate": slew[rising].mean(), "rise_preshoot": preshoot[rising].mean(),
            "rise_overshoot": overshoot[rising].mean(), "rise_undershoot": undershoot[rising].mean(),
            "rise_settling_time": settling[rising].mean(), "period": period.mean(),
            "positive_pulse_width": positive.mean(), "negative_pulse_width": negative.mean(),
            "positive_duty_cycle": duty[rising[: duty.size]].mean()}


def agree(ours, theirs):
    return all(np.isclose(getattr(ours, k), theirs[k], rtol=1e-9, atol=0)
               for k in ("rise_time", "fall_time", "rise_overshoot", "period"))


def minor_faults():
    return resource.getrusage(resource.RUSAGE_SELF).ru_minflt


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    parser.add_argument("--quick", action="store_true", help="up to 1e7 samples, fewer repetitions")
    args = parser.parse_args()
    core = pin_to_one_core()
    sys.path.insert(0, os.path.join(os.path.abspath(args.build), "python"))
    import quillet

    sizes = [10**4, 10**5, 10**6, 10**7] + ([] if args.quick else [10**8])
    print(f"core {core}; NumPy {np.__version__}; per call, median over at least 5 calls and 0.5 s\n")
    ours = lambda x: quillet.bilevel_metrics(x, DT, aberrations=True, cycles=True, lines=True)
    rows = []
    for n in sizes:
        x = pulse_train(n)
        same = agree(ours(x), numpy_bilevel(x, DT))
        calls = max(5, int((1e6 if args.quick else 5e6) / n))
        ours_t, theirs_t, faults = [], [], []
        for r in range(calls):
            order = (ours, numpy_bilevel) if r % 2 == 0 else (numpy_bilevel, ours)
            for side in order:
                before, start = minor_faults(), time.perf_counter()
                side(x) if side is ours else side(x, DT)
                seconds, pages = time.perf_counter() - start, minor_faults() - before
                if side is ours:
                    ours_t.append(seconds)
                    faults.append(pages)
                else:
                    theirs_t.append(seconds)
        rows.append((n, stats.median(ours_t), stats.median(theirs_t), stats.median(faults[1:]), same))
        del x

    least = min(o / n for n, o, _, _, _ in rows)
    print(f"{'n':>10} {'quillet':>11} {'numpy':>11} {'ratio':>6} {'goal':>5} {'':>6} {'ns/sample':>9} "
          f"{'/least':>6} {'goal':>5} {'':>6} {'faults MiB':>10}")
    for n, o, t, pages, same in rows:
        ratio = f"{o / t:6.3f}" if same else "  DIFF"
        spread = o / n / least
        mib = pages * resource.getpagesize() / 2**20
        fault_mark = f" {mark(mib <= 1.0)}" if n == 10**7 else ""
        print(f"{n:>10.0e} {o * 1e3:>9.3f}ms {t * 1e3:>9.3f}ms {ratio} {0.7:>5} {mark(same and o / t <= 0.7):>6} "
              f"{o / n * 1e9:>9.2f} {spread:>6.2f} {1.2:>5} {mark(spread <= 1.2):>6} {mib:>10.2f}{fault_mark}")


if __name__ == "__main__":
    main()
