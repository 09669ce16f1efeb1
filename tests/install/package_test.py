"""The Debian package of the build (make package), checked without touching the
machine's own system: it holds exactly the files of an install, dpkg installs it
into a scratch root where the programs run, and removing it leaves nothing."""
import glob
import os
import subprocess
import sys
import tempfile
import unittest

from installs import BUILD, SOURCE, install, manifest, uninstall

VERSION = subprocess.run([os.environ["LUMORA_BINARY"], "--version"], capture_output=True,
                         text=True, check=True).stdout.split()[1]


def dpkg(root, *args):
    return subprocess.run(["dpkg", "--root=" + root, "--force-not-root", "--force-depends",
                           "--log=/dev/null", *args], capture_output=True, text=True)


class PackageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        # CPack as `make package` runs it, into a folder of the test's own.
        out = os.path.join(cls.scratch.name, "package")
        subprocess.run(["cpack", "--config", os.path.join(BUILD, "CPackConfig.cmake"), "-B", out],
                       check=True, capture_output=True)
        cls.packages = glob.glob(os.path.join(out, "*.deb"))
        cls.root = os.path.join(cls.scratch.name, "root")
        for folder in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(cls.root, "var", "lib", "dpkg", folder))
        open(os.path.join(cls.root, "var", "lib", "dpkg", "status"), "w").close()

    @classmethod
    def tearDownClass(cls):
        cls.scratch.cleanup()

    def test_is_named_for_the_version_and_holds_the_files_of_an_install(self):
        self.assertEqual([os.path.basename(p) for p in self.packages],
                         ["lumora_%s_amd64.deb" % VERSION])
        listing = subprocess.run(["dpkg-deb", "--contents", self.packages[0]],
                                 capture_output=True, text=True, check=True).stdout
        # "drwxr-xr-x root/root 0 2027-01-01 04:03 ./usr/bin/": the files, not their folders.
        packaged = sorted(line.split()[5][len("./usr/"):] for line in listing.splitlines()
                          if not line.startswith("d"))
        prefix = os.path.join(self.scratch.name, "install")
        install(prefix)
        try:
            installed = sorted(os.path.relpath(path, prefix) for path in manifest(prefix))
        finally:
            uninstall(prefix)
        self.assertEqual(packaged, installed)
        self.assertIn("bin/lumora", packaged)

    def test_installs_runs_and_is_removed_in_a_scratch_root(self):
        r = dpkg(self.root, "-i", self.packages[0])
        self.assertEqual(r.returncode, 0, r.stderr)
        usr = os.path.join(self.root, "usr")
        for program in ("lumora", "lumora-plot", "lumora-fit"):
            r = subprocess.run([os.path.join(usr, "bin", program), "--version"],
                               capture_output=True, text=True)
            self.assertEqual(r.stdout, "%s %s\n" % (program, VERSION))

        # The bundled tidal example, run by the packaged program and by the
        # build's, gives the same files; its page is drawn from there too.
        runs = {}
        for name, lumora in (("packaged", os.path.join(usr, "bin", "lumora")),
                             ("built", os.environ["LUMORA_BINARY"])):
            folder = os.path.join(self.scratch.name, name)
            os.makedirs(folder)
            with open(os.path.join(SOURCE, "examples", "tidal.in")) as f:
                text = f.read()
            with open(os.path.join(folder, "tidal.in"), "w") as f:
                f.write(text)
            subprocess.run([lumora, "tidal.in"], cwd=folder, check=True, capture_output=True)
            with open(os.path.join(folder, "tidal.dat"), "rb") as f:
                runs[name] = f.read()
        self.assertEqual(runs["packaged"], runs["built"])
        subprocess.run([os.path.join(usr, "bin", "lumora-plot"), "tidal"], check=True,
                       cwd=os.path.join(self.scratch.name, "packaged"), capture_output=True)
        self.assertTrue(os.path.isfile(os.path.join(self.scratch.name, "packaged", "tidal.svg")))

        r = dpkg(self.root, "-r", "lumora")
        self.assertEqual(r.returncode, 0, r.stderr)
        left = [os.path.join(folder, name) for folder, dirs, files in os.walk(usr)
                for name in dirs + files]
        self.assertEqual(left, [])


if __name__ == "__main__":
    sys.exit(unittest.main())
