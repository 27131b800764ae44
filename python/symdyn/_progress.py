"""Progress of long calls: `with symdyn.progress(callback): ...` and the `progress=` argument
of semigroup(), minimize() and determinize()."""

import contextlib
import sys

from . import _symdyn


class _Bars:
    """tqdm bars, one per kind of work, when tqdm is installed (a widget in notebooks); else
    one line on stderr, redrawn in place."""

    def __init__(self):
        try:
            from tqdm.auto import tqdm
        except ImportError:
            tqdm = None
        self._tqdm, self._bars, self._line = tqdm, {}, False

    def __call__(self, what, unit, done, total):
        if self._tqdm is not None:
            bar = self._bars.get(what)
            if bar is None:
                bar = self._bars[what] = self._tqdm(desc=what, unit=" " + unit, total=total or None)
            bar.update(done - bar.n)
            return
        of = f"/{total}" if total else ""
        sys.stderr.write(f"\r{what}: {done}{of} {unit}\x1b[K")
        sys.stderr.flush()
        self._line = True

    def close(self):
        for bar in self._bars.values():
            bar.close()
        if self._line:
            sys.stderr.write("\r\x1b[K")
            sys.stderr.flush()


@contextlib.contextmanager
def progress(callback: "Callable[[str, str, int, int], None] | bool | None" = True):
    """While the block runs, the long library calls of this thread report how far they are:
    `callback(what, unit, done, total)` (total 0 when not known) is called at most ten times a
    second, for instance with ("semigroup", "elements", 400000, 0). `True` shows a tqdm bar
    when tqdm is installed (in a notebook its widget), else a line on stderr; `None` or
    `False` reports nothing. Nothing is reported unless asked for."""
    if callback is None or callback is False:
        yield
        return
    bars = _Bars() if callback is True else None
    _symdyn._set_progress(bars if bars is not None else callback)
    try:
        yield
    finally:
        _symdyn._set_progress(None)
        if bars is not None:
            bars.close()
