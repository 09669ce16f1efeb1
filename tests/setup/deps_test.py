"""setup/deps.sh against a small package list, a fake dpkg-query, a fake
apt-get that only records its calls, and a chosen user id: nothing is
installed and the real machine is not looked at."""
import os
import stat
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), "..", "..", "setup", "deps.sh")

PACKAGES = textwrap.dedent("""\
    # group package what-for
    build    b-one     the compiler
    build    b-two     a library
    test     t-one     the test framework
    cluster  c-one     a daemon
    cluster  c-two     another daemon
    """)

# Like dpkg-query -W: a line per known package, an error for an unknown one.
FAKE_DPKG_QUERY = textwrap.dedent("""\
    #!/bin/bash
    shift 2  # -W -f=...
    status=0
    for p in "$@"; do
      if grep -qx "$p" "$FAKE_INSTALLED"; then echo "ii  $p"
      elif grep -qx "removed:$p" "$FAKE_INSTALLED"; then echo "rc  $p"
      else echo "dpkg-query: no packages found matching $p" >&2; status=1
      fi
    done
    exit $status
    """)

FAKE_APT_GET = textwrap.dedent("""\
    #!/bin/bash
    echo "$*" >> "$FAKE_APT_LOG"
    echo "lots of apt output"
    if [ "$1" = install ] && [ -n "$FAKE_APT_FAILS" ]; then echo "E: Unable to locate package"; exit 100; fi
    """)


def executable(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


class DepsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        d = self.dir.name
        self.list = os.path.join(d, "packages")
        with open(self.list, "w") as f:
            f.write(PACKAGES)
        self.dpkg = os.path.join(d, "dpkg-query")
        executable(self.dpkg, FAKE_DPKG_QUERY)
        self.apt = os.path.join(d, "apt-get")
        executable(self.apt, FAKE_APT_GET)
        self.installed = os.path.join(d, "installed")
        self.apt_log = os.path.join(d, "apt.log")

    def tearDown(self):
        self.dir.cleanup()

    def run_deps(self, installed, euid, *groups, dpkg=None, apt_fails=False):
        with open(self.installed, "w") as f:
            f.write("".join(p + "\n" for p in installed))
        env = dict(os.environ, FAKE_INSTALLED=self.installed, FAKE_APT_LOG=self.apt_log,
                   FAKE_APT_FAILS="1" if apt_fails else "")
        return subprocess.run(
            ["bash", SCRIPT, "--list", self.list, "--dpkg-query", dpkg or self.dpkg,
             "--apt-get", self.apt, "--euid", str(euid), *groups],
            env=env, capture_output=True, text=True)

    def apt_calls(self):
        if not os.path.exists(self.apt_log):
            return []
        with open(self.apt_log) as f:
            return f.read().splitlines()

    def test_all_there_does_nothing_and_says_nothing(self):
        everything = ["b-one", "b-two", "t-one", "c-one", "c-two"]
        for euid in (0, 1000):
            with self.subTest(euid=euid):
                r = self.run_deps(everything, euid, "build", "test", "--optional", "cluster")
                self.assertEqual((r.returncode, r.stdout, r.stderr), (0, "", ""))
        self.assertEqual(self.apt_calls(), [])

    def test_missing_required_package_as_user_prints_the_apt_line(self):
        cases = [
            # installed, groups, the packages of the apt line
            (["b-one", "t-one"], ["build", "test"], "b-two"),
            (["b-one", "b-two"], ["build", "test"], "t-one"),
            ([], ["build", "test"], "b-one b-two t-one"),
            (["removed:b-two", "b-one"], ["build"], "b-two"),  # removed, config left
        ]
        for installed, groups, line in cases:
            with self.subTest(installed=installed, groups=groups):
                r = self.run_deps(installed, 1000, *groups, "--optional", "cluster")
                self.assertEqual(r.returncode, 1)
                apt_lines = [l for l in r.stderr.splitlines() if l.startswith("sudo ")]
                self.assertEqual(apt_lines,
                                 ["sudo apt-get install --no-install-recommends " + line])
        self.assertEqual(self.apt_calls(), [])

    def test_missing_optional_group_as_user_skips_its_tests(self):
        r = self.run_deps(["b-one", "b-two", "t-one", "c-two"], 1000,
                          "build", "test", "--optional", "cluster")
        self.assertEqual(r.returncode, 0)
        self.assertEqual(r.stderr, "")
        self.assertEqual(r.stdout.splitlines(), [
            "setup: the cluster tests are skipped: missing c-one"
            " (sudo apt-get install --no-install-recommends c-one)"])
        self.assertEqual(self.apt_calls(), [])

    def test_root_updates_once_and_installs_every_missing_package(self):
        r = self.run_deps(["b-one"], 0, "build", "test", "--optional", "cluster")
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.splitlines(),
                         ["setup: installing b-two t-one c-one c-two (apt-get, as root)"])
        self.assertEqual(self.apt_calls(), [
            "update", "install -y --no-install-recommends b-two t-one c-one c-two"])

    def test_root_stops_with_the_apt_output_when_apt_fails(self):
        r = self.run_deps(["b-one"], 0, "build")
        self.assertEqual(r.returncode, 0)
        os.remove(self.apt_log)
        r = self.run_deps(["b-one"], 0, "build", apt_fails=True)
        self.assertEqual(r.returncode, 1)
        self.assertIn("E: Unable to locate package", r.stderr)
        self.assertIn("setup: apt-get failed", r.stderr)
        self.assertEqual(self.apt_calls(), ["update", "install -y --no-install-recommends b-two"])

    def test_without_dpkg_prints_the_list_and_goes_on(self):
        r = self.run_deps([], 1000, "build", "cluster", dpkg="/nonexistent/dpkg-query")
        self.assertEqual(r.returncode, 0)
        self.assertIn("  build: b-one b-two\n  cluster: c-one c-two\n", r.stdout)
        self.assertEqual(self.apt_calls(), [])

    def test_unknown_group_is_an_error(self):
        r = self.run_deps([], 0, "build", "tset")
        self.assertEqual(r.returncode, 2)
        self.assertIn("no group 'tset'", r.stderr)
        self.assertEqual(self.apt_calls(), [])


if __name__ == "__main__":
    sys.exit(unittest.main())
