"""The build step of the Python package: CMake builds the extension module
lumora._lumora with the rest of the project (for the interpreter that runs
this, which must see numpy, pandas and pybind11), and it is copied into the
package. CMAKE_BUILD_PARALLEL_LEVEL sets the build's jobs (default 6)."""
import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-G", "Ninja",
                        "-DCMAKE_BUILD_TYPE=Release", "-DLUMORA_BUILD_TESTS=OFF",
                        "-DLUMORA_BUILD_PYTHON=ON", f"-DLUMORA_PYTHON={sys.executable}"],
                       check=True)
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "6")
        subprocess.run(["cmake", "--build", str(build), "--target", "_lumora", "-j", jobs],
                       check=True)
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy(build / "python" / "lumora" / target.name, target)


setup(ext_modules=[Extension("lumora._lumora", sources=[])], cmdclass={"build_ext": CMakeBuild})
