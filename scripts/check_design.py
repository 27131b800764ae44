#!/usr/bin/env python3
"""Checks the code against docs/design.md: no file includes a public header of a higher layer,
every public header has a layer, no file reaches into another folder's internals, and the
diagnostics whose line numbers are contracts stay on their lines. Exit status 1 on a violation."""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Layer of each public header (inc/symdyn/NAME.h); a header may include only its own layer or
# lower ones. Keep in step with the table in docs/design.md.
HEADER_LAYERS = {
    0: "check diagnostics uvector budget version progress",
    1: "bitvector bitmatrix intset bittrie symboltrie graph bitwords",
    2: "atom function listops",
    3: "ca caevol capacked debruijn cacert caring census fsm dfa fa subset pair sync minimize fischer dfaproduct words inclusion accepts "
       "sgroup sgstructure sgtables "
       "regex language langformats",
    3.5: "shift shiftinvariants shiftimage",
    4: "values printforms dot atomicfile sgexport palette",
    5: "ioatom",
    6: "ops ops_fsm sgops preconditions ops_lang",
    7: "symdyn",
}
# Highest layer a source folder may include.
FOLDER_LAYERS = {
    "core": 1, "graph": 1, "atom": 2, "ca": 3, "fsm": 3, "lang": 3, "sgroup": 3, "shift": 3.5, "io": 5, "util": 6,
    "cli": 7, "tool": 7, "python": 7, "tests": 7, "bench": 7, "examples": 7,
}
# Sources whose subject sits higher than their folder's (the wrappers of library types).
FILE_LAYERS = {"atom/values.cpp": 4}

# Checks whose diagnostics name a fixed line: file -> {line: condition text}.
FIXED_LINES = {
    "fsm/fsmdfa.cpp": {33: "trmat.capacity() == _n * _k", 34: "finst.capacity() == _n"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](?:symdyn/)?([a-z_0-9]+)\.h[>"]', re.M)


def header_layer():
    layers = {}
    for layer, names in HEADER_LAYERS.items():
        for name in names.split():
            layers[name] = layer
    return layers


def main():
    layers = header_layer()
    problems = []
    public = {p.stem for p in (ROOT / "inc" / "symdyn").glob("*.h")}
    for name in sorted(public - layers.keys()):
        problems.append(f"inc/symdyn/{name}.h has no layer in scripts/check_design.py")
    for path in sorted((ROOT / "inc" / "symdyn").glob("*.h")):
        own = layers.get(path.stem, 7)
        for inc in INCLUDE.findall(path.read_text()):
            if inc in layers and layers[inc] > own:
                problems.append(f"inc/symdyn/{path.name} (layer {own}) includes {inc}.h "
                                f"(layer {layers[inc]})")
    for folder, limit in FOLDER_LAYERS.items():
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h") or "build" in path.parts:
                continue
            rel = path.relative_to(ROOT).as_posix()
            allowed = FILE_LAYERS.get(rel, limit)
            text = path.read_text(errors="replace")
            for inc in re.findall(r'^\s*#\s*include\s*<symdyn/([a-z_0-9]+)\.h>', text, re.M):
                if layers.get(inc, 0) > allowed:
                    problems.append(f"{rel} (layer {allowed}) includes <symdyn/{inc}.h> "
                                    f"(layer {layers[inc]})")
            for inc in re.findall(r'^\s*#\s*include\s*"([^"]*)"', text, re.M):
                # A test may look at the internals of the folder it mirrors, and only those.
                parts = path.relative_to(ROOT).parts
                if parts[0] == "tests" and inc.startswith(f"../../{parts[1]}/"):
                    continue
                if inc.startswith("../"):
                    problems.append(f"{rel} reaches into another folder: \"{inc}\"")
    for rel, lines in FIXED_LINES.items():
        text = (ROOT / rel).read_text().splitlines()
        for number, condition in lines.items():
            line = text[number - 1] if number <= len(text) else ""
            if "SYMDYN_CHECK(" + condition not in line:
                problems.append(f"{rel}:{number} must hold the check of '{condition}'")
    for p in problems:
        print("check_design: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
