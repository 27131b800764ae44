"""The Pythonic layer beside the library's operations: keyword arguments with Python types,
numpy arrays out, pictures. Arrays count states, points and elements from 0, so that they
index each other (`table[b, table[a, q]]` reads a then b); everything else keeps the package's
counting from 1."""

from __future__ import annotations

from . import _symdyn
from ._numpy import need_numpy, np
from ._pictures import draw_orbit
from ._progress import progress as _progress
from ._symdyn import CA, DFA, FA, SA, SGroup


def _cell_dtype(k):
    return np.uint8 if k <= 256 else np.uint32


def _configuration(cells):
    """A configuration as a list of ints: from a sequence, an array or a text of digits."""
    if isinstance(cells, str):
        if not all("0" <= c <= "9" for c in cells):
            raise ValueError("a configuration text holds digits only")
        return [ord(c) - 48 for c in cells]
    if np is None:
        return [int(c) for c in cells]
    return [int(c) for c in np.asarray(cells).ravel()]


class Orbit(np.ndarray if np is not None else object):
    """The orbit of a configuration: a 2-D array, row t the configuration at time t (cells
    uint8 while the automaton has at most 256 states). In a notebook it shows as a PNG
    space-time diagram; `png(scale)` gives the picture's bytes. `k` is the number of states."""

    def __new__(cls, cells, k=2):
        need_numpy("Orbit")
        orbit = np.asarray(cells).view(cls)
        orbit.k = int(k)
        return orbit

    def __array_finalize__(self, obj):
        self.k = getattr(obj, "k", 2)

    def __array_wrap__(self, array, context=None, return_scalar=False):
        # Reductions (sum, max, mean along an axis, ...) answer plain numpy values: only a
        # 2-D (time, cell) result is still an orbit.
        if array.ndim == 0:
            return array[()]
        if array.ndim != 2:
            return np.asarray(array)
        return super().__array_wrap__(array, context)

    def __reduce__(self):
        rebuild, args, state = super().__reduce__()
        return rebuild, args, (state, self.k)

    def __setstate__(self, state):
        base, self.k = state
        super().__setstate__(base)

    def png(self, scale: int | None = None, colors: str | list[str] | None = None) -> bytes:
        """PNG bytes of the space-time diagram (see `draw_orbit`), `colors` as `--colors`."""
        return draw_orbit(np.asarray(self), self.k, scale, colors)

    def _repr_png_(self):
        if self.ndim != 2 or self.size == 0:
            return None
        return self.png()


def orbit(ca: CA, cells: str | list[int] | np.ndarray, steps: int,
          cyclic: bool = False) -> Orbit:
    """The configurations at times 0 .. steps of `cells` (a sequence, an array or a text of
    digits such as "00100") under `ca`, with fixed zero (default) or cyclic boundary.

    Returns an `Orbit`, an array of shape (steps + 1, len(cells)).
    Raises TypeError when `ca` is no CA, ValueError when a cell is no state of it or the orbit
    would pass 2^31 cells."""
    need_numpy("orbit")
    steps = _symdyn._number_arg(steps, "steps", 0, 2**31 - 1)
    config = _configuration(cells)
    flat = _symdyn.orbitCA([ca, config, steps, int(bool(cyclic))])
    values = np.asarray(flat)
    rows = max(int(steps) + 1, 0)
    shaped = values.reshape(rows, len(config)) if config else np.zeros((rows, 0), np.int32)
    return Orbit(shaped.astype(_cell_dtype(ca.k)), ca.k)


def transient_period(ca: CA, cells: str | list[int] | np.ndarray, bound: int = 16384,
                     cyclic: bool = False) -> tuple[int, int]:
    """(transient, period) of the orbit of `cells` under a 2-state `ca`; (0, 0) when no
    configuration repeats within `bound` steps. Raises ValueError for k != 2 or a bad cell."""
    return _symdyn.transient_periodic_ca(ca, _configuration(cells), int(bound), int(bool(cyclic)))


