"""SGroup.to_gap() and SGroup.to_json(): the semigroup export formats of `symdyn semigroup
--format gap|json`, byte for byte, for a semigroup computed at level 1 or 2 (its generators are
read back from its names and equations)."""

from ._symdyn import SGroup, _sg_to_gap, _sg_to_json


def to_gap(self) -> str:
    """GAP input: the generators as Semigroup(Transformation([...]), ...) and the presentation
    F / R, as `symdyn semigroup ... --format gap` writes it.

    Raises:
        ValueError: a semigroup computed at level 0 (it keeps no equations).
    """
    return _sg_to_gap(self)


def to_json(self, *, elements: bool = False, names: bool = False, equations: bool = False,
            dclasses: bool = False, structure: bool = False) -> str:
    """One JSON object, as `symdyn semigroup ... --format json` writes it with the listings
    --elements, --names, --equations, --dclasses and --structure that are set here.

    Raises:
        ValueError: a semigroup computed at level 0, or dclasses below level 2.
    """
    return _sg_to_json(self, elements, names, equations, dclasses, structure)


def install():
    SGroup.to_gap = to_gap
    SGroup.to_json = to_json
