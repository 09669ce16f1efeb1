"""The README's table of the .dat/.tab columns, and its paragraph on the .da1
columns, say what the library's column tables hold: the same names in the same
order, with the same units. The table is found by the line that leads it, in
the README or in the documentation site's pages, wherever it stands."""

import re

import lumora._run as run
import readme_text
from conftest import SOURCE

LEAD = "The columns of `.dat` and `.tab`"

# The README's units for the table's: it writes powers as superscripts, and
# "count" or "code" where the table writes "-".
UNITS = {"count": "-", "code": "-"}
SUPERSCRIPTS = str.maketrans("²³", "23")


def page_with_table():
    return readme_text.lines_from(LEAD, root=SOURCE)


def table_rows(lines, lead):
    """(names, unit) of each row of the table after lines[lead]: `c1` to `c21` is
    the names c1 ... c21."""
    rows = []
    for line in lines[lead + 1:]:
        if not line.strip():
            if rows:
                break
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if cells[0] in ("column", "---"):
            continue
        group = re.fullmatch(r"`([A-Za-z]+)(\d+)` to `\1(\d+)`", cells[0])
        if group:
            prefix, first, last = group.group(1), int(group.group(2)), int(group.group(3))
            names = [f"{prefix}{i}" for i in range(first, last + 1)]
        else:
            names = [re.fullmatch(r"`([^`]+)`", cells[0]).group(1)]
        unit = cells[1].translate(SUPERSCRIPTS)
        rows.append((names, UNITS.get(unit, unit)))
    return rows


def test_the_readme_table_is_the_column_table():
    lines, lead = page_with_table()
    count = re.search(r"\((\d+) values a line\)", lines[lead])
    assert count and int(count.group(1)) == len(run.TABLE_COLUMNS)
    written = [(name, unit) for names, unit in table_rows(lines, lead) for name in names]
    assert written == [(c["name"], c["unit"]) for c in run.TABLE_COLUMNS]


def test_the_readme_names_the_da1_columns_in_their_order():
    lines, lead = page_with_table()
    after = "\n".join(lines[lead:])
    paragraph = after[after.index("\n`.da1`"):].split("\n\n", 1)[0]
    named = re.findall(r"`([A-Z][A-Z0-9]*)`", paragraph)
    names = [c["name"] for c in run.DA1_COLUMNS]
    assert named and named == names[:len(named)]
    # Each "(unit)" after a name is its column's.
    for name, unit in re.findall(r"`([A-Z][A-Z0-9]*)`[^`(]*\(([^)]+)\)", paragraph):
        assert unit == next(c["unit"] for c in run.DA1_COLUMNS if c["name"] == name), name
