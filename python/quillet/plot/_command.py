"""``python3 -m quillet plot-pulse``: the drawing of ``quillet pulse --plot``.
The tool hands over the samples it read (a file of float64 instants, then as
many values) and its options; the record is measured again here with the
same computation and drawn."""

import argparse

import numpy as np

from ._files import drawn_into


def _numbers(count):
    def parse(text):
        values = [float(v) for v in text.split(",")]
        if len(values) != count:
            raise argparse.ArgumentTypeError(f"{count} numbers are needed")
        return values
    return parse


def level_arguments(parser):
    """The samples, the image and the level options the tool hands over
    (cli/record_plot)."""
    parser.add_argument("samples", help="float64 instants followed by as many values")
    parser.add_argument("out", help="the image file (its suffix gives the format; PNG without one)")
    parser.add_argument("--state-levels", type=_numbers(2))
    parser.add_argument("--tolerance", type=float)
    parser.add_argument("--ref-levels", type=_numbers(3))
    parser.add_argument("--x-lim", type=_numbers(2))
    parser.add_argument("--title")
    parser.add_argument("--x-name", default="x", help="the values' name")
    parser.add_argument("--t-name", default="t", help="the instants' name")
    parser.add_argument("--x-unit", default="", help="the values' unit (none: unknown)")
    parser.add_argument("--t-unit", default="", help="the instants' unit")


def given(args, *names) -> dict:
    """The options the tool handed over among ``names``; the others keep
    the function's defaults."""
    return {name: getattr(args, name) for name in names if getattr(args, name) is not None}


LEVELS = ("state_levels", "tolerance", "ref_levels", "x_lim")


def handed_samples(path):
    """The instants and the values of the file the tool handed over."""
    data = np.fromfile(path, dtype=np.float64)
    n = data.size // 2
    return data[:n], data[n:2 * n]


def _parser():
    parser = argparse.ArgumentParser(prog="quillet pulse --plot")
    level_arguments(parser)
    parser.add_argument("--seek-duration", type=float)
    parser.add_argument("--aberrations", action="store_true")
    parser.add_argument("--cycles", action="store_true")
    return parser


def main(argv) -> int:
    args = _parser().parse_args(argv)
    import quillet

    t, x = handed_samples(args.samples)
    result = quillet.bilevel_metrics(x, t, **given(args, *LEVELS, "seek_duration"), aberrations=args.aberrations,
                                     cycles=args.cycles, lines=True)
    return drawn_into(args.out, lambda: quillet.plot.bilevel(
        result, x, t, file=args.out, title=args.title, names=(args.x_name, args.t_name),
        units=(args.x_unit or None, args.t_unit or None)))
