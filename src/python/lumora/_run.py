"""A run in memory and its results: pandas tables, an xarray Dataset, the files."""

import datetime
import os
import threading

import numpy as np

from . import _lumora
from ._case import Case


def _columns(table):
    """The columns of a table as the library's column tables give them: group is
    the Dataset dimension of a numbered group ("settling_class", "bed_row"),
    "" for a single column; computed is False for a column that reads 0."""
    keys = ("name", "unit", "meaning", "integer", "number", "udunits", "standard_name", "group",
            "computed")
    return [dict(zip(keys, column)) for column in table]


TABLE_COLUMNS = _columns(_lumora._table_columns())
DA1_COLUMNS = _columns(_lumora._da1_columns())
DA2_COLUMNS = _columns(_lumora._da2_columns())


def parameters():
    """The 29 keys of a parameter file (INDATA.CST order) with their default,
    unit, whether lumora-fit can fit them ("yes", or "fixed only" for the two
    integers), domain (the values the model accepts, e.g. "greater than 0") and
    meaning, as a pandas DataFrame indexed by key: the table of
    lumora-fit --list-parameters."""
    import pandas as pd

    rows = [(key, default, unit, "fixed only" if integer else "yes", domain, meaning)
            for key, default, unit, meaning, integer, domain in _lumora._parameter_table()]
    frame = pd.DataFrame(rows, columns=["key", "default", "unit", "fit", "domain", "meaning"])
    return frame.set_index("key")


def _is_path(value):
    return isinstance(value, (str, bytes, os.PathLike))


def _case_of(input):
    if isinstance(input, Case):
        return input, ""
    if _is_path(input):
        path = os.fsdecode(os.fspath(input))
        return Case.from_file(path), path
    raise TypeError("input takes the path of an input file or a lumora.Case")


def _parameters_of(params):
    if params is None:
        return _lumora.Parameters(), ""
    if isinstance(params, _lumora.Parameters):
        return _lumora.Parameters(params), ""
    if _is_path(params):
        path = os.fsdecode(os.fspath(params))
        return _lumora.Parameters.from_file(path), path
    if hasattr(params, "items"):
        parameters = _lumora.Parameters()
        for key, value in params.items():
            parameters.set(str(key), float(value))
        return parameters, ""
    raise TypeError("params takes the path of a parameter file, a dict of keys, or Parameters")


def _every(every):
    """(lines, seconds) of every=: None, a count of lines, or a timedelta."""
    if every is None:
        return 1, 0
    if isinstance(every, datetime.timedelta):
        seconds = every.total_seconds()
        if seconds <= 0 or seconds != int(seconds):
            raise ValueError(f"every takes a period of whole seconds above 0, not {every}")
        return 1, int(seconds)
    if isinstance(every, (int, np.integer)) and not isinstance(every, bool):
        if every < 1:
            raise ValueError(f"every takes a count of lines above 0, not {every}")
        return int(every), 0
    raise TypeError("every takes a count of lines or a datetime.timedelta")


def run(input, params=None, every=None):
    """Runs a case in memory: input is the path of an input file or a Case,
    params the path of a parameter file or a dict of its keys (lumora.parameters())
    to values. Runs it and returns its lumora.Result (the tables of its lines,
    its rejected lines, its .txt text; to_xarray() and write() from there). Raises
    lumora.Error with the program's message (a FileNotFoundError too for a file
    that does not exist).

    Every line is kept in memory: about 0.72 kB a line in the stress modes and
    1.07 kB in the hydrodynamic modes (the .da1 and .da2 lines too): 2 million
    sub-steps of a stress mode take 1.4 GB.
    For long runs, every=N keeps one line in N (the first, then every Nth
    simulated line), and every=datetime.timedelta(hours=1) one line an hour
    (the first line at or after each whole hour of the run). Error lines are
    always kept.

    On the interpreter's main thread, Ctrl-C (SIGINT) stops the run within a
    few milliseconds with KeyboardInterrupt; runs on other threads are not
    stopped by it."""
    case, input_path = _case_of(input)
    parameters, params_path = _parameters_of(params)
    every_lines, every_seconds = _every(every)
    on_main = threading.current_thread() is threading.main_thread()
    tab, da1, da2, code_lines = _lumora._run(case, parameters, every_lines, every_seconds, on_main)
    return Result(case, parameters, tab, da1, da2, code_lines, input_path, params_path)


