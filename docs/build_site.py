#!/usr/bin/env python3
"""Builds the documentation site: the written pages of docs/pages, the pages
made from the project's own files, and `mkdocs build --strict`.

    docs/build_site.py BUILD OUT

BUILD is a build folder of the project (build/release), whose programs make
the generated parts: the parameter table (lumora-fit --list-parameters), the
pages of the bundled examples (lumora and lumora-plot) and the Python API
reference (from the built module's docstrings). The C++ API reference comes
from the comments of include/lumora/*.h, the input format's page from
man/lumora.5. The
changelog, the contributing guide and the citation come from CHANGELOG.md,
CONTRIBUTING.md and CITATION.cff. The pages are put together in OUT-pages
beside OUT, and the site is written into OUT. A broken link, a missing page
or any other warning of mkdocs fails the build.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

import api_pages

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def programs(build):
    return {name: os.path.join(build, "src", folder, name) for name, folder in
            (("lumora", "lumora"), ("lumora-plot", "plot"), ("lumora-fit", "fit"))}


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def cell(text):
    """Text as a table cell of Markdown: shown as written, * and _ included."""
    for special in ("\\", "|", "*", "_", "<", "`"):
        text = text.replace(special, "\\" + special)
    return text


def parameters_page(lumora_fit):
    """The table of the engine's parameters, as lumora-fit lists them."""
    listing = subprocess.run([lumora_fit, "--list-parameters"], capture_output=True, text=True,
                             check=True).stdout
    header, *rows = [line.split("\t") for line in listing.splitlines() if line]
    if header != ["key", "default", "unit", "fit", "domain", "meaning"]:
        raise SystemExit("build_site: lumora-fit --list-parameters has the columns %s" % header)
    lines = [
        "# Parameters",
        "",
        "A parameter file changes up to %d values of the cohesive algorithm. It gives them by"
        " position, in the order of this table (the order of the keys of `INDATA.CST`, which"
        " `lumora -e` writes); -999, an empty value or a `/` that ends the list early keeps a"
        " default. Each value must lie in the domain of its key. The changes are logged in the"
        " run's `.txt` file. The equations the keys enter are on the [Physics](physics.md) page."
        % len(rows),
        "",
        "`fit` says whether `lumora-fit` can vary the key in a study (the integers `WSCLAY` and"
        " `DOCOMPACT` can only be fixed).",
        "",
        "This table is made from the engine's own table of parameters (`lumora-fit"
        " --list-parameters`, or `lumora.parameters()` in Python).",
        "",
        "| key | default | unit | fit | domain | meaning |",
        "|---|---:|---|---|---|---|",
    ]
    for key, default, unit, fit, domain, meaning in rows:
        lines.append("| `%s` | %s | %s | %s | %s | %s |" % (
            key, cell(default), cell(unit), cell(fit), cell(domain), cell(meaning)))
    lines += [
        "",
        "`DOCOMPACT` is 0 by default: the bed never consolidates. See the warning at the top of",
        "[Physics](physics.md).",
        "",
    ]
    return "\n".join(lines)


# Pages of the site made from files of the repository: their links to other
# repository files become plain names, as the site does not hold them.
SITE_NAMES = {"CHANGELOG.md": "changelog.md", "CONTRIBUTING.md": "contributing.md",
              "CITATION.cff": "citing.md"}


def site_links(markdown):
    def replace(match):
        text, target = match.group(1), match.group(2)
        if re.match(r"[a-z]+://", target) or target.startswith("#"):
            return match.group(0)
        if target in SITE_NAMES:
            return "[%s](%s)" % (text, SITE_NAMES[target])
        return text if text.startswith("`") else "`%s`" % text
    return re.sub(r"\[([^\]]+)\]\(([^)\s]+)\)", replace, markdown)


def citing_page():
    cff = read(os.path.join(ROOT, "CITATION.cff"))

    def field(name):
        found = re.search(r'^%s: "?([^"\n]+)"?$' % name, cff, re.M)
        return found.group(1) if found else ""
    author = re.search(r'^authors:\n  - name: "([^"]+)"', cff, re.M).group(1)
    year = field("date-released")[:4]
    return "\n".join([
        "# Citing Lumora",
        "",
        "If you use Lumora in your work, please cite the version you used:",
        "",
        "> %s (%s). *%s.* Version %s. Software." % (author, year, field("title"), field("version")),
        "",
        "The repository's `CITATION.cff` (Citation File Format 1.2) holds the same, for the tools"
        " that read it:",
        "",
        "```yaml",
        cff.rstrip("\n"),
        "```",
        "",
        "Cite the physics by the papers its laws come from: see the references of"
        " [Physics](physics.md#references).",
        "",
    ])


