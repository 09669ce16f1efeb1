"""Installs of the build into scratch prefixes, as `make install` and
`make uninstall` do them, and the record each install keeps of its files."""
import hashlib
import os
import subprocess

BUILD = os.environ["LUMORA_BUILD_DIR"]
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
RECORDS = os.path.join(BUILD, "installs")


def install(prefix):
    subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix],
                   check=True, capture_output=True)


def uninstall(prefix):
    """`make uninstall PREFIX=prefix`: the completed process."""
    return subprocess.run(["cmake", "-DRECORDS=" + RECORDS, "-DPREFIX=" + prefix, "-P",
                           os.path.join(SOURCE, "cmake", "uninstall.cmake")],
                          capture_output=True, text=True)


def manifest(prefix):
    """The files the last install put under prefix, as absolute paths."""
    key = hashlib.sha1(os.path.abspath(prefix).encode()).hexdigest()
    with open(os.path.join(RECORDS, key, "manifest.txt")) as f:
        return [line for line in f.read().splitlines() if line]


def files_under(folder):
    """Every file and link under folder, relative to it."""
    found = set()
    for root, dirs, files in os.walk(folder):
        for name in files + [d for d in dirs if os.path.islink(os.path.join(root, d))]:
            found.add(os.path.relpath(os.path.join(root, name), folder))
    return found
