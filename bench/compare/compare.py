#!/usr/bin/env python3
"""Runs the same work in symdyn and in a peer, alternating, and prints one table.

Every figure is the time of the work itself, measured inside the process that does it:
symdyn's driver, GAP (NanosecondsSinceEpoch around the computation), the JVM (System.nanoTime,
after an untimed warm-up on a small automaton) and bgolly (its own -b time stamps). foma has
no timer of its own: its time is that of a script that reads the NFA, determinises and
minimises it, less that of a script that only reads it, both run in the same round.
"""

import argparse
import datetime
import os
import platform
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen  # noqa: E402

# ---- the work compared

SGROUP_INPUTS = [
    # name, generator list; T_n from its three standard generators, points renamed by a
    # seeded permutation so that no peer recognises the textbook generators.
    ("T_6", lambda: gen.full_monoid_generators(6, 6)),
    ("T_7", lambda: gen.full_monoid_generators(7, 7)),
]
# Four random maps of degree 8, each of rank 6 or 7. Seeds 1, 2, 3 and 6 of this family give
# 673304, 526389, 271055 and 175987 elements; three of them spread over 10^5 .. 10^6.
SGROUP_RANDOM_SEEDS = [6, 3, 1]

NFA_RANDOM = [
    # states, letters, chance of a second target, seed  ->  reachable subsets
    (20, 4, 0.5, 1),     # 8745
    (50, 2, 0.1, 3),     # 79067
    (50, 2, 0.2, 2),     # 138555
    (100, 2, 0.6, 1),    # 101117
    (100, 2, 0.5, 2),    # 142433
    (200, 2, 0.7, 1),    # 44933
    (200, 2, 0.6, 1),    # 560448
]

# A peer run still going after ARGS.cap seconds (plus this margin for its start-up) is
# stopped and counted as longer than the cap; it is not run again.
STARTUP_MARGIN = 10

CA_STEPS = 2000
CA_CELLS = 10000
CA_SEED = 2024
# bgolly's faster algorithm on these bounded grids: QuickLife took from 1.5 to more than 3
# times as long in a trial run.
CA_CASES = [
    (90, 0, "HashLife"),
    (90, 1, "HashLife"),
    (110, 0, "HashLife"),
    (110, 1, "HashLife"),
]


def random_sgroup_generators(seed):
    rng = gen.Rng(seed)
    out = []
    while len(out) < 4:
        g = [rng.below(8) for _ in range(8)]
        if 6 <= len(set(g)) < 8:
            out.append(g)
    return out


# ---- running things


def run(cmd, timeout=None, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=timeout, **kw)


def fields(text):
    return dict(re.findall(r"(\w+)=([-\d.]+)", text))


def timed_fields(out, what):
    """The seconds and the other fields a driver printed, or an error naming `what`."""
    if out.returncode != 0:
        raise RuntimeError("%s failed:\n%s" % (what, out.stderr))
    f = fields(out.stdout)
    return float(f["seconds"]), f


def symdyn_run(args):
    def go():
        return timed_fields(run([ARGS.driver] + args), "driver on %s" % args)
    return go


def gap_run(script, cap):
    def go():
        try:
            # The cap is on the whole process; GAP's start-up (about a second) is within the
            # margin of STARTUP_MARGIN.
            out = run(["gap", "-q", "-b", "-o", "16g", script], timeout=cap + STARTUP_MARGIN,
                      stdin=subprocess.DEVNULL)
        except subprocess.TimeoutExpired:
            return None, {}
        m = re.search(r"RESULT (\d+) (\d+) (\d+)", out.stdout)
        if not m:
            raise RuntimeError("gap failed on %s:\n%s%s" % (script, out.stdout, out.stderr))
        return int(m.group(3)) / 1e9, {"size": m.group(1), "regular": m.group(2)}
    return go


def write_gap_script(path, gens, detail):
    if detail == 0:
        work = "S := Semigroup(gens);; r := [Size(S), 0];;"
    else:
        work = ("S := Semigroup(gens);; D := GreensDClasses(S);; "
                "r := [Size(S), Number(D, IsRegularDClass)];;")
    with open(path, "w") as f:
        f.write("gens := %s;;\n" % gen.gap_generators(gens))
        f.write("t0 := NanosecondsSinceEpoch();;\n%s\n" % work)
        f.write("t1 := NanosecondsSinceEpoch();;\n")
        f.write('Print("RESULT ", r[1], " ", r[2], " ", t1 - t0, "\\n");\nQUIT;\n')


