"""Makes the expectations shared with the CLI tests (tests/support) importable."""

import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "support"))
