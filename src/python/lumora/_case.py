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
    if not hasattr(frame, "columns") or not hasattr(frame, "__getitem__"):
        raise TypeError(f"frame takes a pandas DataFrame of data lines, not {type(frame).__name__}")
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
            _check_finite(values, name)
            out[name] = values
        else:
            out[name] = np.full(count, default)
    for name in ("dt", "iopt1"):
        if name in by_lower:
            values = out[name]
            if np.any(values != np.round(values)):
                raise ValueError(f"column {name!r} takes whole numbers (s)")
            if np.any(np.abs(values) > 2**31 - 1):
                raise ValueError(f"column {name!r} holds values beyond 32 bits")
            out[name] = values.astype(np.int64)
    return out


def _check_finite(values, name):
    """ValueError naming the first row (by position) and column of a NaN or an
    infinity: the program could not read one, and a run would not be finite."""
    bad = np.flatnonzero(~np.isfinite(values.astype(float)))
    if len(bad):
        value = float(values[bad[0]])
        text = "NaN" if np.isnan(value) else ("inf" if value > 0 else "-inf")
        raise ValueError(f"row {bad[0]}, column {name}: {text}")


_SECOND = np.timedelta64(1, "s")


def _as_datetimes(values):
    """Datetimes as numpy datetime64[ns] in UTC (time-zone-aware ones
    converted), without a zone."""
    import pandas as pd

    times = pd.DatetimeIndex(values)
    if times.tz is not None:
        times = times.tz_convert("UTC").tz_localize(None)
    return times.to_numpy(dtype="datetime64[ns]")


