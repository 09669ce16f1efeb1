"""A run in memory and its results: pandas tables, an xarray Dataset, the files."""

import os

import numpy as np

from . import _lumora
from ._case import Case
from ._units import udunits


def _columns(table):
    return [
        {"name": n, "unit": u, "meaning": m, "integer": i, "number": k}
        for n, u, m, i, k in table
    ]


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


def run(input, params=None):
    """Runs a case in memory: input is the path of an input file or a Case,
    params the path of a parameter file or a dict of its keys (lumora.parameters())
    to values. Raises lumora.Error with the program's message."""
    case, input_path = _case_of(input)
    parameters, params_path = _parameters_of(params)
    tab, da1, da2, code_lines = _lumora._run(case, parameters)
    return Result(case, parameters, tab, da1, da2, code_lines, input_path, params_path)


def _frame(values, columns):
    """A DataFrame of the table values (one row a line), the integer columns
    as int32. Built column by column: five times faster than converting
    columns of a frame made whole."""
    import pandas as pd

    data = {c["name"]: values[:, i].astype(np.int32 if c["integer"] else np.float64)
            for i, c in enumerate(columns)}
    return pd.DataFrame(data, copy=False)  # the columns are copies already


class Result:
    """The lines of a run: table (the .tab/.dat lines), da1 and da2 (the
    hydrodynamic modes' boundary layer, None otherwise), log (the .txt text).
    A Result pickles (to come back from the workers of a cluster, say)."""

    def __init__(self, case, parameters, tab, da1, da2, code_lines, input_path="", params_path=""):
        self.case = case
        self._parameters = parameters
        self._tab, self._da1, self._da2 = tab, da1, da2
        self._input_path, self._params_path = input_path, params_path
        self._parameter_log = parameters.log
        self.log = parameters.log + "".join(line + "\n" for line in code_lines)
        self.table = _frame(tab, TABLE_COLUMNS)
        if case.start is not None:
            # The time of each line from the start of the case; none for error lines.
            import pandas as pd

            stamps = case.start + pd.to_timedelta(self.table["time"].to_numpy(np.int64), unit="s")
            self.table["datetime"] = stamps.where(self.table["Error"].to_numpy() == 0)
        self.da1 = None if da1 is None else _frame(da1, DA1_COLUMNS)
        self.da2 = None if da2 is None else _frame(da2, DA2_COLUMNS)

    @property
    def title(self):
        """The comment line of the case."""
        return self.case.first.comment

    def write(self, base):
        """Writes base.tab, base.dat and base.txt (and base.da1, base.da2 in the
        hydrodynamic modes): the files the program writes for this run."""
        _lumora._write(self.case, self._parameters, self._parameter_log,
                       os.fsdecode(os.fspath(base)), self._input_path, self._params_path)

    def to_xarray(self):
        """The simulated lines (error lines left out) as an xarray Dataset over
        time (s), with the 21 settling classes and the 20 bed rows as
        dimensions and CF attributes (units, long_name). For a case with a
        start time (Case.from_frame with datetimes) time is a CF time axis,
        "seconds since START" (UTC), which xarray.decode_cf turns into dates."""
        return _to_xarray(self)


def _attrs(column):
    return {"units": udunits(column["unit"]), "long_name": column["meaning"]}


def _to_xarray(result):
    import xarray as xr

    tab = result._tab
    names = [c["name"] for c in TABLE_COLUMNS]
    index = {name: i for i, name in enumerate(names)}
    kept = np.flatnonzero(tab[:, index["Error"]] == 0)
    rows = tab[kept]

    time_attrs = {"units": "s", "long_name": "time from the start of the run"}
    start = result.case.start
    if start is not None:
        # A CF time axis: readers of the file see dates.
        time_attrs = {"units": f"seconds since {start:%Y-%m-%d %H:%M:%S}", "calendar": "standard",
                      "standard_name": "time", "long_name": "time"}
    coords = {
        "time": ("time", rows[:, index["time"]], time_attrs),
        "settling_class": ("settling_class", np.arange(1, 22, dtype=np.int32),
                           {"long_name": "settling-velocity class", "units": "1"}),
        "bed_row": ("bed_row", np.arange(1, 21, dtype=np.int32),
                    {"long_name": "row of the bed profile, 1 at the surface", "units": "1"}),
    }
    data = {}
    for name in ("Tau0eff", "TauCWS", "z", "dz", "edrate", "tconc", "SSCmeasured"):
        data[name] = ("time", rows[:, index[name]], _attrs(TABLE_COLUMNS[index[name]]))
    groups = [("conc", "c", "settling_class", 21), ("bed_depth", "z", "bed_row", 20),
              ("bed_critical_stress", "Te", "bed_row", 20), ("bed_dry_density", "r", "bed_row", 20)]
    for name, prefix, dim, count in groups:
        first = index[prefix + "1"]
        data[name] = (("time", dim), rows[:, first:first + count],
                      _attrs(TABLE_COLUMNS[first]))

    if result._da1 is not None:
        # The .da1/.da2 lines begin at the first sub-step: the initial line has none.
        for values, columns, skip in ((result._da1, DA1_COLUMNS, 2), (result._da2, DA2_COLUMNS, 1)):
            line = np.full((len(kept), len(columns)), np.nan)
            has_line = kept >= 1
            line[has_line] = values[kept[has_line] - 1]
            for i, column in enumerate(columns[skip:], start=skip):
                data[column["name"]] = ("time", line[:, i], _attrs(column))

    first = result.case.first
    attrs = {
        "title": first.comment,
        "Conventions": "CF-1.8",
        "source": f"lumora {_lumora.__version__}",
        "mode": int(first.mode),
    }
    return xr.Dataset(data, coords=coords, attrs=attrs)
