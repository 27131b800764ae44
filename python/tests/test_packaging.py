"""The package as a user installs it: pip into a fresh venv, imported from outside the source
tree; CMake's install only when asked for; a clear ImportError under a foreign interpreter.
The pip build reuses the CMake tree the tests run from (SYMDYN_CMAKE_BUILD_DIR)."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import symdyn

ROOT = Path(__file__).resolve().parents[2]
BUILD = os.environ.get("SYMDYN_CMAKE_BUILD_DIR")
needs_build = pytest.mark.skipif(
    not BUILD or not (ROOT / "pyproject.toml").exists(),
    reason="needs the CMake build tree (SYMDYN_CMAKE_BUILD_DIR) and the source tree")


def run(args, cwd, check=True, **env):
    """Runs a command without the build tree on PYTHONPATH; answers its output."""
    clean = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    done = subprocess.run([str(a) for a in args], cwd=cwd, env={**clean, **env},
                          capture_output=True, text=True)
    if check:
        assert done.returncode == 0, done.stdout + done.stderr
    return done


@needs_build
def test_pip_installs_a_distribution_into_a_fresh_venv(tmp_path):
    venv = tmp_path / "venv"
    run([sys.executable, "-m", "venv", "--system-site-packages", venv], tmp_path)
    python = venv / "bin" / "python"
    run([python, "-m", "pip", "install", "-q", "--no-build-isolation", "--no-index", ROOT],
        tmp_path, SYMDYN_CMAKE_BUILD_DIR=BUILD)
    probe = "import symdyn; print(symdyn.__file__); print(symdyn.classifyCA(symdyn.CA(110)))"
    where, answer = run([python, "-c", probe], tmp_path).stdout.split()
    assert Path(where).is_relative_to(venv) and answer == "0"
    shown = run([python, "-m", "pip", "show", "-f", "symdyn"], tmp_path).stdout
    assert "Name: symdyn" in shown and "_build_info.py" in shown
    run([python, "-m", "pip", "uninstall", "-y", "-q", "symdyn"], tmp_path)
    gone = run([python, "-c", "import symdyn._symdyn"], tmp_path, check=False)
    assert gone.returncode != 0 and "No module named 'symdyn" in gone.stderr


@needs_build
def test_cmake_installs_the_package_only_when_asked_and_into_the_prefix(tmp_path):
    plain, asked = tmp_path / "plain", tmp_path / "asked"
    run(["cmake", "--install", BUILD, "--prefix", plain], tmp_path)
    assert not list(plain.rglob("_symdyn*"))
    run(["cmake", "--install", BUILD, "--prefix", asked, "--component", "python"], tmp_path)
    site = asked / "lib" / f"python{sys.version_info[0]}.{sys.version_info[1]}" / "site-packages"
    installed = [p for p in asked.rglob("*") if p.is_file()]
    assert installed and all(p.is_relative_to(site / "symdyn") for p in installed)
    assert run([sys.executable, "-c", "import symdyn; print(symdyn.CA(90))"], tmp_path,
               PYTHONPATH=str(site)).stdout.strip() == "CA[ 90, 3, 2]"


def test_a_foreign_interpreter_is_named(tmp_path):
    package = tmp_path / "symdyn"
    shutil.copytree(Path(symdyn.__file__).parent, package,
                    ignore=shutil.ignore_patterns("_symdyn*", "__pycache__"))
    (package / "_build_info.py").write_text('PYTHON = "/opt/python2.7"\nVERSION = (2, 7)\n')
    done = subprocess.run([sys.executable, "-c", "import symdyn"], cwd=tmp_path,
                          capture_output=True, text=True)
    assert "ImportError: symdyn was built for Python 2.7 (/opt/python2.7), not for this Python" \
        in done.stderr


@needs_build
def test_pip_installs_into_a_bare_venv_without_wheel_or_numpy(tmp_path):
    # A venv without system site packages has pip (and maybe setuptools) only: the in-tree
    # backend needs neither wheel nor network, and the package imports without numpy. The
    # module of the test build is reused (same interpreter version), so nothing is compiled.
    venv = tmp_path / "bare"
    run([sys.executable, "-m", "venv", venv], tmp_path)
    python = venv / "bin" / "python"
    lacking = run([python, "-c", "import wheel"], tmp_path, check=False)
    assert lacking.returncode != 0
    run([python, "-m", "pip", "install", "-q", "--no-index", ROOT], tmp_path,
        SYMDYN_CMAKE_BUILD_DIR=BUILD)
    probe = ("import symdyn\n"
             "print(symdyn.__version__, symdyn.classifyCA(symdyn.CA(90)))\n"
             "try:\n    import numpy\nexcept ImportError:\n"
             "    try:\n        symdyn.orbit(symdyn.CA(90), '010', 2)\n"
             "    except ImportError as e:\n        print(e)\n")
    out = run([python, "-c", probe], tmp_path).stdout.splitlines()
    version = re.search(r"project\(symdyn VERSION ([0-9.]+)",
                        (ROOT / "CMakeLists.txt").read_text()).group(1)
    assert out[0] == f"{version} 2"
    assert out[1].startswith("symdyn.orbit needs numpy")