def _frame(blocks, columns):
    """A DataFrame of a table's blocks (its real columns, then its integer
    columns as int32, each a row of its block), without a copy. The two
    blocks become the frame's own, in pandas' block layout (0.02 ms for 2,000
    lines); a pandas without that layout gets the public way (0.8 ms)."""
    import pandas as pd

    try:
        return _frame_of_blocks(pd, blocks, columns)
    except (ImportError, AttributeError, TypeError):
        return _frame_by_columns(pd, blocks, columns)


# Per table (by the id of its column list, one of the three above): its
# column index and where its real and its integer columns go, made once.
_LAYOUTS = {}


def _layout(pd, columns):
    if id(columns) not in _LAYOUTS:
        where = [np.array([i for i, c in enumerate(columns) if c["integer"] == kind],
                          dtype=np.intp) for kind in (False, True)]
        _LAYOUTS[id(columns)] = (pd.Index([c["name"] for c in columns]), where)
    return _LAYOUTS[id(columns)]


_TABLES = {"table": TABLE_COLUMNS, "da1": DA1_COLUMNS, "da2": DA2_COLUMNS}


def _frame_of_blocks(pd, blocks, columns):
    from pandas.core.internals import BlockManager
    from pandas.core.internals.api import make_block

    reals, integers = blocks
    names, (real_places, integer_places) = _layout(pd, columns)
    axes = [names, pd.RangeIndex(reals.shape[1])]
    manager = BlockManager([make_block(reals, placement=real_places),
                            make_block(integers, placement=integer_places)], axes)
    if hasattr(pd.DataFrame, "_from_mgr"):
        return pd.DataFrame._from_mgr(manager, axes=manager.axes)
    return pd.DataFrame(manager, copy=False)


def _frame_by_columns(pd, blocks, columns):
    reals, integers = blocks
    frame = pd.DataFrame(reals.T, columns=[c["name"] for c in columns if not c["integer"]],
                         copy=False)
    whole = iter(integers)
    for position, column in enumerate(columns):
        if column["integer"]:
            frame.insert(position, column["name"], next(whole))
    return frame


def _rows(blocks, columns):
    """A table's values line by line, as doubles in column order."""
    reals, integers = blocks
    rows = np.empty((reals.shape[1], len(columns)))
    is_integer = np.array([c["integer"] for c in columns], dtype=bool)
    rows[:, ~is_integer] = reals.T
    rows[:, is_integer] = integers.T
    return rows


class Result:
    """The lines of a run: table (the .tab/.dat lines), da1 and da2 (the
    hydrodynamic modes' boundary layer, None otherwise), log (the .txt text),
    errors (the rejected data lines). A Result pickles (to come back from the
    workers of a cluster, say).

    Error lines stay in table, with time 0 as in the files; the simulated
    lines indexed by time are table[table["Error"] == 0].set_index("time").
    """

    def __init__(self, case, parameters, tab, da1, da2, code_lines, input_path="", params_path=""):
        # tab, da1, da2: the blocks of each table (see _frame), framed when
        # first asked for: a run on a thread then holds the GIL only briefly.
        self.case = case
        self._parameters = parameters
        self._blocks = {"table": tab, "da1": da1, "da2": da2}
        self._frames = {}
        self._input_path, self._params_path = input_path, params_path
        self._parameter_log = parameters.log
        self.log = parameters.log + "".join(line + "\n" for line in code_lines)

    def _framed(self, name):
        if name not in self._frames:
            blocks = self._blocks[name]
            frame = None if blocks is None else _frame(blocks, _TABLES[name])
            if name == "table" and self.case.start is not None:
                # The time of each line from the start of the case; none for error lines.
                import pandas as pd

                stamps = self.case.start + pd.to_timedelta(frame["time"].to_numpy(np.int64), unit="s")
                frame["datetime"] = stamps.where(frame["Error"].to_numpy() == 0)
            self._frames[name] = frame
        return self._frames[name]

    def __getstate__(self):
        # The blocks travel; the frames are made again where they are used.
        state = dict(self.__dict__)
        state["_frames"] = {}
        return state

    def _values(self, name):
        blocks = self._blocks[name]
        return None if blocks is None else _rows(blocks, _TABLES[name])

    table = property(lambda self: self._framed("table"),
                     doc="the .tab/.dat lines as a DataFrame, one row a line")
    da1 = property(lambda self: self._framed("da1"),
                   doc="the .da1 lines (hydrodynamic modes), else None")
    da2 = property(lambda self: self._framed("da2"),
                   doc="the .da2 lines (hydrodynamic modes), else None")
    _tab = property(lambda self: self._values("table"))
    _da1 = property(lambda self: self._values("da1"))
    _da2 = property(lambda self: self._values("da2"))

    def __repr__(self):
        time = self.table["time"].to_numpy()
        rejected = len(self.errors)
        return (f"<lumora.Result MODE {self.case.mode}, {len(time)} lines "
                f"({rejected} rejected), to {time.max():g} s: {self.title.rstrip()[:40]!r}>")

    @property
    def errors(self):
        """The rejected data lines as a DataFrame, one row each, indexed by
        their row in table: input_line (of the input file), time (s, that the
        run had reached), codes (a tuple of the line's codes) and texts (of
        the codes)."""
        if getattr(self, "_errors", None) is None:
            self._errors = _errors(self)
        return self._errors

    @property
    def title(self):
        """The comment line of the case."""
        return self.case.first.comment

    def write(self, base):
        """Writes base.tab, base.dat and base.txt (and base.da1, base.da2 in the
        hydrodynamic modes): the files the program writes for this run."""
        base = os.fsdecode(os.fspath(base))
        if not os.path.basename(base):
            raise ValueError(f"base {base!r} names no file: the files are base.tab, base.dat, ...")
        _lumora._write(self.case, self._parameters, self._parameter_log,
                       base, self._input_path, self._params_path)

    def to_xarray(self):
        """The simulated lines (error lines left out) as an xarray Dataset over
        time (s), with the 21 settling classes and the 20 bed rows as
        dimensions and CF attributes (units, long_name). For a case with a
        start time (Case.from_frame with datetimes) time is a CF time axis,
        "seconds since START" (UTC), which xarray.decode_cf turns into dates."""
        return _to_xarray(self)


