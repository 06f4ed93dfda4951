"""``python3 -m quillet batch ...``, ``plot-pulse ...``, ``plot-jitter ...`` and ``plot-spectrum ...``:
the parts of the command-line tool that are written in Python (the ``quillet``
program runs them this way)."""

import sys


def main(argv) -> int:
    if argv and argv[0] == "plot-pulse":
        from .plot._command import main as plot_main

        return plot_main(argv[1:])
    if argv and argv[0] == "plot-jitter":
        from .plot._jitter_command import main as plot_jitter_main

        return plot_jitter_main(argv[1:])
    if argv and argv[0] == "plot-spectrum":
        from .plot._spectrum_command import main as plot_spectrum_main

        return plot_spectrum_main(argv[1:])
    if not argv or argv[0] != "batch":
        print("usage: python3 -m quillet batch MEASUREMENT FILE... [options]", file=sys.stderr)
        return 2
    from ._batch_cli import main as batch_main

    return batch_main(argv[1:])


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
