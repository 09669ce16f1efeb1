"""lumora.run: the tables and the log of a run in memory, its files byte for
byte the program's, a case built from a DataFrame, many runs on threads."""

import concurrent.futures
import os
import shutil
import subprocess

import numpy as np
import pandas as pd
import pytest

import lumora
from conftest import EXAMPLES, copy_case, first_line, run_program

# e2e cases whose input runs: (case folder, number of .tab lines it has at least).
E2E_RUNS = ["error_lines", "flume_correction", "mode14_codes", "mode7_rejected_lines",
            "param_consolidation", "mode12_freeform_syntax", "mode7_current_waves_both",
            "notes_of_the_reader", "notes_past_one_hundred", "mode7_line_over_two_lines"]


def _split(args):
    infile = args[0]
    base = args[1] if len(args) > 1 else infile.split(".")[0]
    params = args[2] if len(args) > 2 else None
    return infile, base, params


@pytest.mark.parametrize("name", E2E_RUNS + ["tidal.in", "tidal_waves.in"])
def test_write_gives_the_programs_files(name, folder):
    if name.endswith(".in"):
        shutil.copy(EXAMPLES / name, folder / name)
        args = [name]
    else:
        args = copy_case(name, folder)
    infile, base, params = _split(args)
    expected = run_program(folder, args)
    assert expected, "the program wrote no file"

    result = lumora.run(folder / infile, None if params is None else folder / params)
    written = folder / "python"
    written.mkdir()
    result.write(written / base)
    got = {p.name: p.read_bytes() for p in written.iterdir()}
    assert got.keys() == expected.keys()
    for file_name, content in expected.items():
        assert got[file_name] == content, file_name

    # The tables are the program's lines; the log its .txt file.
    assert result.log == expected[base + ".txt"].decode()
    dat = expected[base + ".dat"].decode().splitlines()
    assert list(result.table.columns) == dat[1].split("\t")
    assert len(result.table.columns) == 92
    tab = [line.split("\t") for line in expected[base + ".tab"].decode().splitlines()]
    assert len(result.table) == len(tab)
    if tab:
        np.testing.assert_allclose(result.table.to_numpy(float), np.array(tab, dtype=float),
                                   rtol=1e-8, atol=0)
    if result.case.hydrodynamic:
        for table, ext in ((result.da1, ".da1"), (result.da2, ".da2")):
            lines = expected[base + ext].decode().splitlines()
            assert list(table.columns) == lines[0].split("\t")
            assert len(table) == len(lines) - 1 == max(len(result.table) - 1, 0)
    else:
        assert result.da1 is None and result.da2 is None


def test_error_lines_keep_their_code(folder):
    args = copy_case("error_lines", folder)
    table = lumora.run(folder / args[0]).table
    errors = table[table["Error"] != 0]
    assert len(errors) > 0
    assert (errors["time"] == 0).all()
    assert table["time"].dtype == np.int32 and table["tconc"].dtype == np.float64


def test_parameters_from_a_dict_change_the_run():
    base = lumora.run(EXAMPLES / "tidal.in")
    more = lumora.run(EXAMPLES / "tidal.in", {"E0": 4e-5, "DOCOMPACT": 1})
    same = lumora.run(str(EXAMPLES / "tidal.in"), {"E0": lumora.parameters().loc["E0", "default"]})
    assert not base.table.equals(more.table)
    assert base.table.equals(same.table)
    assert base.log == "" and more.log == ""


def test_the_parameter_table_is_that_of_lumora_fit():
    table = lumora.parameters()
    assert len(table) == 29
    assert table.index[0] == "CSULVA" and table.index[-1] == "DOCOMPACT"
    defaults = lumora.Parameters()
    for key, row in table.iterrows():
        assert row["default"] == defaults.get(key)
    assert list(table.index[table["fit"] == "fixed only"]) == ["WSCLAY", "DOCOMPACT"]

    listed = subprocess.run([os.environ["LUMORA_FIT_BINARY"], "--list-parameters"],
                            capture_output=True, text=True, check=True).stdout.splitlines()
    header, *lines = [line.split("\t") for line in listed]
    assert header == ["key", *table.columns]
    assert [line[0] for line in lines] == list(table.index)
    for line, (_, row) in zip(lines, table.iterrows()):
        assert float(line[1]) == pytest.approx(row["default"], rel=1e-6)
        assert line[2:] == [row["unit"], row["fit"], row["domain"], row["meaning"]]


# Valid lines: a frame refuses the rows that would be error lines.
STRESS_LINES = "120 0.3\n45 0.5\n60 0.6\n600 0.05\n"
HYDRO_LINES = ("300 7 2. 0.5 1. 0. 0.4 5. 30. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n"
               "120 7 2. 0.2 1. 0. 0.4 5. 30. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n"
               "180 7 2.5 0.8 1. 45. 0. 0. 0. 0. 0. 0. 0. 0. 31. 12. 0. 0.1\n")


