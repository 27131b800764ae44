"""The build backend of `pip install .`: the compiled module is built by the project's CMake,
and the wheel is written with the standard library alone, so any CPython >= 3.9 that has pip
installs the package offline, with or without setuptools and wheel.

SYMDYN_CMAKE_BUILD_DIR names a configured build tree to reuse (its `python` target is brought
up to date there) when its module was built for this interpreter's version; otherwise a tree
of its own under build/pip-<interpreter> is configured for the running interpreter, building
only the library and the module. CMAKE_BUILD_PARALLEL_LEVEL sets the jobs (default: up to 4).
"""

import base64
import hashlib
import io
import os
import re
import subprocess
import sys
import sysconfig
import tarfile
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
NAME = "symdyn"


def _version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(symdyn VERSION ([0-9.]+)", text).group(1)


def _project_table():
    """Description, requires-python and classifiers from pyproject.toml (read by hand: tomllib
    is new in 3.11)."""
    text = (ROOT / "pyproject.toml").read_text()
    description = re.search(r'^description = "(.*)"$', text, re.M).group(1)
    requires = re.search(r'^requires-python = "(.*)"$', text, re.M).group(1)
    block = re.search(r"^classifiers = \[(.*?)\]", text, re.M | re.S).group(1)
    classifiers = re.findall(r'"([^"]+)"', block)
    return description, requires, classifiers


def _metadata():
    description, requires, classifiers = _project_table()
    lines = ["Metadata-Version: 2.1", f"Name: {NAME}", f"Version: {_version()}",
             f"Summary: {description}", f"Requires-Python: {requires}"]
    lines += [f"Classifier: {c}" for c in classifiers]
    # numpy is optional: without it the package imports and only the array functions refuse.
    lines += ["Provides-Extra: arrays", 'Requires-Dist: numpy; extra == "arrays"',
              "Provides-Extra: distributed", 'Requires-Dist: dask; extra == "distributed"',
              'Requires-Dist: distributed; extra == "distributed"',
              "Provides-Extra: test", 'Requires-Dist: pytest; extra == "test"',
              "Description-Content-Type: text/markdown", ""]
    readme = ROOT / "docs" / "python.md"
    return "\n".join(lines) + "\n" + (readme.read_text() if readme.exists() else "")


def _tag():
    """The wheel tag of the running interpreter: cpXY-cpXY-<platform>."""
    python = f"cp{sys.version_info[0]}{sys.version_info[1]}"
    abi = python + ("d" if hasattr(sys, "gettotalrefcount") else "")
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return f"{python}-{abi}-{platform}"


def _facts(tree):
    """(version, extension suffix) of the module a build tree holds, or None."""
    info = Path(tree) / "python" / NAME / "_build_info.py"
    if not info.exists():
        return None
    text = info.read_text()
    version = re.search(r"^VERSION = \((\d+), (\d+)\)", text, re.M)
    suffix = re.search(r'^EXT_SUFFIX = "(.*)"', text, re.M)
    if not version or not suffix:
        return None
    return (int(version.group(1)), int(version.group(2))), suffix.group(1)


def _run(args):
    done = subprocess.run([str(a) for a in args], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True)
    if done.returncode != 0:
        sys.stderr.write(done.stdout)
        raise RuntimeError(f"symdyn: {' '.join(map(str, args[:3]))} ... failed")


def _build_tree():
    """A CMake tree whose `python` target is built for this interpreter."""
    jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(os.cpu_count() or 1, 4)))
    here = (sys.version_info[:2], sysconfig.get_config_var("EXT_SUFFIX"))
    reuse = os.environ.get("SYMDYN_CMAKE_BUILD_DIR")
    if reuse and _facts(reuse) == here:
        tree = Path(reuse).resolve()
    else:
        tree = ROOT / "build" / f"pip-{sys.implementation.cache_tag}"
        _run(["cmake", "-S", ROOT, "-B", tree, "-DCMAKE_BUILD_TYPE=Release", "-DSYMDYN_TESTS=OFF",
              "-DSYMDYN_PYTHON=ON", f"-DPython_EXECUTABLE={sys.executable}"])
    _run(["cmake", "--build", tree, "--target", "python", "-j", jobs])
    if _facts(tree) != here:
        raise RuntimeError(f"{tree} holds no module for this interpreter ({sys.executable})")
    return tree


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{name},sha256={digest},{len(data)}"


def _dist_info():
    return f"{NAME}-{_version()}.dist-info"


def _dist_info_files():
    wheel = f"Wheel-Version: 1.0\nGenerator: symdyn_backend\nRoot-Is-Purelib: false\nTag: {_tag()}\n"
    return {f"{_dist_info()}/METADATA": _metadata().encode(),
            f"{_dist_info()}/WHEEL": wheel.encode()}


# ---- the hooks pip calls ----


def get_requires_for_build_wheel(config_settings=None):
    return []


def get_requires_for_build_sdist(config_settings=None):
    return []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    for name, data in _dist_info_files().items():
        path = Path(metadata_directory) / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    return _dist_info()


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    package = _build_tree() / "python" / NAME
    suffix = sysconfig.get_config_var("EXT_SUFFIX")
    files = {}
    for path in sorted(package.iterdir()):
        if path.suffix == ".py" or path.name == f"_{NAME}{suffix}":
            files[f"{NAME}/{path.name}"] = path.read_bytes()
    files.update(_dist_info_files())
    record = f"{_dist_info()}/RECORD"
    lines = [_record_line(name, data) for name, data in files.items()] + [f"{record},,"]
    files[record] = ("\n".join(lines) + "\n").encode()
    name = f"{NAME}-{_version()}-{_tag()}.whl"
    with zipfile.ZipFile(Path(wheel_directory) / name, "w", zipfile.ZIP_DEFLATED) as wheel:
        for member, data in files.items():
            info = zipfile.ZipInfo(member, date_time=(1980, 1, 1, 0, 0, 0))
            info.external_attr = (0o755 if member.endswith(".so") else 0o644) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(info, data)
    return name


def build_sdist(sdist_directory, config_settings=None):
    """The tracked source files (git ls-files), under symdyn-VERSION/."""
    listed = subprocess.run(["git", "-C", str(ROOT), "ls-files", "-z"], capture_output=True,
                            check=True).stdout.decode().split("\0")
    base = f"{NAME}-{_version()}"
    name = f"{base}.tar.gz"
    with tarfile.open(Path(sdist_directory) / name, "w:gz", format=tarfile.PAX_FORMAT) as tar:
        for member in filter(None, listed):
            if (ROOT / member).is_file():
                tar.add(ROOT / member, arcname=f"{base}/{member}", recursive=False)
        info = tarfile.TarInfo(f"{base}/PKG-INFO")
        data = _metadata().encode()
        info.size = len(data)
        tar.addfile(info, io.BytesIO(data))
    return name
