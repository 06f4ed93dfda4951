"""``python3 -m quillet batch -- REQUEST.json`` and ``plot KIND -- DRAWING.json
FILE``: the parts of the command-line tool that are written in Python. The
``quillet`` program reads and checks the command line and runs them this
way, with what it read (and for ``plot``, what it measured) in a JSON file."""

import sys


def main(argv) -> int:
    if argv and argv[0] == "plot":
        from .plot._command import main as plot_main

        return plot_main(argv[1:])
    if argv and argv[0] == "batch":
        from ._batch_cli import main as batch_main

        return batch_main(argv[1:])
    print("usage: quillet batch MEASUREMENT FILE... [options] (this module is the quillet program's)",
          file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