# The bundled examples whose pages the site shows: the files each run needs and
# the arguments of lumora.
EXAMPLES = {
    "tidal": (["tidal.in"], ["tidal.in"]),
    "tidal_waves": (["tidal_waves.in"], ["tidal_waves.in"]),
    "flume": (["flume/flume.in"], ["flume.in"]),
    "consolidation": (["consolidation.in", "consolidation.cst"],
                      ["consolidation.in", "consolidation", "consolidation.cst"]),
}


def example_pictures(tools, images):
    """The pages lumora-plot draws of the bundled examples, as NAME.svg."""
    os.makedirs(images, exist_ok=True)
    for name, (files, arguments) in EXAMPLES.items():
        with tempfile.TemporaryDirectory() as folder:
            for file in files:
                shutil.copy(os.path.join(ROOT, "examples", file), folder)
            for command in ([tools["lumora"]] + arguments, [tools["lumora-plot"], name]):
                subprocess.run(command, cwd=folder, check=True, capture_output=True)
            shutil.copy(os.path.join(folder, name + ".svg"), os.path.join(images, name + ".svg"))


def manual_page(source):
    """The manual page of the input format, as man renders it, and its source."""
    rendered = subprocess.run(["man", "-l", source], capture_output=True, text=True, check=True,
                              env=dict(os.environ, MANWIDTH="90", MANROFFOPT="-rHY=0",
                                       MANPAGER="cat", PAGER="cat")).stdout
    plain = subprocess.run(["col", "-bx"], input=rendered, capture_output=True, text=True,
                           check=True).stdout
    return "\n".join([
        "# The input format: lumora(5)",
        "",
        "The manual page of the input file and the parameter file, as `man 5 lumora` shows it"
        " once Lumora is installed (`man -l man/lumora.5` in the source tree). Its source is"
        " [lumora.5](lumora.5).",
        "",
        "```text",
        plain.rstrip("\n"),
        "```",
        "",
    ])


def build(build_dir, out, written_pages=os.path.join(ROOT, "docs", "pages")):
    tools = programs(os.path.abspath(build_dir))
    out = os.path.abspath(out)
    staging = out + "-pages"
    shutil.rmtree(staging, ignore_errors=True)
    shutil.copytree(written_pages, os.path.join(staging, "pages"))
    shutil.copy(os.path.join(ROOT, "docs", "mkdocs.yml"), staging)
    pages = os.path.join(staging, "pages")
    write(os.path.join(pages, "parameters.md"), parameters_page(tools["lumora-fit"]))
    write(os.path.join(pages, "changelog.md"), site_links(read(os.path.join(ROOT, "CHANGELOG.md"))))
    write(os.path.join(pages, "contributing.md"),
          site_links(read(os.path.join(ROOT, "CONTRIBUTING.md"))))
    write(os.path.join(pages, "citing.md"), citing_page())
    example_pictures(tools, os.path.join(pages, "images"))
    manual = os.path.join(ROOT, "man", "lumora.5")
    shutil.copy(manual, os.path.join(pages, "lumora.5"))
    write(os.path.join(pages, "input-format.md"), manual_page(manual))
    write(os.path.join(pages, "cxx-api.md"), api_pages.cxx_page(os.path.join(ROOT, "include")))
    module = os.path.join(os.path.abspath(build_dir), "python")
    write(os.path.join(pages, "python-api.md"), api_pages.python_page(module)
          if os.path.isdir(os.path.join(module, "lumora")) else
          "# Python API\n\nThis build has no Python module (see [Python](python.md)): its"
          " reference is made when the module is built.\n")
    r = subprocess.run(["mkdocs", "build", "--strict", "--quiet", "--config-file",
                        os.path.join(staging, "mkdocs.yml"), "--site-dir", out],
                       capture_output=True, text=True)
    if r.returncode != 0:
        sys.stderr.write(r.stdout + r.stderr)
        raise SystemExit("build_site: mkdocs build --strict failed")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        raise SystemExit("usage: docs/build_site.py BUILD OUT")
    build(sys.argv[1], sys.argv[2])
