"""Where a drawing goes: exactly the file named, and the command line's
report when it cannot be written there."""

import os
import sys


def save(figure, file, **options) -> None:
    """Save ``figure`` into ``file``: a path in the format its suffix names
    (.png, .svg, .pdf, ...; ValueError for one matplotlib cannot write) and,
    without a suffix, as PNG under exactly that name (matplotlib alone would
    write NAME.png instead); a file object as matplotlib writes one."""
    if isinstance(file, (str, os.PathLike)) and not os.path.splitext(os.fspath(file))[1][1:]:
        options.setdefault("format", "png")
    figure.savefig(file, **options)


def drawn_into(path: str, draw) -> int:
    """The exit status of the command line's ``--plot PATH``: 0 when
    ``draw()`` made the drawing, 1 with the path and the reason on standard
    error when it did not (matplotlib missing, a format it does not know, a
    file that cannot be written)."""
    try:
        draw()
    except OSError as error:
        print(f"quillet: --plot {path}: cannot write: {error.strerror or error}", file=sys.stderr)
        return 1
    except (ImportError, ValueError) as error:
        print(f"quillet: --plot {path}: {error}", file=sys.stderr)
        return 1
    return 0
