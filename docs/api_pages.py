"""The API reference pages of the site, made from the sources: the Python
package from its docstrings (through inspect, on the built module), the C++
library from the comments of its public headers (include/lumora/*.h).

A header's comment is the block of // lines right above a declaration; the
declaration is shown as code, up to its first `{` or `;`.
"""
import glob
import inspect
import os
import re
import sys


def _prose(line):
    """A line of running text as Markdown shows it as written: <name> is no HTML tag."""
    return line.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def _section(level, title):
    return ["", "#" * level + " " + title, ""]


def _text(docstring):
    """A docstring as Markdown: its indented lines as a code block."""
    lines = inspect.cleandoc(docstring or "").splitlines()
    out, in_code = [], False
    # An example in a docstring may be Python or the TOML of a configuration.
    for line in lines:
        code = line.startswith("    ")
        if code and not in_code:
            out += ["", "```"]
        elif not code and in_code and line.strip():
            while out[-1] == "":
                out.pop()
            out += ["```", ""]
        if code or (in_code and not line.strip()):
            out.append(line[4:])
            in_code = code or in_code
            continue
        in_code = False
        out.append(_prose(line))
    if in_code:
        while out[-1] == "":
            out.pop()
        out.append("```")
    return "\n".join(out).strip()


def _signature(name, obj):
    try:
        return name + str(inspect.signature(obj))
    except (TypeError, ValueError):
        # A compiled function: pybind11 puts its signatures first in the docstring.
        first = (inspect.getdoc(obj) or "").splitlines()
        return first[0] if first and first[0].startswith(name.split(".")[-1] + "(") else name


def _members(cls):
    """The public attributes a class defines itself (not object's), in order."""
    members = []
    for name, value in cls.__dict__.items():
        if name.startswith("_") and name != "__init__":
            continue
        members.append((name, value))
    return members


def python_page(module_dir):
    """The reference of the package `lumora` built in module_dir."""
    sys.path.insert(0, module_dir)
    try:
        import lumora
    finally:
        sys.path.remove(module_dir)
    lines = ["# Python API", "",
             "Made from the docstrings of the package `lumora` %s (`help(lumora)` shows the same)."
             " How to build and install it, with worked examples, is on the"
             " [Python](python.md) page." % lumora.__version__, "", _text(lumora.__doc__)]
    for name in lumora.__all__:
        obj = getattr(lumora, name)
        kind = "class" if inspect.isclass(obj) else "function"
        lines += _section(2, "`lumora.%s` (%s)" % (name, kind))
        if kind == "function":
            lines += ["```python", _signature(name, obj), "```", "", _text(inspect.getdoc(obj))]
            continue
        lines += [_text(inspect.getdoc(obj))]
        for member, value in _members(obj):
            if isinstance(value, property):
                title, doc = "`%s.%s` (property)" % (name, member), value.__doc__
            elif isinstance(value, (staticmethod, classmethod)):
                title = "`%s.%s`" % (name, _signature(member, value.__func__))
                doc = value.__func__.__doc__
            elif callable(value):
                title = "`%s.%s`" % (name, _signature(member, getattr(obj, member)))
                doc = inspect.getdoc(getattr(obj, member))
            else:
                continue
            doc = doc or ""
            # A constructor that only has object's own docstring says nothing.
            if member == "__init__" and (not doc.strip() or doc.startswith("Initialize self")):
                continue
            # pybind11 repeats the signature as the docstring's first line.
            doc_lines = inspect.cleandoc(doc).splitlines()
            if doc_lines and doc_lines[0].startswith(member + "("):
                doc = "\n".join(doc_lines[1:])
            lines += _section(3, title) + [_text(doc) or "(no description)"]
    return "\n".join(lines) + "\n"


def _comment_line(line):
    """The text of a // line, keeping the indent that marks an example."""
    text = line.strip()[2:]
    return text[1:] if text.startswith(" ") else text


def _header_items(text):
    """(comment, declaration) pairs of a header, and the file's opening comment."""
    lines = text.splitlines()
    opening, i = [], 0
    while i < len(lines) and lines[i].startswith("//"):
        opening.append(_comment_line(lines[i]))
        i += 1
    items, comment, private = [], [], False
    while i < len(lines):
        line = lines[i].strip()
        i += 1
        # A class's private part is no part of its interface.
        if line in ("private:", "protected:"):
            private = True
        elif line == "public:" or line.startswith("};"):
            private = False
        if private:
            comment = []
            continue
        if line.startswith("//"):
            comment.append(_comment_line(line))
            continue
        if not line or line.startswith(("#", "namespace", "}", "public:", "private:",
                                        "protected:")):
            comment = []
            continue
        if not comment:
            continue
        declaration = [line]
        while not re.search(r"[;{}]\s*(//.*)?$", declaration[-1]) and i < len(lines):
            declaration.append(lines[i].strip())
            i += 1
        code = " ".join(declaration)
        # A body, given inline or opened on the line, is not part of the declaration.
        code = re.sub(r"\s*//.*$", "", code)
        code = re.sub(r"\s*\{$", "", code)
        code = re.sub(r"(\)[\w\s&]*|\b(?:struct|class) [\w: ]+)\s*\{.*\}$", r"\1", code)
        items.append((comment, code.strip()))
        comment = []
    return opening, items


def _comment_text(comment):
    """Comment lines as Markdown: an indented block (an example) as code."""
    out, in_code = [], False
    for line in comment:
        code = line.startswith("  ")
        if code and not in_code:
            out += ["", "```cpp"]
        elif not code and in_code:
            out += ["```", ""]
        in_code = code
        out.append(line[2:] if code else _prose(line))
    if in_code:
        out.append("```")
    return "\n".join(out).strip()


def cxx_page(include_dir):
    """The reference of the public headers in include_dir/lumora."""
    lines = ["# C++ API", "",
             "Made from the comments of the public headers in `include/lumora/`. How to build"
             " against the installed library, with an example, is on the"
             " [C++ library](cxx.md) page."]
    for path in sorted(glob.glob(os.path.join(include_dir, "lumora", "*.h")),
                       key=lambda p: (os.path.basename(p) != "lumora.h", p)):
        name = "lumora/" + os.path.basename(path)
        with open(path, encoding="utf-8") as f:
            opening, items = _header_items(f.read())
        lines += _section(2, "`<%s>`" % name) + [_comment_text(opening)]
        for comment, code in items:
            lines += ["", "```cpp", code, "```", "", _comment_text(comment)]
    return "\n".join(lines) + "\n"
