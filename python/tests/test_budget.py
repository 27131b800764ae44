"""The memory budget from SYMDYN_MAX_MEMORY: a run past it is a MemoryError with the budget's text."""

import os
import subprocess
import sys


def test_a_read_past_the_budget_is_a_memory_error(tmp_path):
    path = tmp_path / "copies.sa"
    path.write_text("SA\n3 2\n" + "1 1 2\n" * 100000)
    script = (
        "import sys, symdyn\n"
        "try:\n"
        "    symdyn.read_atom(sys.argv[1])\n"
        "except MemoryError as e:\n"
        "    print(e)\n"
        "else:\n"
        "    print('read')\n"
    )

    def run(limit):
        env = dict(os.environ, SYMDYN_MAX_MEMORY=limit)
        done = subprocess.run([sys.executable, "-c", script, str(path)], env=env,
                              capture_output=True, text=True, check=True)
        return done.stdout

    small = run("256K")
    assert small.startswith("needs more than ") and small.endswith(
        " of memory (limit 256 KiB; set --max-memory)\n")
    assert run("64M") == "read\n"
