"""Builds the Python module `aligncluster` with the project's CMake for the interpreter
that runs this (pip's), and packages it with the module's Python files.

Needs CMake, a C++20 compiler, OpenMP, FFTW 3, pybind11's headers and NumPy
(scripts/setup.sh installs them on Debian). The CMake build lies in setuptools' build
folder (build/python-wheel), so that a second `pip install .` builds only what changed.
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
# setuptools' files (its build folder and the package's metadata) stay out of the sources.
BUILD_BASE = "build/python-wheel"
os.makedirs(ROOT / BUILD_BASE, exist_ok=True)


def project_version():
    """The version in CMakeLists.txt's project(), which `aligncluster --version` prints."""
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(aligncluster VERSION ([0-9.]+)", text).group(1)


class CMakeModule(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class BuildWithCMake(build_ext):
    def build_extension(self, ext):
        cmake_build = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(cmake_build), "-DCMAKE_BUILD_TYPE=Release",
                     "-DALIGNCLUSTER_TESTS=OFF", "-DALIGNCLUSTER_DEBIAN_PYTHON=" + sys.executable]
        if shutil.which("ninja") and not (cmake_build / "CMakeCache.txt").exists():
            configure += ["-G", "Ninja"]
        subprocess.run(configure, check=True)
        jobs = str(min(8, os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(cmake_build), "--target", "aligncluster_python", "-j", jobs],
                       check=True)
        built = list((cmake_build / "python" / "aligncluster").glob("_core*.so"))
        if len(built) != 1:
            sys.exit("the CMake build made no module _core for %s: is NumPy, pybind11-dev or python3-dev "
                     "missing? (see CMake's messages above)" % sys.executable)
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built[0], target)


setup(
    version=project_version(),
    packages=["aligncluster"],
    package_dir={"": "tools/python"},
    ext_modules=[CMakeModule("aligncluster._core")],
    cmdclass={"build_ext": BuildWithCMake},
    options={"build": {"build_base": BUILD_BASE}, "egg_info": {"egg_base": BUILD_BASE}},
    zip_safe=False,
)
