"""The parts of the README and of the site's pages that tests run or compare: a section by its heading, and
the code blocks of a section. The one reader of the README for every test
(tests/<unit>/ put this folder on their path to import it)."""
import os
import re

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def readme(root=ROOT):
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        return f.read()


def page(name, root=ROOT):
    """The text of the documentation site's page docs/pages/NAME.md."""
    with open(os.path.join(root, "docs", "pages", name + ".md"), encoding="utf-8") as f:
        return f.read()


def section(heading, subsections=False, root=ROOT, text=None):
    """The text under the line `heading` ("## Python"), up to the next heading;
    with subsections, up to the next one of the same or a higher level only.
    Of the README, or of `text` (a page of the site) when given."""
    after = (readme(root) if text is None else text).split("\n" + heading + "\n", 1)[1]
    level = len(heading) - len(heading.lstrip("#"))
    ends = r"\n#{1,%d} " % level if subsections else r"\n##+ "
    return re.split(ends, after, 1)[0]


def fenced_blocks(text, language):
    """The contents of the ```language blocks of text, in order."""
    return re.findall(r"^```%s\n(.*?)^```$" % language, text, re.S | re.M)


def indented_blocks(text):
    """The blocks of text indented by four blanks, as lists of their lines
    (blank lines inside a block kept)."""
    blocks, block = [], []
    for line in text.splitlines():
        if line.startswith("    ") or (block and not line.strip()):
            block.append(line)
        elif block:
            blocks.append(block)
            block = []
    if block:
        blocks.append(block)
    return blocks


def lines_from(lead, root=ROOT):
    """The lines of the page that holds a line starting `lead` (the README, or
    a page of the documentation site it moved to), and that line's index."""
    pages = [os.path.join(root, "README.md")]
    for folder, _, names in sorted(os.walk(os.path.join(root, "docs"))):
        pages += [os.path.join(folder, name) for name in sorted(names) if name.endswith(".md")]
    for page in pages:
        with open(page, encoding="utf-8") as f:
            lines = f.read().splitlines()
        for i, line in enumerate(lines):
            if line.startswith(lead):
                return lines, i
    raise AssertionError("no page holds a line starting %r" % lead)
