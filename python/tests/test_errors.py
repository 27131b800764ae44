"""Bad arguments raise Python exceptions carrying the library's messages; none ends the
interpreter (were one to, this test process would die with it)."""

import os
import subprocess
import sys

import pytest

import symdyn as s
from symdyn import CA, DFA, FA, SA, Graph, SGroup

SA2 = SA(2, 2, [(1, 1, 1), (1, 1, 2), (2, 2, 1)])
D2 = DFA(2, 2, [[2, 1], [1, 2]], 1, [2])
G3 = Graph(3, [(1, 2)])


@pytest.mark.parametrize(
    "op, args, message",
    [
        ("classifyCA", (SA2,), "CAAtom: wrong atom type"),
        ("classifyCA", (5,), "CAAtom: wrong atom type"),
        ("composeCA", (CA(1), "x"), "CAAtom: wrong atom type"),
        ("balancedCA", (CA(1), "x"), "ivalue: wrong atom"),
        ("deBruijnCA", (None,), "CAAtom: wrong atom type"),
        ("maxSubsetCA", (CA(1), [1]), "ivalue: wrong atom"),
        ("orbitCA", ([SA2, [0], 1, 0],), "CAAtom: wrong atom type"),
        ("orbitCA", ([CA(90), [0, "x"], 1, 0],), "ivalue: wrong atom"),
        ("orbitCA", ([CA(90), [0], None, 0],), "ivalue: wrong atom"),
        ("transient_periodic_ca", (SA2, [0]), "CAAtom: wrong atom type"),
        ("orbit_ca", (D2, [0], 1), "CAAtom: wrong atom type"),
        ("faSA", (FA(1, 1),), "SAAtom: wrong atom type"),
        ("reverseFA", (SA2,), "FAAtom: wrong atom type"),
        ("pairSA", (D2,), "SAAtom: wrong atom type"),
        ("fischerSA", (CA(3),), "SAAtom: wrong atom type"),
        ("synchronizeSA", ("x",), "SAAtom: wrong atom type"),
        ("removeEpsSA", ([5],), "SAAtom: wrong atom type"),
        ("removeEpsFA", (SA2,), "FAAtom: wrong atom type"),
        ("productDFA", (SA2, D2), "DFAAtom: wrong atom type"),
        ("productDFA", (D2, D2, "x"), "ivalue: wrong atom"),
        ("productDFA", (D2, D2, [1, "x"]), "ivalue: wrong atom"),
        ("quotientDFA", (D2, D2, "x"), "ivalue: wrong atom"),
        ("tableDFA", (SA2,), "DFAAtom: wrong atom type"),
        ("wordsDFA", (D2, None), "ivalue: wrong atom"),
        ("imageSA", (SA2, "x", "a"), "ivalue: wrong atom"),
        ("imageSA", (SA2, 1, 5), "svalue: wrong atom"),
        ("traceSA", (SA2, [1, None], "a"), "ivalue: wrong atom"),
        ("subsetSA", (SA2, [[1, "x"]]), "ivalue: wrong atom"),
        ("subsetSA", (SA2, 5), "subset_automaton: start subsets must be a list"),
        ("subsetSA", (SA2, [5]), "subset_automaton: a start subset must be a list of states"),
        ("dfaFSM", (SA2, "x"), "ivalue: wrong atom"),
        ("minimizeFSM", (SA2, 1.0), "cannot make a symdyn value of a Python float"),
        ("makeSG", ([2, "x", 1, 0],), "ivalue: wrong atom"),
        ("makeSG", ([2, 1, 1, 0], "x"), "ivalue: wrong atom"),
        ("namesSG", (CA(1),), "SGAtom: wrong atom type"),
        ("dClassListSG", (5,), "SGAtom: wrong atom type"),
        ("printElementsSG", (D2,), "SGAtom: wrong atom type"),
        ("sccGraph", (SA2,), "GraphAtom: wrong atom type"),
        ("sccGraph", (G3, "x"), "ivalue: wrong atom"),
        ("longestPathGraph", (None,), "GraphAtom: wrong atom type"),
        ("read_atom", (5,), "svalue: wrong atom"),
        ("write_atom", (CA(1), 5), "svalue: wrong atom"),
        ("write_atom", (CA(1), ["/tmp/x"]), "ivalue: wrong atom"),
        ("write_atom", (CA(1), ["/tmp/x", "y"]), "ivalue: wrong atom"),
        ("chunk_list", ([1], "x"), "ivalue: wrong atom"),
        ("range_value", ("x",), "ivalue: wrong atom"),
        ("range_value", ([1, "x"],), "ivalue: wrong atom"),
        ("pick_elements", ([1], ["x"]), "ivalue: wrong atom"),
        ("substitute_leaves", (["x"], [1]), "ivalue: wrong atom"),
    ],
)
def test_wrong_class_is_a_type_error(op, args, message):
    with pytest.raises(TypeError) as error:
        getattr(s, op)(*args)
    assert str(error.value) == message


# k^width of 2^16 de Bruijn states: a balanced rule (each cell takes its right end) whose pair
# automaton would need more pair numbers than 32 bits hold.
WIDE_BALANCED = CA(int("10" * (2**16), 2), 17, 2)