def java_run(nfa):
    def go():
        try:
            out = run(["java", "-Xmx12g", "-Xss64m", "-cp", ARGS.java_classpath, "BricsDriver",
                       nfa, ARGS.warmup_nfa], timeout=ARGS.cap + STARTUP_MARGIN)
        except subprocess.TimeoutExpired:
            return None, {}
        return timed_fields(out, "java on %s" % nfa)
    return go


def foma_run(full, base):
    def go():
        t0 = time.perf_counter()
        try:
            out = run(["foma", "-q", "-f", full], timeout=ARGS.cap + STARTUP_MARGIN)
        except subprocess.TimeoutExpired:
            return None, {}
        t1 = time.perf_counter()
        run(["foma", "-q", "-f", base])
        t2 = time.perf_counter()
        if out.returncode != 0:
            raise RuntimeError("foma failed on %s:\n%s" % (full, out.stderr))
        m = re.findall(r"(\d+) states", out.stdout)
        return max((t1 - t0) - (t2 - t1), 0.0), {"minimal_states": m[-1] if m else "?"}
    return go


def golly_run(rle, rule, algorithm):
    def go():
        try:
            out = run(["bgolly", "-a", algorithm, "-b", "-r", rule, "-m", str(CA_STEPS), "-i",
                       str(CA_STEPS), rle], timeout=ARGS.cap + STARTUP_MARGIN)
        except subprocess.TimeoutExpired:
            return None, {}
        stamp = re.search(r"^([\d.]+) %s\s*$" % format(CA_STEPS, ","), out.stdout, re.M)
        pops = re.findall(r"pop ([\d,]+)", out.stdout)  # the last is after the final step
        if not stamp:
            raise RuntimeError("bgolly failed on %s:\n%s%s" % (rule, out.stdout, out.stderr))
        return float(stamp.group(1)), {"population": pops[-1].replace(",", "") if pops else "?"}
    return go


# ---- the table


class Item:
    def __init__(self, section, work, peer, mine, theirs, check, cap=None):
        self.section, self.work, self.peer = section, work, peer
        self.mine, self.theirs, self.check = mine, theirs, check
        self.cap = cap if cap is not None else ARGS.cap
        self.my_times, self.peer_times = [], []
        self.capped = False
        self.note = ""


def fmt_time(ts, capped=False, cap=None):
    if capped and not ts:
        return "> %d s" % cap
    med = statistics.median(ts)
    spread = (max(ts) - min(ts)) / med * 100 if med > 0 else 0
    return "%s ±%.0f%%" % (fmt_seconds(med), spread / 2)


def fmt_seconds(s):
    if s >= 10:
        return "%.1f s" % s
    if s >= 1:
        return "%.2f s" % s
    if s >= 0.01:
        return "%.0f ms" % (s * 1e3)
    return "%.1f ms" % (s * 1e3)


def measure(item, runs):
    my_info = peer_info = {}
    for r in range(runs):
        t, my_info = item.mine()
        item.my_times.append(t)
        if item.capped:
            continue
        t, info = item.theirs()
        if t is None:
            # A peer that hit the time cap is not run again: every further run would too.
            item.capped = True
            continue
        peer_info = info
        item.peer_times.append(t)
    item.note = item.check(my_info, peer_info)
    print("  %-34s %-8s %14s %14s  %s" % (item.work, item.peer, fmt_time(item.my_times),
                                         fmt_time(item.peer_times, item.capped, item.cap),
                                         ratio(item)), flush=True)


def ratio(item):
    mine = statistics.median(item.my_times)
    if item.capped and not item.peer_times:
        return "< %.3f" % (mine / item.cap)
    theirs = statistics.median(item.peer_times)
    return "%.3f" % (mine / theirs) if theirs > 0 else "n/a"


def table(items):
    lines = ["| work | peer | symdyn | peer time | symdyn/peer | check |",
             "|---|---|---|---|---|---|"]
    section = None
    for it in items:
        if it.section != section:
            section = it.section
            lines.append("| **%s** | | | | | |" % section)
        lines.append("| %s | %s | %s | %s | %s | %s |" % (
            it.work, it.peer, fmt_time(it.my_times),
            fmt_time(it.peer_times, it.capped, it.cap), ratio(it), it.note))
    return "\n".join(lines)


