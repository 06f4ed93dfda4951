from typing import Any, Dict, List, Optional, Tuple

def call(name: str, *args: Any, nargout: Optional[int] = None) -> Tuple[Any, ...]:
    """Call entry point `name` with `args`; max(nargout, 1) results (all when None)."""

def entry_points() -> List[Dict[str, Any]]:
    """The entry-point table: Name, NumberOfInputs, NumberOfOutputs, ConstantInputs."""

def release_kept_memory() -> None:
    """Give back the freed blocks the host keeps for later calls on data of the same sizes."""
