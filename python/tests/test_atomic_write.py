"""Value files are replaced whole: a failed write leaves the earlier file and says why."""

import errno
import resource
import signal

import pytest

import symdyn as s
from symdyn import SA


@pytest.fixture
def file_size_limit():
    """Writes past 4 KiB fail (EFBIG) as on a full disk; the limit is lifted afterwards."""
    saved = resource.getrlimit(resource.RLIMIT_FSIZE)
    handler = signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (4096, saved[1]))
    yield
    resource.setrlimit(resource.RLIMIT_FSIZE, saved)
    signal.signal(signal.SIGXFSZ, handler)


def test_a_failed_write_keeps_the_earlier_file(tmp_path, file_size_limit):
    path = tmp_path / "machine.txt"
    path.write_text("the earlier machine\n")
    big = SA(3, 1, [(1, 1, 2)] * 20000)
    with pytest.raises(OSError) as failed:
        s.write_atom(big, str(path))
    assert failed.value.errno == errno.EFBIG
    assert "File too large" in str(failed.value)
    assert path.read_text() == "the earlier machine\n"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["machine.txt"]


def test_reading_a_cut_off_file_names_its_line(tmp_path):
    path = tmp_path / "cut.txt"
    path.write_text("SA\n3 2\n1 1 2\n2 2\n")
    with pytest.raises(ValueError) as bad:
        s.read_atom(path)
    assert str(bad.value) == f"{path}:4: SA: the transition starting with 2 is cut short (the input ends)"


def test_a_file_without_end_is_an_error():
    try:
        s.read_atom("/dev/zero")
    except ValueError as bad:
        assert str(bad) == "/dev/zero:1: a first word of more than 1048576 bytes is no keyword"
    else:
        raise AssertionError("read_atom of /dev/zero answered")


def test_sigkill_during_write_atom_leaves_the_old_or_the_new_file(tmp_path):
    import os
    import random
    import subprocess
    import sys
    import time

    path = tmp_path / "machine.txt"
    # The child writes the machine again and again, so that a kill meets a write in progress.
    child = (
        "import sys, symdyn as s\n"
        "m = s.SA(3, 1, [(1, 1, 2)] * 200000)\n"
        "print('ready', flush=True)\n"
        "while True: s.write_atom(m, sys.argv[1])\n"
    )
    s.write_atom(SA(3, 1, [(1, 1, 2)] * 200000), str(path))
    fresh = path.read_bytes()
    old = b"the earlier machine\n"
    rng = random.Random(29)
    for _ in range(6):
        path.write_bytes(old)
        p = subprocess.Popen([sys.executable, "-c", child, str(path)], stdout=subprocess.PIPE,
                             env=dict(os.environ))
        assert p.stdout.readline() == b"ready\n"
        time.sleep(rng.uniform(0.0, 0.15))
        p.kill()
        p.wait()
        assert path.read_bytes() in (old, fresh)
    # The next write removes what the killed writers left.
    s.write_atom(SA(3, 1, [(1, 1, 2)] * 200000), str(path))
    assert sorted(p.name for p in tmp_path.iterdir()) == ["machine.txt"]