# ---- building the items


def same(mine_key, peer_key, adjust=lambda m, p: m == p):
    def check(m, p):
        if not p:
            return "peer capped"  # nothing of the peer's to compare
        if mine_key not in m or peer_key not in p:
            return "?"
        ok = adjust(m[mine_key], p[peer_key])
        return ("%s = %s" % (m[mine_key], p[peer_key])) if ok else (
            "DIFFERS: %s vs %s" % (m[mine_key], p[peer_key]))
    return check


def same_dclasses(m, p):
    if not p:
        return "peer capped; %s el., %s regular D" % (m.get("size"), m.get("regular_dclasses"))
    mine = (m["size"], m["regular_dclasses"])
    theirs = (p["size"], p["regular"])
    if mine == theirs:
        return "%s el., %s regular D" % mine
    return "DIFFERS: %s/%s vs %s/%s" % (mine + theirs)


def sgroup_items(work):
    items = []
    inputs = [(name, f()) for name, f in SGROUP_INPUTS]
    inputs += [("random deg 8 #%d" % s, random_sgroup_generators(s)) for s in SGROUP_RANDOM_SEEDS]
    for name, gens in inputs:
        table_path = os.path.join(work, "sg_%s.txt" % name.replace(" ", "_").replace("#", ""))
        gen.write_sgroup_table(table_path, gens)
        for detail, gap_work in ((0, "Size"), (2, "GreensDClasses")):
            script = table_path.replace(".txt", "_%d.g" % detail)
            write_gap_script(script, gens, detail)
            label = "%s, level %d" % (name, detail)
            check = same("size", "size") if detail == 0 else same_dclasses
            # Enumeration alone gets a longer cap, so that T_7 is timed in GAP as well.
            cap = 2 * ARGS.cap if detail == 0 else ARGS.cap
            items.append(Item("semigroup enumeration", label, "GAP " + gap_work,
                              symdyn_run(["sgroup", table_path, str(detail)]),
                              gap_run(script, cap), check, cap))
    return items


def nfa_inputs():
    out = [("nth-from-end n=%d" % m, gen.nth_from_end_nfa(m)) for m in range(12, 19)]
    for n, k, extra, seed in NFA_RANDOM:
        out.append(("random n=%d k=%d p=%.1f #%d" % (n, k, extra, seed),
                    gen.random_nfa(n, k, seed, extra)))
    return out


def dfa_items(work):
    items = []
    ARGS.warmup_nfa = os.path.join(work, "warmup.nfa")
    gen.write_nfa(ARGS.warmup_nfa, gen.nth_from_end_nfa(10))
    # The Java library's automata are partial: no dead state. symdyn's minimal DFA is complete
    # and may have one more state, the sink.
    def minimal(m, p):
        return int(p) <= int(m) <= int(p) + 1
    for name, nfa in nfa_inputs():
        base = os.path.join(work, "nfa_" + re.sub(r"[^\w]+", "_", name))
        gen.write_nfa(base + ".nfa", nfa)
        gen.write_att(base + ".att", nfa)
        with open(base + "_full.foma", "w") as f:
            f.write("read att %s.att\ndeterminize net\nminimize net\nprint size\n" % base)
        with open(base + "_read.foma", "w") as f:
            f.write("read att %s.att\nprint size\n" % base)
        mine = symdyn_run(["dfa", base + ".nfa"])
        items.append(Item("determinisation + minimisation", name, "Java lib", mine,
                          java_run(base + ".nfa"),
                          same("minimal_states", "minimal_states", minimal)))
        items.append(Item("determinisation + minimisation", name, "foma", mine,
                          foma_run(base + "_full.foma", base + "_read.foma"),
                          same("minimal_states", "minimal_states", minimal)))
    return items


