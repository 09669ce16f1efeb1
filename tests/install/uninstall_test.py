"""make uninstall takes back exactly what make install put under a prefix: the
files of its record, and the folders it made once they are empty. Folders that
were there before, and files someone else put in them, stay."""
import os
import sys
import tempfile
import unittest

from installs import files_under, install, manifest, uninstall


class UninstallTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.root = self.scratch.name

    def tearDown(self):
        self.scratch.cleanup()

    def test_removes_every_installed_file_and_only_the_folders_it_made(self):
        prefix = os.path.join(self.root, "opt", "lumora")
        # Before the install: a share/ folder holding a file of someone else's,
        # and an empty bin/.
        os.makedirs(os.path.join(prefix, "share"))
        os.makedirs(os.path.join(prefix, "bin"))
        with open(os.path.join(prefix, "share", "other.txt"), "w") as f:
            f.write("not Lumora's\n")
        install(prefix)
        installed = {os.path.relpath(path, prefix) for path in manifest(prefix)}
        # The record lists each file the install left, and nothing is left off it.
        self.assertEqual(files_under(prefix), installed | {os.path.join("share", "other.txt")})
        self.assertIn(os.path.join("bin", "lumora"), installed)

        r = uninstall(prefix)
        self.assertEqual(r.returncode, 0, r.stderr)
        left = []
        for folder, dirs, files in os.walk(self.root):
            left += [os.path.relpath(os.path.join(folder, name), self.root) for name in dirs + files]
        self.assertEqual(sorted(left), ["opt", "opt/lumora", "opt/lumora/bin", "opt/lumora/share",
                                        "opt/lumora/share/other.txt"])

    def test_a_prefix_the_install_made_goes_whole_but_for_what_someone_added(self):
        # (file of the user's put after the install, or none): what stays under the scratch root.
        cases = [(None, set()),
                 (os.path.join("share", "man", "notes.txt"), {"share/man/notes.txt"})]
        for added, left in cases:
            with self.subTest(added=added):
                root = tempfile.mkdtemp(dir=self.root)
                prefix = os.path.join(root, "made", "by", "install")
                install(prefix)
                if added:
                    with open(os.path.join(prefix, added), "w") as f:
                        f.write("mine\n")
                self.assertEqual(uninstall(prefix).returncode, 0)
                self.assertEqual({os.path.relpath(path, prefix) for path in
                                  (os.path.join(root, p) for p in files_under(root))}, left)
                if not added:
                    self.assertEqual(os.listdir(root), [])

    def test_a_prefix_without_an_install_is_refused_and_left_alone(self):
        install(self.root)
        self.assertEqual(uninstall(self.root).returncode, 0)
        # The record is gone with the files: a second uninstall has nothing to go by.
        with open(os.path.join(self.root, "kept"), "w") as f:
            f.write("x")
        r = uninstall(self.root)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("this build installed nothing under " + self.root, r.stderr)
        self.assertEqual(os.listdir(self.root), ["kept"])

if __name__ == "__main__":
    sys.exit(unittest.main())
