"""``python3 -m quillet plot-jitter``: the drawing of ``quillet jitter
--plot``. The tool hands over the samples it read (a file of float64
instants, then as many values) and its options; the record is measured
again here with the same computation and drawn."""

import argparse

from ._command import LEVELS, given, handed_samples, level_arguments
from ._files import drawn_into


def _parser():
    parser = argparse.ArgumentParser(prog="quillet jitter --plot")
    level_arguments(parser)
    parser.add_argument("--edges")
    parser.add_argument("--nominal-frequency", type=float)
    parser.add_argument("--nominal-phase", type=float)
    return parser


def main(argv) -> int:
    args = _parser().parse_args(argv)
    import quillet

    t, x = handed_samples(args.samples)
    result = quillet.jitter(x, t, **given(args, *LEVELS, "edges", "nominal_frequency", "nominal_phase"), max_n=1)
    return drawn_into(args.out, lambda: quillet.plot.jitter(result, file=args.out, title=args.title,
                                                            t_name=args.t_name, t_unit=args.t_unit or None))
