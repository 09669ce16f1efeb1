"""lumora.Case: what the reader says of the input lines it passed over or
joined, and cases made from tables."""

import pickle
import warnings

import numpy as np
import pandas as pd
import pytest

import lumora
from conftest import first_line, run_program


def test_notes_of_the_reader_travel_with_the_case():
    text = first_line(10)[0] + "60 0.1\n600 nan\ncomment\n60\n0.2\n"
    with pytest.warns(UserWarning, match=r"^3 input lines were passed over or joined "
                                         r"\(first: line 4\)"):
        case = lumora.Case.from_text(text)
    notes = [(4, 4, "Input line 4 was passed over: a data line could not be read from it."),
             (6, 7, "Input lines 6 to 7 were read as one data line.")]
    assert case.notes == notes
    assert pickle.loads(pickle.dumps(case)).notes == notes
    assert lumora.run(case).log == "".join(text + "\n" for _, _, text in notes)


def test_past_one_hundred_notes_the_case_counts_the_lines_of_the_rest():
    text = first_line(10)[0] + "60 x\n" * 130 + "60 0.1\n"
    with pytest.warns(UserWarning, match=r"^130 input lines were passed over or joined "
                                         r"\(first: line 3\)"):
        case = lumora.Case.from_text(text)
    assert (len(case.notes), case.notes_left) == (100, 30)
    assert pickle.loads(pickle.dumps(case)).notes_left == 30
    assert lumora.run(case).log.endswith(
        "Input line 102 was passed over: a data line could not be read from it.\n"
        "... and 30 more input lines passed over or joined.\n")


def test_a_file_of_comment_lines_and_data_lines_has_no_notes(tmp_path):
    path = tmp_path / "quiet.in"
    path.write_text(first_line(10)[0] + "DT TAUCWS: words are comments\n60 0.1\n")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        case = lumora.Case.from_file(path)
    assert case.notes == []


def _stress_frame(index=None, **columns):
    return pd.DataFrame(columns, index=index)


HOURLY = pd.date_range("2026-03-01", periods=3, freq="h", tz="UTC")


@pytest.mark.parametrize("frame, end, dt, taucws", [
    # A DatetimeIndex: each row holds to the next; without an end the last
    # row only marks the end.
    (_stress_frame(HOURLY, taucws=[0.1, 0.2, 0.9]), None, [3600, 3600], [0.1, 0.2]),
    (_stress_frame(HOURLY, taucws=[0.1, 0.2, 0.9]), "2026-03-01T02:30:00Z",
     [3600, 3600, 1800], [0.1, 0.2, 0.9]),
    # A time column of datetimes (here without a zone: taken as UTC).
    (_stress_frame(time=HOURLY.tz_localize(None), taucws=[0.1, 0.2, 0.9]), None,
     [3600, 3600], [0.1, 0.2]),
    # Seconds from the start; 150 s is 120 s and 30 s of the same stress.
    (_stress_frame(time=[0, 150, 200], taucws=[0.1, 0.2, 0.9]), 245,
     [120, 30, 50, 45], [0.1, 0.1, 0.2, 0.9]),
    # Time stamps as text, as a CSV file read without parse_dates has them.
    (_stress_frame(time=["2026-03-01T00:00:00Z", "2026-03-01T00:01:00Z"], taucws=[0.1, 0.2]),
     None, [60], [0.1]),
    # A dt column is split the same way.
    (_stress_frame(dt=[90, 3605], taucws=[0.1, 0.2]), None, [60, 30, 3600, 5],
     [0.1, 0.1, 0.2, 0.2]),
])
def test_a_frame_with_times_gives_lines_of_whole_seconds(frame, end, dt, taucws):
    case = lumora.Case.from_frame(lumora.FirstLine(), frame, end=end)
    lines = case.to_frame()
    assert list(lines["dt"]) == dt
    assert list(lines["taucws"]) == taucws


def test_datetimes_keep_the_start_and_give_the_table_a_datetime_column():
    frame = _stress_frame(HOURLY, taucws=[0.1, 0.2, 0.9])
    case = lumora.Case.from_frame(lumora.FirstLine(), frame)
    assert case.start == pd.Timestamp("2026-03-01 00:00:00")
    assert pickle.loads(pickle.dumps(case)).start == case.start
    table = lumora.run(case).table
    assert table.columns[-1] == "datetime"
    assert table["datetime"].iloc[-1] == pd.Timestamp("2026-03-01 02:00:00")
    assert (table["datetime"] - case.start == pd.to_timedelta(table["time"], unit="s")).all()
    # The Dataset's time is a CF time axis from the start.
    import xarray as xr

    dataset = lumora.run(case).to_xarray()
    assert dataset["time"].attrs["units"] == "seconds since 2026-03-01 00:00:00"
    decoded = xr.decode_cf(dataset)["time"].values
    assert decoded[-1] == np.datetime64("2026-03-01T02:00:00")
    # Seconds from the start give no date.
    seconds = lumora.Case.from_frame(lumora.FirstLine(), _stress_frame(time=[0, 60], taucws=[1, 1]))
    assert seconds.start is None
    assert "datetime" not in lumora.run(seconds).table


def test_error_lines_of_the_state_have_no_datetime():
    # A boundary layer that does not converge (no bed roughness) is an error
    # line of the run, not of the row.
    frame = pd.DataFrame({"d": 2.0, "uz": 0.3, "z": 1.0, "cdir": 0.0, "ht": 0.5, "per": 6.0,
                          "wdir": 30.0, "rhinp": 0.0, "rlinp": 0.0, "beta": 0.0, "salin": 30.0,
                          "temp": 10.0, "aulva": 0.0}, index=HOURLY)
    case = lumora.Case.from_frame(lumora.FirstLine(mode=7), frame)
    table = lumora.run(case, {"Z0COH": 0.0}).table
    assert (table["Error"] == 25).all()
    assert table["datetime"].isna().all()


