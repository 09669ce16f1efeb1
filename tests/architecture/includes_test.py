"""Each part of the house includes only the headers of the parts it may use
(ARCHITECTURE.md): the clients of the engine reach it through the public
headers of include/lumora alone, and those include nothing but each other
and the standard library."""
import os
import re
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)

# The folders of src/ a part's sources may include from, besides the public
# headers. The program's own headers share the prefix lumora/ with the public
# ones: a "lumora/X.h" not in include/lumora is the program's.
ALLOWED = {
    "lumora": {"files", "text", "program"},
    "files": {"files", "text"},
    "fit": {"fit", "plot"},
    "bmi": {"bmi"},
    "python": {"python", "bmi", "files"},
    "plot": {"plot"},
}


# Written by the build into its include/lumora: the BMI class the library was
# built on (src/bmi/bmi_build.h.in).
GENERATED = {"lumora/bmi_build.h"}


def public(header):
    return header in GENERATED or os.path.isfile(os.path.join(ROOT, "include", header))


def part_of(header):
    """The part an included header belongs to: "public", "program" or its folder in src/."""
    if header.startswith("lumora/"):
        return "public" if public(header) else "program"
    return header.split("/", 1)[0]


def includes(folder):
    """(file, header) for every quoted include of the sources in folder."""
    found = []
    for name in sorted(os.listdir(folder)):
        if name.endswith((".h", ".cpp")):
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                found += [(name, header) for header in INCLUDE.findall(f.read())]
    return found


def refused(part, found):
    allowed = ALLOWED[part] | {"public"}
    return ["src/%s/%s: %s" % (part, name, header)
            for name, header in found if part_of(header) not in allowed]


class Includes(unittest.TestCase):
    def test_clients_include_only_the_public_headers_and_their_own(self):
        for part in ALLOWED:
            with self.subTest(part=part):
                found = includes(os.path.join(ROOT, "src", part))
                self.assertTrue(found)
                self.assertEqual(refused(part, found), [])

    def test_the_public_headers_include_no_internal_header(self):
        folder = os.path.join(ROOT, "include", "lumora")
        found = includes(folder)
        self.assertTrue(found)
        # lumora/bmi.h is the face of the BMI library, installed with its own
        # headers: it alone includes them.
        self.assertEqual([h for name, h in found
                          if not public(h) and not (name == "bmi.h" and h.startswith("bmi/"))], [])

    def test_the_check_sees_a_client_reaching_past_them(self):
        # A client including an engine, model or program header is refused;
        # the program including its own header is not.
        cases = [("bmi", "engine/substeps.h", True), ("python", "cohesive/bed.h", True),
                 ("fit", "varnox-core/blocks.h", True), ("python", "lumora/run.h", True),
                 ("files", "lumora/run.h", True), ("lumora", "lumora/run.h", False),
                 ("fit", "lumora/simulation.h", False), ("python", "files/output.h", False)]
        for part, header, bad in cases:
            with self.subTest(part=part, header=header):
                self.assertEqual(bool(refused(part, [("x.cpp", header)])), bad)


if __name__ == "__main__":
    unittest.main()