def _times(frame, end):
    """The times of the rows of frame as whole seconds from the first (int64),
    the time of the first row (a pandas Timestamp, or None for times given as
    seconds), the end in the same seconds (or None), and the frame without its
    time column. None for the times when the frame has none."""
    import pandas as pd

    column = next((c for c in frame.columns if str(c).lower() == "time"), None)
    has_dt = any(str(c).lower() == "dt" for c in frame.columns)
    by_index = isinstance(frame.index, pd.DatetimeIndex)
    if column is None and not by_index:
        if end is not None:
            raise ValueError("end takes the end of a frame with times (a DatetimeIndex or a "
                             "time column); the durations of a dt column need none")
        return None, None, None, frame
    if has_dt:
        raise ValueError("the frame has both times and a dt column: give one of them")
    if column is not None and by_index:
        raise ValueError("the frame has both a DatetimeIndex and a time column: give one of them")
    values = frame.index if by_index else frame[column]
    rest = frame if by_index else frame.drop(columns=[column])
    if len(values) == 0:
        raise ValueError("the frame has no rows")
    kind = np.asarray(values).dtype.kind
    if kind == "O":
        # Time stamps as text, as a CSV file read without parse_dates gives them.
        try:
            values = pd.to_datetime(pd.Series(values), utc=True)
        except (ValueError, TypeError) as error:
            raise TypeError(f"the time column holds text that is no time stamp: {error}") from None
        kind = "M"
    if kind == "m":  # durations from the start
        values = np.asarray(values) / _SECOND
        kind = "f"
    if by_index or kind == "M" or isinstance(getattr(values, "dtype", None), pd.DatetimeTZDtype):
        times = _as_datetimes(values)
        missing = np.flatnonzero(np.isnat(times))
        if len(missing):
            raise ValueError(f"row {missing[0]}, column time: no time (NaT)")
        start = times[0]
        offsets = times - start
        whole = offsets % _SECOND == np.timedelta64(0, "ns")
        seconds = offsets // _SECOND
        start_stamp = pd.Timestamp(start)
        end_seconds = None
        if end is not None:
            end_time = _as_datetimes([pd.Timestamp(end)])[0]
            end_offset = end_time - start
            if end_offset % _SECOND != np.timedelta64(0, "ns"):
                raise ValueError(f"end {pd.Timestamp(end)} is not a whole number of seconds "
                                 "after the first row")
            end_seconds = int(end_offset // _SECOND)
    elif kind in "iuf":
        numbers = np.asarray(values, dtype=float)
        _check_finite(numbers, "time")
        seconds = np.floor(numbers)
        whole = seconds == numbers
        seconds = (seconds - seconds[0]).astype(np.int64)
        start_stamp = None
        end_seconds = None
        if end is not None:
            end_value = float(end)
            if end_value != np.floor(end_value):
                raise ValueError(f"end {end!r} is not a whole number of seconds")
            end_seconds = int(end_value - np.floor(numbers[0]))
    else:
        raise TypeError(f"the time column holds {np.asarray(values).dtype}, not datetimes or "
                        "seconds")
    broken = np.flatnonzero(~whole)
    if len(broken):
        raise ValueError(f"row {broken[0]}, column time: not a whole number of seconds; "
                         "durations are whole seconds")
    return np.asarray(seconds, dtype=np.int64), start_stamp, end_seconds, rest


def _durations(seconds, end_seconds):
    """The duration (s) of each row that has one: up to the next row's time,
    the last row's up to the end (without an end the last row only marks the
    end of the run)."""
    if end_seconds is None:
        return np.diff(seconds)
    return np.diff(np.append(seconds, end_seconds))


def _split_durations(dt):
    """Each duration as the data lines it becomes, with the row it comes from:
    one above 60 s that is not a multiple of 60 is a multiple of 60 and a rest
    under 60, so that the program neither rejects it nor drops its odd
    seconds."""
    d = np.asarray(dt, dtype=np.int64)
    split = (d > 60) & (d % 60 != 0)
    counts = 1 + split.astype(np.int64)
    rows = np.repeat(np.arange(len(d), dtype=np.int64), counts)
    first = np.cumsum(counts) - counts
    parts = np.empty(len(rows), dtype=np.int64)
    parts[first] = np.where(split, d - d % 60, d)
    parts[first[split] + 1] = d[split] % 60
    return rows, parts


# The codes a data line gets from its values alone, whatever the state: a
# row that would get one is refused. 17, 18 (the bed and the concentrations
# the run reaches) and 25 (a boundary layer that does not converge) depend on
# the state and stay error lines.
_STATE_CODES = {17, 18, 25}


def _refuse_error_lines(case, rows):
    for line, codes in enumerate(case._line_codes()):
        refused = [c for c in codes if c not in _STATE_CODES]
        if refused:
            reasons = "; ".join(f"{Case._code_text(c)} (code {c})" for c in refused)
            raise ValueError(f"row {rows[line]}: {reasons}")


def from_frame(first_line, frame, end=None):
    """A Case from its first lines (a FirstLine or a dict with the keys comment,
    mode, d, salin, temp, conc and bed) and a DataFrame of data lines, one row
    a period of constant conditions.

    Stress modes (10, 11, 12, 14): columns taucws (Pa), and as the mode reads
    them sscmes (kg/m3), obs2, rot. Hydrodynamic modes (9 and below): D UZ Z
    CDIR HT PER WDIR RHINP RLINP BETA SALIN TEMP AULVA, any case; iopt1, gd,
    RHOS and timedr may be left out (the run replaces them).

    Each row's duration is a column dt (s), or comes from times: a
    DatetimeIndex or a column time of datetimes (time-zone-aware ones are
    taken in UTC) or of seconds from the start. A row then holds from its time
    to the next row's, and the last row's until `end` (a time, or seconds for
    seconds); without `end` the last row only marks the end of the run and its
    values are not used. Durations are whole seconds; one above 60 s that is
    not a multiple of 60 becomes two data lines (a multiple of 60 and the rest),
    the same conditions over the same time. With datetimes the case keeps the
    time of its first row as case.start, and Result.table gains a datetime
    column.

    Raises ValueError, naming the row (its position, from 0) and the column,
    for a NaN or an infinite value, a time that is not a whole second, and a
    row that would be an error line whatever the state (a negative stress, a
    duration that is not positive, a hydrodynamic value out of its range), with
    the program's reason. Data lines are numbered as in a file from line 3.
    """
    if not hasattr(frame, "columns"):
        raise TypeError("frame takes a pandas DataFrame of data lines")
    first = first_line_from(first_line)
    names = dict(HYDRO_COLUMNS if first.mode <= 9 else STRESS_COLUMNS)
    seconds, start, end_seconds, frame = _times(frame, end)
    if seconds is not None:
        del names["dt"]
        dt = _durations(seconds, end_seconds)
        frame = frame.iloc[:len(dt)]
        backwards = np.flatnonzero(dt <= 0)
        if len(backwards):
            row = backwards[0]
            raise ValueError(f"row {row}: {Case._code_text(20)} (code 20): the row lasts "
                             f"{int(dt[row])} s; times must go forward")
        if np.any(dt > 2**31 - 1):
            raise ValueError(f"row {np.flatnonzero(dt > 2**31 - 1)[0]} lasts more than 32 bits "
                             "of seconds")
    c = _columns(frame, names)
    if seconds is None:
        dt = c["dt"]
    rows, dt = _split_durations(dt)
    c = {name: np.asarray(values)[rows] for name, values in c.items()}
    c["dt"] = dt.astype(np.int32)
    if first.mode <= 9:
        c["iopt1"] = c["iopt1"].astype(np.int32)
        reals = [c[name].astype(float) for name in HYDRO_COLUMNS if name not in ("dt", "iopt1")]
        case = Case._from_hydro_columns(first, c["dt"], c["iopt1"], reals)
    else:
        case = Case._from_stress_columns(first, c["dt"], c["taucws"], c["sscmes"], c["obs2"],
                                         c["rot"])
    _refuse_error_lines(case, rows)
    if start is not None:
        case.start = start
    return case


def _real(x):
    """A real as the input file takes it back exactly: 17 significant digits;
    an infinity as an exponent too large (the reader makes it infinite again)."""
    x = float(x)
    if np.isnan(x):
        raise ValueError("a NaN cannot be written to an input file")
    if np.isinf(x):
        return "1e999" if x > 0 else "-1e999"
    return "%.17g" % x


def to_text(case):
    """The text of an input file that the program reads back as this case:
    the comment line, the first data line, then one data line a line, reals
    with 17 significant digits, so that lumora on the file writes the bytes
    that lumora.run(case).write() does. The start time of a case from times is
    not written (the input format has no date): put it in the comment line
    when you want it kept."""
    first = case.first
    if "\n" in first.comment or "\r" in first.comment:
        raise ValueError("the comment line holds a line end")
    bed = first.bed
    values = [str(first.mode), _real(first.d), _real(first.salin), _real(first.temp)]
    values += [_real(c) for c in first.conc] + [str(first.nbed)]
    for column in range(3):
        values += [_real(row[column]) for row in bed]
    lines = [first.comment or " ", " ".join(values)]
    columns = case._line_columns()
    if case.hydrodynamic:
        names = list(HYDRO_COLUMNS)
    else:
        names = {10: 2, 11: 2, 12: 3, 14: 5}[case.mode]
        names = list(STRESS_COLUMNS)[:names]
    integers = ("dt", "iopt1")
    table = [[str(int(v)) for v in columns[n]] if n in integers else [_real(v) for v in columns[n]]
             for n in names]
    lines += [" ".join(row) for row in zip(*table)]
    return "".join(line + "\n" for line in lines)


def write(case, path):
    """Writes the input file of the case (see Case.to_text) to path."""
    import os

    with open(os.fspath(path), "w", encoding="utf-8", newline="\n") as f:
        f.write(to_text(case))


def _start(case):
    """The time of the first data line (a pandas Timestamp, UTC) of a case made
    from times, else None; settable. Result.table then has a datetime column."""
    return case.__dict__.get("_start")


def _set_start(case, value):
    import pandas as pd

    case.__dict__["_start"] = None if value is None else pd.Timestamp(_as_datetimes([value])[0])


def to_frame(case):
    """The data lines of a case as a DataFrame, columns named as from_frame takes them."""
    import pandas as pd

    return pd.DataFrame(case._line_columns())


def _warn_of_notes(case):
    """One UserWarning when the reader passed over or joined input lines."""
    notes = case.notes
    if notes:
        lines = sum(last - first + 1 for first, last, _ in notes) + case.notes_left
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


Case.to_text = to_text
Case.write = write
Case.start = property(_start, _set_start)
Case.from_file = staticmethod(from_file)
Case.from_text = staticmethod(from_text)
Case.from_frame = staticmethod(from_frame)
Case.to_frame = to_frame