def _code_text(code):
    text = _lumora._code_text(code)
    return " ".join(part.strip() for part in (text[:75], text[75:]) if part.strip())


def _errors(result):
    """Result.errors: the table's rejected rows (a code in its Error column)
    with the .txt code lines of the same lines, which come in the same order."""
    import pandas as pd

    codes = result.table["Error"].to_numpy()
    rows = np.flatnonzero(codes != 0)
    lines = []
    for text in result.log.splitlines():
        if text.startswith("Input line "):
            where, listed = text[len("Input line "):].split(":", 1)
            lines.append((int(where), tuple(int(c) for c in listed.split()[2:])))
    time = result.table["time"].to_numpy()
    reached = [float(time[:row][codes[:row] == 0].max()) if row else 0.0 for row in rows]
    frame = pd.DataFrame({
        "input_line": pd.Series([line for line, _ in lines], dtype=np.int64),
        "time": pd.Series(reached, dtype=np.float64),
        "codes": pd.Series([found for _, found in lines], dtype=object),
        "texts": pd.Series([tuple(_code_text(c) for c in found) for _, found in lines],
                           dtype=object),
    })
    frame.index = pd.Index(rows, name="table_row")
    return frame


def _attrs(column):
    attrs = {"units": column["udunits"], "long_name": column["meaning"]}
    if column["standard_name"]:
        attrs["standard_name"] = column["standard_name"]
    return attrs


# CF standard names of the Dataset's forcing variables, where CF has one.
_STANDARD_NAMES = {"D": "sea_floor_depth_below_sea_surface"}

# The Dataset's variable of each numbered group of the table, by its prefix.
_GROUP_NAMES = {"c": "conc", "z": "bed_depth", "Te": "bed_critical_stress", "r": "bed_dry_density"}

# The forcing of the hydrodynamic data lines shown per sub-step: name, unit, meaning.
_FORCING = [
    ("d", "D", "m", "water depth"),
    ("uz", "UZ", "m s-1", "current speed at the height of its measurement"),
    ("cdir", "CDIR", "degree", "current direction, clockwise from north"),
    ("ht", "HT", "m", "wave height"),
    ("per", "PER", "s", "wave period"),
    ("wdir", "WDIR", "degree", "wave direction, clockwise from north"),
]


def _data_line_of_rows(result):
    """The index of the data line each table row comes from (-1 for the
    initial row), from the lines' lengths as the run cuts them into
    sub-steps (an error line is one row; a line of up to 60 s, or any line in
    MODE 11, one; a longer one a row a minute). None if they do not add up."""
    codes = result.table["Error"].to_numpy()
    dt = np.asarray(result.case._line_columns()["dt"], dtype=np.int64)
    mode = result.case.mode
    line_of = np.full(len(codes), -1, dtype=np.int64)
    row = 1
    for line, seconds in enumerate(dt):
        if row >= len(codes):
            return None
        rejected = codes[row] != 0
        count = 1 if rejected or seconds <= 60 or mode == 11 else seconds // 60
        line_of[row:row + count] = line
        row += count
    return line_of if row == len(codes) else None


