"""Value semantics of the library's classes: equality and hashing by content, pickling and
deep copies, len() and iteration, and reprs that name the class and its sizes.

The content that == and hash compare: for a CA, SA, FA or DFA its value file form (what
write_atom writes without labels: sizes, transitions or table, initial and final states in
order, a CA's width, k and rule; labels and cached flags do not count, as in the value
model's own equality of automata); for a Graph its vertices, edges in order with their labels
and its number of labels; for an IntArr its entries; for an SGroup every field (elements in
order, names, equations, D-classes); a Function made from a Python callable is that callable,
the library's own functions are only equal to themselves.

Pickle and deepcopy carry the exact value, labels and flags included: machines and CAs
through their constructors, a semigroup through all its fields. A Function pickles when its
Python callable does.
"""

from ._symdyn import CA, DFA, FA, SA, Function, Graph, IntArr, SGroup, Value


_CONTENT = {
    CA: lambda v: v._file_form(),
    SA: lambda v: v._file_form(),
    FA: lambda v: v._file_form(),
    DFA: lambda v: v._file_form(),
    Graph: lambda v: (v.num_vertices, tuple(v.edges), v.num_labels),
    IntArr: lambda v: tuple(v),
    SGroup: lambda v: v._state(),
    Function: lambda v: (v._callable if v._callable is not None else id(v)),
}


def _content(self):
    return _CONTENT[type(self)](self)


def _eq(self, other):
    if not isinstance(other, Value):
        return NotImplemented
    return type(self) is type(other) and self._content() == other._content()


def _hash(self):
    return hash((type(self).__name__, self._content()))


def _machine_reduce(make):
    def reduce(self):
        return (type(self), make(self), self.flags)

    return reduce


def _restore_flags(self, flags):
    self._restore_flags(flags)


def _sgroup_from_state(state):
    """The semigroup of a pickled state (a module-level name, so that pickle can find it)."""
    return SGroup._from_state(state)


def _function_reduce(self):
    if self._callable is None:
        raise TypeError(f"cannot pickle the library's function value {self.name!r}")
    return (Function, (self._callable,))


_REDUCE = {
    CA: lambda v: (CA, (v.rule, v.width, v.k)),
    SA: _machine_reduce(lambda v: (v.num_states, v.num_symbols, v.transitions, v.labels)),
    FA: _machine_reduce(lambda v: (v.num_states, v.num_symbols, v.transitions, v.initials,
                                   v.finals, v.labels)),
    DFA: _machine_reduce(lambda v: (v.num_states, v.num_symbols, v.table,
                                    1 if v.initial is None else v.initial, v.finals, v.labels)),
    Graph: lambda v: (Graph, (v.num_vertices, v.edges, v.num_labels)),
    IntArr: lambda v: (IntArr, (v.tolist(),)),
    SGroup: lambda v: (_sgroup_from_state, (v._state(),)),
    Function: _function_reduce,
}


def _states(self):
    return iter(range(1, self.num_states + 1))


def _sizes_repr(fields):
    def representation(self):
        return f"{type(self).__name__}({', '.join(f'{name}={get(self)}' for name, get in fields)})"

    return representation


_REPR = {
    CA: _sizes_repr([("rule", lambda v: v.rule), ("width", lambda v: v.width), ("k", lambda v: v.k)]),
    SA: _sizes_repr([("states", lambda v: v.num_states), ("symbols", lambda v: v.num_symbols),
                     ("transitions", lambda v: len(v.transitions))]),
    FA: _sizes_repr([("states", lambda v: v.num_states), ("symbols", lambda v: v.num_symbols),
                     ("transitions", lambda v: len(v.transitions)),
                     ("initials", lambda v: len(v.initials)), ("finals", lambda v: len(v.finals))]),
    DFA: _sizes_repr([("states", lambda v: v.num_states), ("symbols", lambda v: v.num_symbols),
                      ("finals", lambda v: len(v.finals))]),
    Graph: _sizes_repr([("vertices", lambda v: v.num_vertices), ("edges", lambda v: v.num_edges),
                        ("labels", lambda v: v.num_labels)]),
    SGroup: _sizes_repr([("size", lambda v: v.size), ("degree", lambda v: v.degree),
                         ("dclasses", lambda v: len(v.dclass_shapes))]),
}


def install():
    """Gives the classes their Python protocols."""
    Value._content = _content
    Value.__eq__ = _eq
    Value.__ne__ = lambda self, other: (
        NotImplemented if (result := _eq(self, other)) is NotImplemented else not result)
    Value.__hash__ = _hash
    Value.__copy__ = lambda self: self  # values are never changed through Python
    for cls, reduce in _REDUCE.items():
        cls.__reduce__ = reduce
    for cls in (SA, FA, DFA):
        cls.__setstate__ = _restore_flags
        cls.__len__ = lambda self: self.num_states
        cls.__iter__ = _states
    Graph.__len__ = lambda self: self.num_vertices
    Graph.__iter__ = lambda self: iter(range(1, self.num_vertices + 1))
    SGroup.__len__ = lambda self: self.size
    SGroup.__iter__ = lambda self: iter(self.elements)
    for cls, representation in _REPR.items():
        cls.__repr__ = representation
