"""Bash completion of the three programs, installed into a scratch prefix and
loaded by bash-completion from PREFIX/share as it loads any command's on first
use (its default folders are /usr/local/share and /usr/share): options,
subcommands and file names, as a user pressing Tab gets them."""
import os
import subprocess
import sys
import tempfile
import unittest

from installs import install, uninstall

# Loads the command's completion the way bash-completion does for a command on
# PATH, shows what `complete -p` says of it, then calls its function on the
# words given and prints what it offers, one a line.
SCRIPT = r'''
source /usr/share/bash-completion/bash_completion
command=$1; shift
__load_completion "$command" || { echo "no completion of $command"; exit 3; }
spec=$(complete -p "$command") || exit 4
echo "$spec"
function=${spec#*-F }; function=${function%% *}
COMP_WORDS=("$command" "$@"); COMP_CWORD=$#
COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
COMPREPLY=()
"$function" "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
printf '%s\n' "${COMPREPLY[@]}" | sort
'''

FILES = ["in1d.dat", "run.dat", "run.da1", "study.toml", "shard-1.sqlite", "notes.txt"]
ALL = sorted(FILES + ["sub"])

CASES = [
    # (words after the command, the last one being completed), what is offered
    ("lumora", [""], ALL),
    ("lumora", ["i"], ["in1d.dat"]),
    ("lumora", ["-"], ["--help", "--version", "-?", "-L", "-e"]),
    ("lumora", ["in1d.dat", "o"], []),
    ("lumora", ["in1d.dat", "out", "n"], ["notes.txt"]),
    ("lumora", ["-e", ""], []),
    # Every BASE.dat is offered: an input named in1d.dat too, as lumora-plot cannot tell it apart.
    ("lumora-plot", [""], ["in1d", "run", "sub"]),
    ("lumora-plot", ["--v"], ["--version"]),
    ("lumora-plot", ["run", ""], []),
    ("lumora-fit", [""], ["merge", "slurm", "study.toml", "sub"]),
    ("lumora-fit", ["s"], ["slurm", "study.toml", "sub"]),
    ("lumora-fit", ["--l"], ["--list-parameters"]),
    ("lumora-fit", ["--threads", ""], []),
    ("lumora-fit", ["--shard", ""], []),
    ("lumora-fit", ["--he"], ["--help"]),
    ("lumora-fit", ["--quiet", "st"], ["study.toml"]),
    ("lumora-fit", ["merge", ""], ["shard-1.sqlite", "study.toml", "sub"]),
    ("lumora-fit", ["merge", "study.toml", "sh"], ["shard-1.sqlite"]),
    ("lumora-fit", ["slurm", ""], ["study.toml", "sub"]),
    ("lumora-fit", ["slurm", "--p"], ["--partition"]),
    ("lumora-fit", ["slurm", "--h"], ["--help"]),
    ("lumora-fit", ["merge", "--h"], ["--help"]),
    ("lumora-fit", ["slurm", "study.toml", "--time", ""], []),
]


class CompletionTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.TemporaryDirectory()
        cls.prefix = os.path.join(cls.scratch.name, "prefix")
        install(cls.prefix)
        cls.folder = os.path.join(cls.scratch.name, "work")
        os.makedirs(os.path.join(cls.folder, "sub"))
        for name in FILES:
            open(os.path.join(cls.folder, name), "w").close()

    @classmethod
    def tearDownClass(cls):
        uninstall(cls.prefix)
        cls.scratch.cleanup()

    def complete(self, command, words):
        return self.complete_with(os.path.join(self.prefix, "bin"), command, words)

    def complete_with(self, bin_folder, command, words):
        # The installed programs first on PATH, as after `make install`.
        env = dict(os.environ, XDG_DATA_DIRS=os.path.join(self.prefix, "share"),
                   BASH_COMPLETION_USER_DIR=os.path.join(self.scratch.name, "none"),
                   PATH=bin_folder + os.pathsep + os.environ["PATH"])
        r = subprocess.run(["bash", "-c", SCRIPT, "complete", command] + words, cwd=self.folder,
                           capture_output=True, text=True, env=env)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        spec, *offered = r.stdout.splitlines()
        return spec, [word for word in offered if word]

    def test_each_program_offers_its_options_subcommands_and_files(self):
        for command, words, expected in CASES:
            with self.subTest(command=command, words=words):
                spec, offered = self.complete(command, words)
                self.assertRegex(spec, r"^complete -F \S+ %s$" % command)
                self.assertEqual(offered, expected)

    def test_lumora_fit_offers_the_options_and_subcommands_its_help_lists(self):
        # A lumora-fit with one more option and one more subcommand than today's.
        fake = os.path.join(self.scratch.name, "fake-bin")
        os.makedirs(fake, exist_ok=True)
        with open(os.path.join(fake, "lumora-fit"), "w") as f:
            f.write("""#!/bin/sh
if [ "$1" = sample ]; then
  printf 'Usage: lumora-fit sample [OPTIONS] study\n\nOptions:\n'
  printf '  -h,--help                   Print this help message and exit\n'
  printf '  --chains INT                chains\n'
  exit 0
fi
printf 'Usage: lumora-fit [OPTIONS] [study] [SUBCOMMAND]\n\nOptions:\n'
printf '  -h,--help                   Print this help message and exit\n'
printf '  --seed INT                  the seed\n'
printf '  --quiet                     no progress line\n'
printf '\nSubcommands:\n  merge                       merge the shards\n'
printf '  sample                      sample the posterior, with a description\n'
printf '                              long enough for a second line\n'
""")
        os.chmod(os.path.join(fake, "lumora-fit"), 0o755)
        cases = [([""], ["merge", "sample", "study.toml", "sub"]),
                 (["--"], ["--help", "--quiet", "--seed"]),
                 (["--seed", ""], []),
                 (["sample", "--"], ["--chains", "--help"]),
                 (["sample", "--chains", ""], []),
                 (["sample", ""], ["study.toml", "sub"])]
        for words, expected in cases:
            with self.subTest(words=words):
                spec, offered = self.complete_with(fake, "lumora-fit", words)
                self.assertEqual(offered, expected)

    def test_files_in_a_folder_are_offered_with_their_folder(self):
        spec, offered = self.complete("lumora-fit", ["merge", "sub/"])
        self.assertEqual(offered, [])
        os.makedirs(os.path.join(self.folder, "sub", "deeper"), exist_ok=True)
        open(os.path.join(self.folder, "sub", "b.sqlite"), "w").close()
        spec, offered = self.complete("lumora-fit", ["merge", "sub/"])
        self.assertEqual(offered, ["sub/b.sqlite", "sub/deeper"])


if __name__ == "__main__":
    sys.exit(unittest.main())
