"""The compiled part of the Python package is built by the project's CMake; setuptools only
packs the result. SYMDYN_CMAKE_BUILD_DIR names an already configured build tree to reuse (its
module target is brought up to date there), else a fresh tree under setuptools' build folder
is configured for the running interpreter."""

import os
import re
import shutil
import subprocess
import sys
import sysconfig
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(symdyn VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", str(min(os.cpu_count() or 1, 4)))
        reuse = os.environ.get("SYMDYN_CMAKE_BUILD_DIR")
        if reuse:
            tree = Path(reuse).resolve()
        else:
            tree = Path(self.build_temp).resolve() / "cmake"
            subprocess.run(
                ["cmake", "-S", str(ROOT), "-B", str(tree), "-DCMAKE_BUILD_TYPE=Release",
                 "-DSYMDYN_TESTS=OFF", "-DSYMDYN_PYTHON=ON", f"-DPython_EXECUTABLE={sys.executable}"],
                check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", str(tree), "--target", "python", "-j", jobs], check=True,
                       stdout=subprocess.DEVNULL)
        built = tree / "python" / "symdyn" / ("_symdyn" + sysconfig.get_config_var("EXT_SUFFIX"))
        if not built.exists():
            raise RuntimeError(f"{tree} holds no module for this interpreter ({sys.executable}): "
                               f"{built.name} is missing")
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)
        shutil.copyfile(built.with_name("_build_info.py"), target.with_name("_build_info.py"))


# Next to the CMake trees in build/, not over them, and nothing written into the sources.
BUILD_BASE = "build/setuptools"
(ROOT / BUILD_BASE).mkdir(parents=True, exist_ok=True)

setup(
    version=project_version(),
    ext_modules=[Extension("symdyn._symdyn", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": BUILD_BASE}, "egg_info": {"egg_base": BUILD_BASE}},
)
