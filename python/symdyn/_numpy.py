"""numpy is optional: without it the package imports, and the array functions (orbit,
transition_table, element_array, dclass_arrays, the pictures of orbits) raise ImportError."""

try:
    import numpy as np
except ImportError:
    np = None


def need_numpy(function):
    """Raises ImportError naming numpy unless it is installed."""
    if np is None:
        raise ImportError(f"symdyn.{function} needs numpy, which this Python lacks (install it: "
                          "python3 -m pip install numpy, or Debian's python3-numpy)")