def _frame_of(lines, names):
    return pd.DataFrame([[float(v) for v in line.split()] for line in lines.splitlines()],
                        columns=names)


@pytest.mark.parametrize("mode, lines, names", [
    (10, STRESS_LINES, ["dt", "taucws"]),
    (12, "120 0.3 0.01\n30 0.5 0.02\n60 0.6 0.03\n", ["DT", "TauCWS", "SSCmes"]),
    (14, "60 0.5 0.08 0.01 1.0\n120 0.4 0.07 0.01 1.0\n", ["dt", "taucws", "sscmes", "obs2", "rot"]),
    (7, HYDRO_LINES, "DT iopt1 D UZ Z CDIR HT PER WDIR gd RHINP RLINP BETA RHOS SALIN TEMP timedr "
                     "AULVA".split()),
])
def test_a_case_from_a_frame_runs_as_its_text(mode, lines, names, folder):
    text, first = first_line(mode)
    from_text = lumora.Case.from_text(text + lines)
    frame = _frame_of(lines, names)
    for first_line_given in (first, from_text.first):
        case = lumora.Case.from_frame(first_line_given, frame)
        assert len(case) == len(frame)
        a, b = lumora.run(case), lumora.run(from_text)
        assert a.table.equals(b.table)
        assert a.log == b.log
        if mode <= 9:
            assert a.da1.equals(b.da1) and a.da2.equals(b.da2)
    # The files too.
    lumora.run(case).write(folder / "frame")
    lumora.run(from_text).write(folder / "text")
    for ext in (".tab", ".dat", ".txt"):
        assert (folder / ("frame" + ext)).read_bytes() == (folder / ("text" + ext)).read_bytes()
    assert lumora.Case.to_frame(case).shape[0] == len(frame)


def test_hydrodynamic_frames_may_leave_out_the_fixed_values():
    text, first = first_line(7)
    full = _frame_of(HYDRO_LINES, "dt iopt1 d uz z cdir ht per wdir gd rhinp rlinp beta rhos salin "
                                  "temp timedr aulva".split())
    short = full.drop(columns=["iopt1", "gd", "rhos", "timedr"])
    assert lumora.run(lumora.Case.from_frame(first, short)).table.equals(
        lumora.run(lumora.Case.from_text(text + HYDRO_LINES)).table)


def _sweep_run(e0):
    return lumora.run(EXAMPLES / ("tidal_waves.in" if e0 > 3e-5 else "tidal.in"), {"E0": e0})


def test_many_runs_on_threads_equal_runs_one_after_another():
    values = [1e-5 * (1 + i) for i in range(8)]
    serial = [_sweep_run(v) for v in values]
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        threaded = list(pool.map(_sweep_run, values))
    for a, b in zip(serial, threaded):
        assert a.table.equals(b.table)
        assert (a.da1 is None and b.da1 is None) or a.da1.equals(b.da1)
    assert not serial[0].table.equals(serial[1].table)


def test_the_dataset_leaves_out_error_lines_and_reads_back(folder):
    args = copy_case("mode7_rejected_lines", folder)
    result = lumora.run(folder / args[0])
    ds = result.to_xarray()
    simulated = result.table[result.table["Error"] == 0]
    assert ds.sizes == {"time": len(simulated), "settling_class": 21, "bed_row": 20}
    assert np.all(np.diff(ds["time"].values) >= 0)
    np.testing.assert_array_equal(ds["tconc"].values, simulated["tconc"].values)
    np.testing.assert_array_equal(ds["conc"].values[:, 2], simulated["c3"].values)
    np.testing.assert_array_equal(ds["bed_dry_density"].values[:, 19], simulated["r20"].values)
    # The boundary layer of each sub-step: the .da1 line after the .tab line
    # before it, none for the initial line.
    kept = np.flatnonzero(result.table["Error"].to_numpy() == 0)
    expected_ub = [np.nan if i == 0 else result.da1["UB"].values[i - 1] for i in kept]
    np.testing.assert_array_equal(ds["UB"].values, expected_ub)
    np.testing.assert_array_equal(ds["VISC"].values[kept >= 1],
                                  result.da2["VISC"].values[kept[kept >= 1] - 1])
    assert np.isnan(lumora.run(EXAMPLES / "tidal_waves.in").to_xarray()["UB"].values[0])
    assert ds["tconc"].attrs == {
        "units": "kg m-3", "long_name": "total suspended concentration",
        "standard_name": "mass_concentration_of_suspended_matter_in_sea_water"}
    assert not np.isnan(ds["D"].values[1:]).any()  # the forcing of every sub-step, past rejected lines
    assert ds["edrate"].attrs["units"] == "kg m-2 s-1"
    assert ds.attrs["title"] == result.title and ds.attrs["Conventions"] == "CF-1.8"

    import netCDF4
    path = folder / "run.nc"
    ds.to_netcdf(path)
    with netCDF4.Dataset(path) as nc:
        assert nc.variables["conc"].dimensions == ("time", "settling_class")
        assert nc.variables["time"].units == "s"
        assert nc.variables["bed_depth"].units == "m"
        np.testing.assert_array_equal(nc.variables["z"][:], ds["z"].values)


