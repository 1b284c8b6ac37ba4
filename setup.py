"""Builds the Python package: its module (saotables._native) is built by the project's CMake,
over the same libraries as the program (pip install --no-build-isolation .)."""

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = Path(__file__).resolve().parent


def project_version() -> str:
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(saotables VERSION ([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    def __init__(self, name: str, target: str) -> None:
        super().__init__(name, sources=[])
        self.target = target


class CMakeBuild(build_ext):
    """Configures the project with SAOTABLES_PYTHON in the build's own folder and builds the
    module's target alone; CMAKE_BUILD_PARALLEL_LEVEL sets the jobs (default: up to 6)."""

    def build_extension(self, ext: CMakeExtension) -> None:
        folder = Path(self.build_temp).resolve() / "cmake"
        folder.mkdir(parents=True, exist_ok=True)
        subprocess.run(
            ["cmake", "-S", str(ROOT), "-B", str(folder), "-DCMAKE_BUILD_TYPE=Release",
             "-DSAOTABLES_PYTHON=ON", "-DSAOTABLES_TESTS=OFF",
             f"-DPython3_EXECUTABLE={sys.executable}"],
            check=True, stdout=subprocess.DEVNULL)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(min(6, os.cpu_count() or 1))
        subprocess.run(["cmake", "--build", str(folder), "--target", ext.target, "-j", jobs],
                       check=True)
        built = next(folder.glob(f"python/{ext.target}*.so"))
        destination = Path(self.get_ext_fullpath(ext.name))
        destination.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, destination)


setup(
    version=project_version(),
    ext_modules=[CMakeExtension("saotables._native", "_native")],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": os.environ.get("SAOTABLES_PYTHON_BUILD", "build-python")}},
)
