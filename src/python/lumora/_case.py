"""Cases made in Python: the first lines from a dict, the data lines from a
pandas DataFrame whose columns are named as in the input description."""

import warnings

import numpy as np

from . import _lumora

Case = _lumora.Case

# The values of a stress line, with the value a mode that does not read one
# gives it.
STRESS_COLUMNS = {"dt": None, "taucws": None, "sscmes": 0.0, "obs2": 0.0, "rot": 0.0}

# The values of a hydrodynamic line in input order; None: required. The bed
# option, grain size, sediment density and duration are replaced by the run.
HYDRO_COLUMNS = {
    "dt": None, "iopt1": 7, "d": None, "uz": None, "z": None, "cdir": None, "ht": None,
    "per": None, "wdir": None, "gd": 5e-05, "rhinp": None, "rlinp": None, "beta": None,
    "rhos": 2650.0, "salin": None, "temp": None, "timedr": 0.0, "aulva": None,
}

FIRST_LINE_KEYS = ("comment", "mode", "d", "salin", "temp", "conc", "bed")


def first_line_from(first_line):
    """A FirstLine from a FirstLine or a dict of its attributes."""
    if isinstance(first_line, _lumora.FirstLine):
        return first_line
    if not hasattr(first_line, "keys"):
        raise TypeError("first_line takes a FirstLine or a dict of its values")
    unknown = set(first_line) - set(FIRST_LINE_KEYS)
    if unknown:
        raise ValueError(f"unknown first-line keys {sorted(unknown)}; known: {FIRST_LINE_KEYS}")
    first = _lumora.FirstLine()
    for key in FIRST_LINE_KEYS:
        if key in first_line:
            value = first_line[key]
            if key == "bed":
                value = [tuple(float(v) for v in row) for row in np.asarray(value, dtype=float)]
            setattr(first, key, value)
    return first


def _columns(frame, names):
    """The columns of frame by name (any case), with the defaults of names."""
    by_lower = {}
    for column in frame.columns:
        key = str(column).lower()
        if key in by_lower:
            raise ValueError(f"two columns named {key!r}")
        by_lower[key] = column
    unknown = set(by_lower) - set(names)
    if unknown:
        raise ValueError(f"unknown data-line columns {sorted(unknown)}; known: {list(names)}")
    missing = [n for n, default in names.items() if default is None and n not in by_lower]
    if missing:
        raise ValueError(f"missing data-line columns {missing}")
    count = len(frame)
    out = {}
    for name, default in names.items():
        if name in by_lower:
            values = np.asarray(frame[by_lower[name]])
            if values.dtype.kind not in "iuf":
                raise TypeError(f"column {name!r} holds {values.dtype}, not numbers")
            out[name] = values
        else:
            out[name] = np.full(count, default)
    for name in ("dt", "iopt1"):
        if name in out:
            values = out[name]
            if not np.all(np.isfinite(values)) or np.any(values != np.round(values)):
                raise ValueError(f"column {name!r} takes whole numbers (s)")
            if np.any(np.abs(values) > 2**31 - 1):
                raise ValueError(f"column {name!r} holds values beyond 32 bits")
            out[name] = values.astype(np.int32)
    return out


def from_frame(first_line, frame):
    """A Case from its first lines (a FirstLine or a dict with the keys comment,
    mode, d, salin, temp, conc and bed) and a DataFrame of data lines.

    Stress modes (10, 11, 12, 14): columns dt (s), taucws (Pa), and as the mode
    reads them sscmes (kg/m3), obs2, rot. Hydrodynamic modes (9 and below): DT
    iopt1 D UZ Z CDIR HT PER WDIR gd RHINP RLINP BETA RHOS SALIN TEMP timedr
    AULVA, any case; iopt1, gd, RHOS and timedr may be left out. Data lines are
    numbered as in a file from line 3.
    """
    first = first_line_from(first_line)
    if first.mode <= 9:
        c = _columns(frame, HYDRO_COLUMNS)
        reals = [c[name].astype(float) for name in HYDRO_COLUMNS if name not in ("dt", "iopt1")]
        return Case._from_hydro_columns(first, c["dt"], c["iopt1"], reals)
    c = _columns(frame, STRESS_COLUMNS)
    return Case._from_stress_columns(first, c["dt"], c["taucws"], c["sscmes"], c["obs2"], c["rot"])


def to_frame(case):
    """The data lines of a case as a DataFrame, columns named as from_frame takes them."""
    import pandas as pd

    return pd.DataFrame(case._line_columns())


def _warn_of_notes(case):
    """One UserWarning when the reader passed over or joined input lines."""
    notes = case.notes
    if notes:
        lines = sum(last - first + 1 for first, last, _ in notes)
        warnings.warn(f"{lines} input lines were passed over or joined (first: line "
                      f"{notes[0][0]}); Case.notes says which", UserWarning, stacklevel=3)
    return case


_read_file = Case.from_file
_read_text = Case.from_text


def from_file(path):
    """Reads an input file; a UserWarning tells of input lines passed over or
    joined (Case.notes lists them)."""
    return _warn_of_notes(_read_file(path))


def from_text(text):
    """Reads the text of an input file; a UserWarning tells of input lines
    passed over or joined (Case.notes lists them)."""
    return _warn_of_notes(_read_text(text))


Case.from_file = staticmethod(from_file)
Case.from_text = staticmethod(from_text)
Case.from_frame = staticmethod(from_frame)
Case.to_frame = to_frame