def test_the_dataset_as_cf_and_its_users_read_it(folder):
    waves = lumora.run(EXAMPLES / "tidal_waves.in")
    ds = waves.to_xarray()
    assert ds["time"].attrs["standard_name"] == "time" and ds["time"].attrs["axis"] == "T"
    assert ds["bed_depth"].attrs["standard_name"] == "depth_below_sea_floor"
    assert ds["U100"].attrs["standard_name"] == "sea_water_speed"
    assert "lumora.run of" in ds.attrs["history"] and str(EXAMPLES) in ds.attrs["history"]
    # As a CF checker reads them: each standard name of the CF table in that
    # name's canonical units, every variable with units and a long name.
    canonical = {"time": "s", "mass_concentration_of_suspended_matter_in_sea_water": "kg m-3",
                 "depth_below_sea_floor": "m", "sea_water_speed": "m s-1",
                 "sea_floor_depth_below_sea_surface": "m"}
    for name, variable in ds.variables.items():
        assert "units" in variable.attrs and "long_name" in variable.attrs, name
        if "standard_name" in variable.attrs:
            assert canonical[variable.attrs["standard_name"]] == variable.attrs["units"], name
    # The forcing of each sub-step: 900-s lines of 15 sub-steps; none for the initial line.
    lines = waves.case.to_frame()
    for name, column in [("D", "d"), ("UZ", "uz"), ("HT", "ht"), ("WDIR", "wdir")]:
        expected = np.concatenate([[np.nan], np.repeat(lines[column].to_numpy(float), 15)])
        np.testing.assert_array_equal(ds[name].values, expected, err_msg=name)
    assert ds["UZ"].attrs["units"] == "m s-1"

    text, _ = first_line(12)
    measured = lumora.run(lumora.Case.from_text(text + "60 0.3 0.01\n60 0.3 -1\n60 0.3 0.02\n"))
    sscmes = measured.to_xarray()["SSCmeasured"]
    assert np.isnan(sscmes.values[2]) and sscmes.values[3] == 0.02  # a negative one is missing
    path = folder / "run.nc"
    measured.to_xarray().to_netcdf(path)
    import netCDF4
    with netCDF4.Dataset(path) as nc:
        assert "_FillValue" not in nc.variables["time"].ncattrs()
        assert nc.variables["SSCmeasured"]._FillValue == -999.0
        assert np.ma.is_masked(nc.variables["SSCmeasured"][2])


def test_the_rejected_lines_in_a_table_of_their_own():
    text, _ = first_line(10)
    result = lumora.run(lumora.Case.from_text(text + "120 0.3\n90 -0.5\n-5 0.5\n60 0.6\n"))
    errors = result.errors
    assert list(errors.index) == [3, 4]  # their rows in table, which keeps them (time 0)
    assert (result.table["time"].iloc[[3, 4]] == 0).all()
    assert list(errors["input_line"]) == [4, 5] and list(errors["time"]) == [120.0, 120.0]
    assert errors["codes"].iloc[0] == (20, 21)
    assert errors["texts"].iloc[0] == ("Incorrect input argument DT",
                                        "Incorrect input argument TAUCWS")
    simulated = result.table[result.table["Error"] == 0].set_index("time")
    assert list(simulated.index) == [0, 60, 120, 180]
    assert lumora.run(EXAMPLES / "tidal.in").errors.empty


@pytest.mark.parametrize("name", ["param_consolidation", "mode7_rejected_lines"])
def test_a_result_pickles_whole(name, folder):
    import pickle

    args = copy_case(name, folder)
    infile, base, params = _split(args)
    expected = run_program(folder, args)
    result = lumora.run(folder / infile, None if params is None else folder / params)
    copy = pickle.loads(pickle.dumps(result))
    assert copy.table.equals(result.table) and copy.log == result.log
    assert (copy.da1 is None) == (result.da1 is None)
    assert copy.case.first.bed == result.case.first.bed and len(copy.case) == len(result.case)
    written = folder / "copy"
    written.mkdir()
    copy.write(written / base)
    assert {p.name: p.read_bytes() for p in written.iterdir()} == expected
    # The case and the parameters run again to the same lines.
    assert lumora.run(copy.case, copy._parameters).table.equals(result.table)
    with pytest.raises(ValueError, match="not the state"):
        lumora.Case.__new__(lumora.Case).__setstate__((1, 2))
