"""The installed C++ library: examples/cxx built against a scratch prefix by
its CMake package and by pkg-config, and run; the archives are
position-independent; a client that sees the other bmi::Bmi than the one
the library was built on stops at an #error naming the mismatch."""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

BUILD = os.environ["LUMORA_BUILD_DIR"]
SOURCE = pathlib.Path(__file__).resolve().parents[2]
EXAMPLE = SOURCE / "examples" / "cxx"
TIDAL = SOURCE / "examples" / "tidal.in"


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=300, **kwargs)


class LibraryTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch_dir = tempfile.TemporaryDirectory()
        cls.scratch = pathlib.Path(cls.scratch_dir.name)
        cls.prefix = cls.scratch / "prefix"
        done = run(["cmake", "--install", BUILD, "--prefix", str(cls.prefix)])
        assert done.returncode == 0, done.stderr

    @classmethod
    def tearDownClass(cls):
        cls.scratch_dir.cleanup()

    def check_runs(self, program):
        done = run([str(program), str(TIDAL), str(self.scratch / (program.name + ".toml"))])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertRegex(done.stdout, r"^2251 lines, tconc 1\.6380842948872887 kg/m3 \(engine\), "
                                      r"1\.6380842948872887 kg/m3 \(BMI\); BMI_SUCCESS 0\n$")

    def test_the_example_builds_with_the_cmake_package_and_runs(self):
        build = self.scratch / "cmake-build"
        done = run(["cmake", "-S", str(EXAMPLE), "-B", str(build), "-G", "Ninja",
                    f"-DCMAKE_PREFIX_PATH={self.prefix}"])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        done = run(["cmake", "--build", str(build)])
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.check_runs(build / "tidal")

    def pkg_config(self):
        env = dict(os.environ, PKG_CONFIG_PATH=str(self.prefix / "lib" / "pkgconfig"))
        done = run(["pkg-config", "--cflags", "--libs", "lumora"], env=env)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout.split()

    def test_the_example_builds_with_pkg_config_and_runs(self):
        program = self.scratch / "tidal-pkg-config"
        done = run(["g++", "-std=c++20", str(EXAMPLE / "tidal.cpp"), "-o", str(program),
                    *self.pkg_config()])
        self.assertEqual(done.returncode, 0, done.stderr)
        self.check_runs(program)

    def test_the_archives_link_into_a_shared_object(self):
        # A non-PIC archive stops the link: "recompile with -fPIC".
        source = self.scratch / "plugin.cpp"
        source.write_text("#include <lumora/bmi.h>\n"
                          "extern \"C\" bmi::Bmi* make_model() { return new lumora::LumoraBmi; }\n")
        flags = self.pkg_config()
        libs = [f for f in flags if f.startswith("-l")]
        done = run(["g++", "-std=c++20", "-shared", "-fPIC", str(source), "-o",
                    str(self.scratch / "plugin.so"),
                    *[f for f in flags if not f.startswith("-l")],
                    "-Wl,--whole-archive", *libs, "-Wl,--no-whole-archive"])
        self.assertEqual(done.returncode, 0, done.stderr)

    def test_a_client_of_the_other_bmi_class_stops_at_an_error(self):
        reference = self.scratch / "reference"
        reference.mkdir(exist_ok=True)
        # The reference header as far as the check reads it: its guard and its class.
        (reference / "bmi.hxx").write_text(
            "#ifndef BMI_HPP\n#define BMI_HPP\nnamespace bmi { class Bmi {}; }\n#endif\n")
        built_on_reference = self.scratch / "built-on-reference"
        shutil.copytree(self.prefix / "include", built_on_reference, dirs_exist_ok=True)
        build_h = built_on_reference / "lumora" / "bmi_build.h"
        build_h.write_text(build_h.read_text().replace("FROM_REFERENCE 0", "FROM_REFERENCE 1"))
        own = self.prefix / "include"
        cases = [
            # (headers, extra include folder, text, the #error's words or None)
            (own, reference, "#include <bmi.hxx>\n#include <lumora/bmi.h>\n",
             "built on its own declaration of bmi::Bmi"),
            (own, reference, "#include <lumora/bmi.h>\n#include <bmi.hxx>\n", None),
            (built_on_reference, None, "#include <lumora/bmi.h>\n", "which this build does not find"),
        ]
        for headers, extra, text, words in cases:
            with self.subTest(text=text, headers=headers.name):
                source = self.scratch / "client.cpp"
                source.write_text(text + "int main() { return bmi::BMI_SUCCESS; }\n")
                args = ["g++", "-std=c++20", "-fsyntax-only", f"-I{headers}",
                        f"-I{headers}/lumora/detail", str(source)]
                if extra is not None:
                    args.append(f"-I{extra}")
                done = run(args)
                if words is None:
                    self.assertEqual(done.returncode, 0, done.stderr)
                else:
                    self.assertNotEqual(done.returncode, 0)
                    self.assertIn("#error", done.stderr)
                    self.assertIn(words, done.stderr)


if __name__ == "__main__":
    sys.exit(unittest.main())
