"""symdyn: cellular automata, finite automata, transformation semigroups and graphs.

The library's values appear as Python objects: None is nil, ints are ints (big integers
included), str is text, lists are lists, and every library value has its class (CA, SA, FA,
DFA, SGroup, Graph, IntArr, Function) whose str() is the printed form; values compare and
hash by content and pickle exactly. The operations keep the library's names (classifyCA,
minimizeFSM, makeSG, ...). States, symbols and points count from 1 in everything Python gives
and gets, as in the file form, except the numpy arrays of the layer beside them (orbit,
transition_table, element_array, dclass_arrays), which count from 0. A bad argument raises
TypeError or ValueError; no call ends the interpreter. Long calls release the GIL and stop
with KeyboardInterrupt on Ctrl-C; past the memory budget they raise MemoryError.

The switch `symdyn.report_time` (off by default) makes the process write "*** time: " and
the processor seconds on standard error when it exits.
"""

import sys as _sys
import types as _types
import typing as _typing
from importlib import import_module as _import_module


def _load_compiled():
    try:
        from . import _symdyn
    except ImportError as error:
        try:
            from ._build_info import PYTHON, VERSION
        except ImportError:
            raise error from None
        running = _sys.version_info[:2]
        if tuple(VERSION) != running:
            raise ImportError(
                f"symdyn was built for Python {VERSION[0]}.{VERSION[1]} ({PYTHON}), not for "
                f"this Python {running[0]}.{running[1]} ({_sys.executable}); reinstall it with "
                f"this interpreter: {_sys.executable} -m pip install ."
            ) from error
        raise
    return _symdyn


_symdyn = _load_compiled()
__version__ = _symdyn.__version__
from . import _values
from ._dot import _repr_svg_, to_dot
from ._language import Language, RegexError
from ._layer import (CLASS_NAMES, Orbit, classify, dclass_arrays, determinize, element_array,
                     minimize, orbit, semigroup, transient_period, transition_table)
from ._progress import progress
from ._pictures import draw_orbit, eggbox_svg, png_gray, png_rgb, sgroup_repr_svg
from ._symdyn import *  # noqa: F401,F403  (the operations under the library's names)
from ._symdyn import CA, DFA, FA, SA, Function, Graph, IntArr, SGroup, Value  # noqa: F401

#: What the signatures call ValueLike: any Python object that becomes a library value (None,
#: an int of any size, a str, a list or tuple of them, a library value, a callable).
ValueLike = _typing.Union[Value, int, str, list, tuple, None]

for _cls in (SA, FA, DFA, CA, Graph):
    _cls.to_dot = to_dot
    _cls._repr_svg_ = _repr_svg_
del _cls
SGroup._repr_svg_ = sgroup_repr_svg
_values.install()
from . import _accepts
_accepts.install()
from . import _sgexport
_sgexport.install()

__all__ = [name for name in dir(_symdyn) if not name.startswith("_")] + [
    "CLASS_NAMES", "Orbit", "ValueLike", "classify", "dclass_arrays", "determinize", "draw_orbit",
    "eggbox_svg", "element_array", "minimize", "orbit", "png_gray", "png_rgb", "progress",
    "semigroup",
    "transient_period", "transition_table"]
__all__ += ["Language", "RegexError"]


class _SymdynModule(_types.ModuleType):
    """Gives the package the attribute `report_time`, read and set like a variable."""

    @property
    def report_time(self):
        return _symdyn._get_report_time()

    @report_time.setter
    def report_time(self, on):
        _symdyn._set_report_time(bool(on))

    def __reduce__(self):
        # Pickled by name like any module (a function pickled by value may refer to it).
        return (_import_module, (self.__name__,))


_sys.modules[__name__].__class__ = _SymdynModule