def ca_items(work):
    items = []
    cells = gen.random_configuration(CA_CELLS, CA_SEED)
    conf = os.path.join(work, "ca.txt")
    gen.write_configuration(conf, cells)
    for rule, cyclic, algorithm in CA_CASES:
        grid = "T" if cyclic else "P"
        golly_rule = "W%d:%s%d,0" % (rule, grid, CA_CELLS)
        rle = os.path.join(work, "ca_%d_%d.rle" % (rule, cyclic))
        gen.write_rle(rle, cells, golly_rule)
        label = "rule %d, %s, %d cells x %d steps" % (rule, "cyclic" if cyclic else "fixed",
                                                      CA_CELLS, CA_STEPS)
        items.append(Item("evolution", label, "bgolly " + algorithm,
                          symdyn_run(["ca", str(rule), conf, str(CA_STEPS), str(cyclic)]),
                          golly_run(rle, golly_rule, algorithm),
                          same("population", "population")))
    return items


def main():
    global ARGS
    p = argparse.ArgumentParser()
    p.add_argument("--driver", required=True)
    p.add_argument("--java-classpath", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--runs", type=int, default=5)
    p.add_argument("--cap", type=int, default=30,
                   help="seconds after which a peer run is stopped and counted as longer")
    p.add_argument("--only", default="", help="comma list of sections: sgroup,dfa,ca")
    p.add_argument("--results", default="")
    ARGS = p.parse_args()
    os.makedirs(ARGS.work, exist_ok=True)
    only = set(ARGS.only.split(",")) if ARGS.only else {"sgroup", "dfa", "ca"}

    items = []
    if "sgroup" in only:
        items += sgroup_items(ARGS.work)
    if "dfa" in only:
        items += dfa_items(ARGS.work)
    if "ca" in only:
        items += ca_items(ARGS.work)

    started = time.time()
    ARGS.load_before = os.getloadavg()[0]
    print("  %-34s %-8s %14s %14s  %s" % ("work", "peer", "symdyn", "peer", "ratio"))
    for it in items:
        measure(it, ARGS.runs)
    elapsed = time.time() - started

    t7 = [it for it in items if it.work == "T_7, level 0"]
    memory = ""
    if t7:
        out = run([ARGS.driver, "sgroup", os.path.join(ARGS.work, "sg_T_7.txt"), "0"])
        memory = fields(out.stdout).get("peak_mib", "?")

    text = table(items)
    print()
    print(text)
    if memory:
        print("\npeak resident memory of T_7 at level 0: %s MiB" % memory)
    if ARGS.results:
        write_results(text, memory, elapsed)


def cpu_model():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.processor() or "?"


def write_results(text, memory, elapsed):
    def version(cmd):
        try:
            return run(cmd).stdout.strip().splitlines()[0]
        except Exception:  # noqa: BLE001
            return "?"
    header = [
        "## Run of %s" % datetime.datetime.now().strftime("%Y-%m-%d %H:%M"),
        "",
        "Machine: %s, %s cores (nproc), %s. Runs per work and tool: %d, alternating; "
        "times are medians, ± half the spread (max - min) relative to the median. "
        "Whole comparison: %.0f s; load average %.1f before and %.1f after (the machine is "
        "shared)." % (cpu_model(), run(["nproc"]).stdout.strip(), platform.platform(), ARGS.runs,
                      elapsed, ARGS.load_before, os.getloadavg()[0]),
        "",
        "Peers: %s; %s; %s; %s." % (
            version(["dpkg-query", "-W", "-f", "gap-core ${Version}", "gap-core"]),
            version(["dpkg-query", "-W", "-f", "libautomaton-java ${Version}", "libautomaton-java"]),
            version(["dpkg-query", "-W", "-f", "foma ${Version}", "foma"]),
            version(["dpkg-query", "-W", "-f", "golly ${Version}", "golly"])),
        "",
        "",
    ]
    body = "\n".join(header) + text + "\n"
    if memory:
        body += ("\nPeak resident memory of T_7 at level 0 (the whole driver process): %s MiB.\n"
                 % memory)
    # Only the part between the markers is the run's; the notes around it are kept.
    begin, end = "<!-- run begins -->", "<!-- run ends -->"
    old = ""
    if os.path.exists(ARGS.results):
        with open(ARGS.results) as f:
            old = f.read()
    block = begin + "\n" + body + end
    if begin in old and end in old:
        new = old[:old.index(begin)] + block + old[old.index(end) + len(end):]
    else:
        new = "# symdyn against its peers\n\n" + block + "\n"
    with open(ARGS.results, "w") as f:
        f.write(new)


if __name__ == "__main__":
    main()