def transition_table(dfa: DFA) -> np.ndarray:
    """The transition table of a DFA as an int32 array of shape (k, n): entry [a, q] is the
    target of state q under letter a, all counted from 0."""
    need_numpy("transition_table")
    if not isinstance(dfa, DFA):
        raise TypeError("DFAAtom: wrong atom type")
    n, k, *targets = _symdyn.tableDFA(dfa)
    return np.array(targets, dtype=np.int32).reshape(k, n)


def element_array(sg: SGroup) -> np.ndarray:
    """The elements of a semigroup as an int32 array of shape (size, degree): row e holds the
    images of the points under element e, all counted from 0, in element order."""
    need_numpy("element_array")
    if not isinstance(sg, SGroup):
        raise TypeError("SGAtom: wrong atom type")
    images = np.array(sg.elements, dtype=np.int32).reshape(sg.size, sg.degree)
    return images - 1


def dclass_arrays(sg: SGroup) -> list[np.ndarray]:
    """The regular D-classes of a semigroup made at level 2, each an int32 array of shape
    (kdim, idim, hdim, degree): [r, l, h] is the h-th element of the H-class in R-class r and
    L-class l, as the images of the points, all counted from 0. Raises ValueError below
    level 2."""
    need_numpy("dclass_arrays")
    found = _symdyn.dClassListSG(sg)
    if found is None:
        if sg.size == 0:
            return []
        raise ValueError("the D-classes need a semigroup made at level 2")
    return [np.array(d[1:], dtype=np.int32).reshape(*d[0], sg.degree) - 1 for d in found]


def semigroup(machine: SA | FA | DFA | list[int], level: int = 2,
              monoid: bool = False, progress: Callable | bool | None = None) -> SGroup:
    """The transition semigroup of an SA, FA or DFA (one generator per letter, an SA or FA
    through its subset DFA, as transitionSG), or the semigroup of a generator table given as
    (n, k, images counted from 0...) like makeSG takes. `level` 0 elements only, 1 also
    equations, 2 (the default here) also the D-classes; makeSG and transitionSG take the
    library's default, level 1, when given None. With `monoid` the identity follows as one
    more generator (`symdyn semigroup --dfa FILE --monoid`). `progress`: as symdyn.progress
    takes it (a callback, or True for a bar)."""
    with _progress(progress):
        return _semigroup(machine, level, monoid)


def _semigroup(machine, level, monoid):
    if isinstance(machine, (SA, FA, DFA)):
        return _symdyn.transitionSG(machine, bool(monoid), int(level))
    if monoid:
        table = list(machine)
        n, k = table[0], table[1]
        machine = [n, k + 1] + table[2:] + list(range(n))
    return _symdyn.makeSG(machine, int(level))


def minimize(machine: SA | FA | DFA, labels: bool = False,
             progress: Callable | bool | None = None) -> DFA:
    """The minimal DFA of an SA, FA or DFA (determinized first); with labels=True its states
    carry the labels of the states they merge. `progress` as symdyn.progress takes it."""
    if not isinstance(machine, (SA, FA, DFA)):
        raise TypeError("minimize takes an SA, FA or DFA")
    with _progress(progress):
        return _symdyn.minimizeFSM(machine, 0 if labels else 1)


def determinize(machine: SA | FA | DFA, labels: bool = False,
                progress: Callable | bool | None = None) -> DFA:
    """The subset construction of an SA or FA (a DFA comes back unchanged). `progress` as
    symdyn.progress takes it."""
    if isinstance(machine, DFA):
        return machine
    if not isinstance(machine, (SA, FA)):
        raise TypeError("determinize takes an SA, FA or DFA")
    with _progress(progress):
        return _symdyn.dfaFSM(machine, 0 if labels else 1)


CLASS_NAMES = ("not onto", "onto, not one-to-one (half-line)", "onto, not one-to-one",
               "one-to-one")


def classify(ca: CA) -> int:
    """0 not onto; 1 and 2 onto and not one-to-one (1: two configurations with one image
    agree on a half-line); 3 one-to-one. `CLASS_NAMES[c]` says it in words."""
    return _symdyn.classifyCA(ca)
