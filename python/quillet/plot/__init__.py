"""quillet.plot: drawings of measurement results with matplotlib (Debian's
python3-matplotlib), imported only when a drawing is made."""

from ._bilevel import bilevel
from ._jitter import jitter
from ._peaks import peaks
from ._spectrum import spectrum

__all__ = ["bilevel", "jitter", "peaks", "spectrum"]