def _to_xarray(result):
    import xarray as xr

    tab = result._tab
    names = [c["name"] for c in TABLE_COLUMNS]
    index = {name: i for i, name in enumerate(names)}
    kept = np.flatnonzero(tab[:, index["Error"]] == 0)
    rows = tab[kept]

    time_attrs = {"units": "s", "long_name": "time from the start of the run",
                  "standard_name": "time", "axis": "T"}
    start = result.case.start
    if start is not None:
        # A CF time axis: readers of the file see dates.
        time_attrs = {"units": f"seconds since {start:%Y-%m-%d %H:%M:%S}", "calendar": "standard",
                      "standard_name": "time", "long_name": "time", "axis": "T"}
    sizes = {c["group"]: c["number"] for c in TABLE_COLUMNS if c["group"]}
    coords = {
        "time": ("time", rows[:, index["time"]], time_attrs),
        "settling_class": ("settling_class",
                           np.arange(1, sizes["settling_class"] + 1, dtype=np.int32),
                           {"long_name": "settling-velocity class", "units": "1"}),
        "bed_row": ("bed_row", np.arange(1, sizes["bed_row"] + 1, dtype=np.int32),
                    {"long_name": "row of the bed profile, 1 at the surface", "units": "1"}),
    }
    data = {}
    # The real values of the line, one variable each; the numbered groups one
    # variable over their dimension.
    for i, column in enumerate(TABLE_COLUMNS):
        if not column["group"] and not column["integer"]:
            data[column["name"]] = ("time", rows[:, i], _attrs(column))
    for i, column in enumerate(TABLE_COLUMNS):
        if column["group"] and column["number"] == 1:
            name = _GROUP_NAMES[column["name"][:-1]]
            count = sizes[column["group"]]
            data[name] = (("time", column["group"]), rows[:, i:i + count], _attrs(column))

    columns = result.case._line_columns()
    line_of = _data_line_of_rows(result)
    if line_of is not None:
        lines = line_of[kept]
        has_line = lines >= 0
        if result._da1 is not None:
            for key, name, unit, meaning in _FORCING:
                value = np.full(len(kept), np.nan)
                value[has_line] = np.asarray(columns[key], dtype=float)[lines[has_line]]
                data[name] = ("time", value, {"units": unit, "long_name": meaning + " of the data line"})
        elif result.case.mode == 12:
            # A negative measurement in the input is a missing one, shown 0 by the files.
            measured = np.asarray(columns["sscmes"], dtype=float)
            missing = np.zeros(len(kept), dtype=bool)
            missing[has_line] = measured[lines[has_line]] < 0
            values = data["SSCmeasured"][1].copy()
            values[missing] = np.nan
            data["SSCmeasured"] = ("time", values, data["SSCmeasured"][2])

    if result._da1 is not None:
        # The .da1/.da2 lines begin at the first sub-step: the initial line has none.
        # Their time and code are the table's: only their real columns join.
        for values, columns in ((result._da1, DA1_COLUMNS), (result._da2, DA2_COLUMNS)):
            line = np.full((len(kept), len(columns)), np.nan)
            has_line = kept >= 1
            line[has_line] = values[kept[has_line] - 1]
            for i, column in enumerate(columns):
                if not column["integer"]:
                    data[column["name"]] = ("time", line[:, i], _attrs(column))

    for name, standard_name in _STANDARD_NAMES.items():
        if name in data:
            data[name][2]["standard_name"] = standard_name

    first = result.case.first
    made = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    run_of = result._input_path or "a lumora.Case"
    attrs = {
        "title": first.comment,
        "Conventions": "CF-1.8",
        "source": f"lumora {_lumora.__version__}",
        "history": f"{made} lumora {_lumora.__version__}: lumora.run of {run_of}",
        "mode": int(first.mode),
    }
    dataset = xr.Dataset(data, coords=coords, attrs=attrs)
    dataset["time"].encoding["_FillValue"] = None  # a coordinate has no missing values
    if "SSCmeasured" in dataset and result.case.mode == 12:
        dataset["SSCmeasured"].encoding["_FillValue"] = -999.0
    return dataset