@pytest.mark.parametrize(
    "op, args, message",
    [
        ("transient_periodic_ca", (CA(5, 3, 3), "0"), "k==2"),
        ("transient_periodic_ca", (CA(90), [0, 2]), "0 <= c && c < states"),
        ("orbitCA", ([CA(90), [0, 3], 1, 0],), "0 <= c && c < states"),
        ("orbit_ca", (CA(90), [0, -1], 2), "0 <= c && c < states"),
        ("orbit_ca", (CA(90), [0] * 10, 2**30), "do not fit in 32 bits"),
        ("composeCA", (CA(1), CA(1, 3, 3)), "different numbers of states"),
        ("composeCA", (CA(1, 20), CA(1, 20)), "composition does not fit in 32 bits"),
        ("balancedCA", (CA(110), 40), "k^(m+width-1) does not fit in 32 bits"),
        ("balancedCA", (CA(110), -1), "k^(m+width-1) does not fit in 32 bits"),
        ("classifyCA", (WIDE_BALANCED,), "too many states for a pair automaton"),
        ("pairSA", (SA(70000, 1),), "too many states for a pair automaton"),
        ("productSA", (SA(50000, 1), SA(50000, 1)), "product: too many states"),
        ("productDFA", (DFA(1, 2, [[1], [1]]), DFA(1, 1, [[1]])), "B.numSymbols() >= A.numSymbols()"),
        ("quotientDFA", (DFA(1, 2, [[1], [1]]), DFA(1, 1, [[1]])), "B.numSymbols() >= A.numSymbols()"),
        ("imageSA", (SA2, 3, "a"), "the state 3 is not one of the 2 states"),
        ("traceSA", (SA2, [1, 0], "a"), "the state 0 is not one of the 2 states"),
        ("imageSA", (SA2, 1, "ac"), "the letter 'c' is not one of the 2 symbols"),
        ("traceSA", (SA2, 1, "a\u00e9"), "the letter '\\xc3' is not one of the 2 symbols"),
        ("subsetSA", (SA2, [[3]]), "subset_automaton: start state out of range"),
        ("makeSG", ([0, 1],), "SGroupBuilder: degree 0 is not positive"),
        ("makeSG", ([2, -1],), "SGroupBuilder: number of generators -1 is negative"),
        ("makeSG", ([2, 1, 1],), "SGroupBuilder: table has 1 entries, 2 needed"),
        ("makeSG", ([2, 1, 1, 2],), "SGroupBuilder: table entry 1 is 2, not in 0 .. 1"),
        ("makeSG", ([70000, 0],), "SGroupBuilder: degree 70000 is too large"),
        ("substitute_leaves", ([0, [5]], ["x"]), "leaf 5 outside the table of 1 values"),
        ("substitute_list", ([-1], ["x"]), "leaf -1 outside the table of 1 values"),
        ("renumber_leaves", ([3], 3), "leaf 3 outside the table of 3 values"),
        ("list_length", ("a\0b",), "NUL"),
    ],
)
def test_failed_precondition_is_a_value_error(op, args, message):
    with pytest.raises(ValueError) as error:
        getattr(s, op)(*args)
    assert message in str(error.value)


@pytest.mark.parametrize(
    "make, error",
    [
        (lambda: CA(1, 3, 1), "k must be at least 2"),
        (lambda: CA(1, 0, 2), "width must be at least 1"),
        (lambda: CA(1, 40, 2), "does not fit in 32 bits"),
        (lambda: SA(2, 1, [(1, 1, 3)]), "the target state 3 is not in 1 .. 2"),
        (lambda: SA(2, 1, [(1, 2, 1)]), "the symbol 2 is not in 0 .. 1"),
        (lambda: SA(2, 1, [(1, 1)]), "triple"),
        (lambda: SA(-1, 1), "the number of states -1"),
        (lambda: SA(1, 1, labels=[1, 2]), "one label per state"),
        (lambda: FA(2, 1, initials=[3]), "an initial state 3"),
        (lambda: DFA(2, 1, [[1, 3]]), "a target state 3"),
        (lambda: DFA(2, 1, [[1]]), "one target per state"),
        (lambda: DFA(2, 1, None, initial=3), "the initial state 3"),
        (lambda: DFA(70000, 70000), "do not fit in 32 bits"),
        (lambda: Graph(2, [(1, 3)]), "a vertex 3"),
        (lambda: Graph(2, [(1, 2, 0), (1, 2)]), "label every edge or none"),
        (lambda: SGroup([[1, 3]]), "an image 3"),
        (lambda: SGroup([]), "degree"),
        (lambda: s.IntArr([2**40]), "an entry"),
    ],
)
def test_bad_constructor_data_is_a_value_error(make, error):
    with pytest.raises(ValueError) as raised:
        make()
    assert error in str(raised.value)


def test_constructor_arguments_of_the_wrong_type_are_type_errors():
    for make in (lambda: SA("x", 1), lambda: SA(1, 1, 5), lambda: DFA(1, 1, "a"), lambda: Graph(1.5)):
        with pytest.raises(TypeError):
            make()


# Makes an object of every class through __new__ alone, so that its __init__ never runs, and
# uses it in every way.
UNINITIALISED = """
import symdyn as s
uses = [str, repr, hash, s.sizeOf, s.classifyCA, s.minimizeFSM, s.print_line,
        lambda x: x.copy(), lambda x: x == x, lambda x: x.atom_type]
own = {s.CA: lambda x: x.rule, s.SA: lambda x: x.num_states, s.FA: lambda x: x.initials,
       s.DFA: lambda x: x.table, s.SGroup: lambda x: x.size, s.Graph: lambda x: x.edges,
       s.IntArr: len, s.Function: lambda x: x(1)}
for cls, prop in own.items():
    for use in uses + [prop]:
        try:
            use(cls.__new__(cls))
        except TypeError as error:
            assert "not initialised" in str(error), error
        else:
            raise AssertionError(cls)
print("ok")
"""


def test_objects_made_without_init_raise_type_error():
    # In a child process: without the check the interpreter crashes.
    done = subprocess.run([sys.executable, "-c", UNINITIALISED], capture_output=True, text=True,
                          env=dict(os.environ))
    assert (done.returncode, done.stdout, done.stderr) == (0, "ok\n", "")