@pytest.mark.parametrize("frame, end, message", [
    (_stress_frame(dt=[60, 60], taucws=[0.1, np.nan]), None, r"^row 1, column taucws: NaN$"),
    (_stress_frame(dt=[60, 60], taucws=[np.inf, 0.1]), None, r"^row 0, column taucws: inf$"),
    (_stress_frame(time=[0, 60, 120], taucws=[0.1, 0.2, -np.inf]), None, None),  # not used
    (_stress_frame(dt=[60, 60], taucws=[0.1, -0.1]), None,
     r"^row 1: Incorrect input argument TAUCWS \(code 21\)$"),
    (_stress_frame(dt=[60, 0], taucws=[0.1, 0.1]), None, r"^row 1: Incorrect input argument DT"),
    (_stress_frame(time=[0, 60, 60, 120], taucws=[0.1] * 4), None,
     r"^row 1: Incorrect input argument DT \(code 20\): the row lasts 0 s"),
    (_stress_frame(time=[0, 60.5, 120], taucws=[0.1] * 3), None,
     r"^row 1, column time: not a whole number of seconds"),
    (_stress_frame(HOURLY + pd.Timedelta("1ms"), taucws=[0.1] * 3), "2026-03-01T04:00:00Z",
     r"is not a whole number of seconds"),
    (_stress_frame(time=[0, 60], dt=[60, 60], taucws=[0.1] * 2), None, "both times and a dt"),
    (_stress_frame(dt=[60], taucws=[0.1]), 60, "end takes the end of a frame with times"),
])
def test_rows_the_program_would_change_are_refused(frame, end, message):
    if message is None:
        lumora.Case.from_frame(lumora.FirstLine(), frame, end=end)
        return
    with pytest.raises(ValueError, match=message):
        lumora.Case.from_frame(lumora.FirstLine(), frame, end=end)


def test_hydrodynamic_rows_out_of_range_are_refused_with_their_codes():
    frame = pd.DataFrame({"dt": [60, 60], "d": [2.0, 0.0], "uz": 0.3, "z": 0.5, "cdir": 0.0,
                          "ht": 0.0, "per": 0.0, "wdir": 0.0, "rhinp": 0.0, "rlinp": 0.0,
                          "beta": 0.0, "salin": 30.0, "temp": 10.0, "aulva": 0.0})
    with pytest.raises(ValueError, match=r"^row 1: Incorrect input argument D \(code 1\); "
                                         r"Incorrect input argument Z \(code 3\)"):
        lumora.Case.from_frame(lumora.FirstLine(mode=7), frame)


HYDRO_ROW = {"d": 2.0, "uz": 0.4, "z": 1.0, "cdir": 10.0, "ht": 0.3, "per": 5.0, "wdir": 30.0,
             "rhinp": 0.0, "rlinp": 0.0, "beta": 0.0, "salin": 30.0, "temp": 10.0, "aulva": 0.0}


@pytest.mark.parametrize("mode, columns", [
    (10, {"taucws": [0.3, 0.1 / 3, 0.45]}),
    (11, {"taucws": [0.3, 0.1 / 3, 0.45]}),
    (12, {"taucws": [0.3, 0.1 / 3, 0.45], "sscmes": [0.01, 0.02 / 3, 0.0]}),
    (14, {"taucws": [0.3, 0.1 / 3, 0.45], "sscmes": [0.08, 0.07, 0.07 / 3],
          "obs2": [0.01, 0.02, 0.01], "rot": [1.0, 1.0, 0.5]}),
    (7, {**HYDRO_ROW, "uz": [0.4, 0.5 / 3, 0.2]}),
])
def test_an_input_file_written_by_a_case_runs_as_the_case(mode, columns, folder):
    index = pd.to_datetime(["2026-03-01 00:00", "2026-03-01 00:02:30", "2026-03-01 00:05"])
    first = lumora.FirstLine(comment=f"MODE {mode} from a frame", mode=mode, d=1.0 / 3,
                             conc=[0.01 / 3] + [0.0] * 20)
    case = lumora.Case.from_frame(first, pd.DataFrame(columns, index=index), end=index[-1] +
                                  pd.Timedelta("95s"))
    case.write(folder / "case.in")
    assert (folder / "case.in").read_text() == case.to_text()
    expected = run_program(folder, ["case.in", "program"])
    lumora.run(case).write(folder / "python")
    for ext in (".tab", ".dat", ".txt", ".da1", ".da2"):
        name = "program" + ext
        if name in expected:
            assert (folder / ("python" + ext)).read_bytes() == expected[name], ext


def test_a_first_line_to_start_from():
    first = lumora.FirstLine()
    assert (first.mode, first.conc, first.nbed) == (10, [0.0] * 21, 3)
    assert first.bed == [(0.0, 0.2, 150.0), (0.01, 0.4, 250.0), (0.05, 0.8, 400.0)]
    bed = lumora.FirstLine(mode=12, d=0.3, bed=[(0, 0.1, 100), (0.02, 0.5, 300)]).bed
    assert bed == [(0.0, 0.1, 100.0), (0.02, 0.5, 300.0)]
    case = lumora.Case.from_frame(first, pd.DataFrame({"dt": [600], "taucws": [0.25]}))
    assert len(lumora.run(case).table) == 11
