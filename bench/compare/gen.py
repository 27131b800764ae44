"""Seeded inputs of the peer comparison, written in the forms each tool reads.

A small generator of its own (splitmix64) keeps the inputs identical on every machine and
Python version.
"""

MASK = (1 << 64) - 1


class Rng:
    def __init__(self, seed):
        self.state = (seed * 0x9E3779B97F4A7C15 + 0x632BE59BD9B4E019) & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def chance(self, p):
        return self.next() < p * (1 << 64)

    def permutation(self, n):
        p = list(range(n))
        for i in range(n - 1, 0, -1):
            j = self.below(i + 1)
            p[i], p[j] = p[j], p[i]
        return p


# ---- semigroups: a list of generators, each the list of images of 0 .. n-1


def full_monoid_generators(n, seed):
    """The transposition (0 1), the cycle (0 1 .. n-1) and the map 0 -> 1, conjugated by a
    seeded permutation of the points so that the generators are not the textbook ones."""
    swap = [1, 0] + list(range(2, n))
    cycle = [(p + 1) % n for p in range(n)]
    collapse = [1] + list(range(1, n))
    pi = Rng(seed).permutation(n)  # point p is renamed pi[p]
    inv = [0] * n
    for p, q in enumerate(pi):
        inv[q] = p
    return [[pi[g[inv[q]]] for q in range(n)] for g in (swap, cycle, collapse)]


def random_generators(n, k, seed):
    rng = Rng(seed)
    return [[rng.below(n) for _ in range(n)] for _ in range(k)]


def write_sgroup_table(path, gens):
    n = len(gens[0])
    with open(path, "w") as f:
        f.write("%d %d\n" % (n, len(gens)))
        for g in gens:
            f.write(" ".join(map(str, g)) + "\n")


def gap_generators(gens):
    return "[" + ", ".join("Transformation([%s])" % ",".join(str(x + 1) for x in g)
                           for g in gens) + "]"


# ---- NFAs: (n, k, initials, finals, transitions (p, a, q))


def nth_from_end_nfa(m):
    """'The m-th letter from the end is a': states 0 .. m, letters a = 0 and b = 1."""
    trans = [(0, 0, 0), (0, 1, 0), (0, 0, 1)]
    for i in range(1, m):
        trans += [(i, 0, i + 1), (i, 1, i + 1)]
    return (m + 1, 2, [0], [m], trans)


def random_nfa(n, k, seed, extra):
    """Every state has one target per letter, and a second one with probability `extra`;
    half of the states are final, state 0 is initial."""
    rng = Rng(seed)
    trans = set()
    for p in range(n):
        for a in range(k):
            trans.add((p, a, rng.below(n)))
            if rng.chance(extra):
                trans.add((p, a, rng.below(n)))
    finals = [q for q in range(n) if rng.chance(0.5)]
    return (n, k, [0], finals, sorted(trans))


def write_nfa(path, nfa):
    n, k, initials, finals, trans = nfa
    with open(path, "w") as f:
        f.write("%d %d\n" % (n, k))
        f.write("%d %s\n" % (len(initials), " ".join(map(str, initials))))
        f.write("%d %s\n" % (len(finals), " ".join(map(str, finals))))
        f.write("%d\n" % len(trans))
        for p, a, q in trans:
            f.write("%d %d %d\n" % (p, a, q))


def write_att(path, nfa):
    """AT&T form for foma: the initial state must be state 0, which both families keep."""
    n, k, initials, finals, trans = nfa
    assert initials == [0]
    with open(path, "w") as f:
        for p, a, q in trans:
            c = chr(97 + a)
            f.write("%d\t%d\t%s\t%s\n" % (p, q, c, c))
        for q in finals:
            f.write("%d\n" % q)


# ---- CA configurations


def random_configuration(n, seed):
    rng = Rng(seed)
    return [rng.below(2) for _ in range(n)]


def write_configuration(path, cells):
    with open(path, "w") as f:
        f.write("".join(map(str, cells)) + "\n")


def write_rle(path, cells, rule):
    runs = []
    i = 0
    while i < len(cells):
        j = i
        while j < len(cells) and cells[j] == cells[i]:
            j += 1
        runs.append(("%d" % (j - i) if j - i > 1 else "") + ("o" if cells[i] else "b"))
        i = j
    body = "".join(runs) + "!"
    with open(path, "w") as f:
        f.write("x = %d, y = 1, rule = %s\n" % (len(cells), rule))
        for s in range(0, len(body), 70):
            f.write(body[s:s + 70] + "\n")
