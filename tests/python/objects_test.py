"""The module's objects under misuse: old pickle protocols, crafted pickle
states, objects from __new__ alone, paths holding a NUL, arguments of the
wrong kind. Each raises a Python exception; nothing crashes the interpreter."""

import pickle

import pytest

import lumora
from conftest import EXAMPLES

TIDAL = EXAMPLES / "tidal.in"


def objects():
    case = lumora.Case.from_file(TIDAL)
    return [lumora.Parameters(), case.first, case, lumora.run(case)]


@pytest.mark.parametrize("protocol", [0, 1])
@pytest.mark.parametrize("index", range(4), ids=["Parameters", "FirstLine", "Case", "Result"])
def test_pickle_protocols_below_2_raise(index, protocol):
    with pytest.raises(TypeError, match="protocol 2 or higher"):
        pickle.dumps(objects()[index], protocol)


@pytest.mark.parametrize("index", range(3), ids=["Parameters", "FirstLine", "Case"])
def test_pickle_protocols_from_2_round_trip(index):
    made = objects()[index]
    for protocol in range(2, pickle.HIGHEST_PROTOCOL + 1):
        assert pickle.loads(pickle.dumps(made, protocol)).__getstate__() == made.__getstate__()


@pytest.mark.parametrize("cls, use", [
    (lumora.Case, len),
    (lumora.Case, lambda c: c.first),
    (lumora.Case, pickle.dumps),
    (lumora.Case, lumora.run),
    (lumora.FirstLine, lambda f: f.bed),
    (lumora.FirstLine, lambda f: setattr(f, "mode", 10)),
    (lumora.Parameters, lambda p: p.get("E0")),
    (lumora.Parameters, lambda p: lumora.run(TIDAL, p)),
])
def test_an_object_never_made_raises(cls, use):
    with pytest.raises(TypeError, match="never made"):
        use(cls.__new__(cls))


def _first_state(nbed=None, rows=None):
    state = list(lumora.Case.from_file(TIDAL).first.__getstate__())
    if nbed is not None:
        state[6] = nbed
    if rows is not None:
        state[7] = rows
    return tuple(state)


@pytest.mark.parametrize("state", [
    _first_state(rows=10**6),
    _first_state(rows=50),
    _first_state(rows=0),
    _first_state()[:8],
    _first_state()[:5] + ([0.0] * 20,) + _first_state()[6:],
])
def test_crafted_first_line_states_are_refused(state):
    with pytest.raises(ValueError, match="not the state of a FirstLine"):
        lumora.FirstLine.__new__(lumora.FirstLine).__setstate__(state)


def test_a_bed_row_count_past_the_table_is_refused_when_the_case_is_made():
    first = lumora.FirstLine.__new__(lumora.FirstLine)
    first.__setstate__(_first_state(nbed=10**6))
    assert len(first.bed) == 20  # the rows the table holds, no more
    case_state = lumora.Case.from_file(TIDAL).__getstate__()
    case = lumora.Case.__new__(lumora.Case)
    with pytest.raises(lumora.Error, match="NBED must not be larger than 20"):
        case.__setstate__((_first_state(nbed=10**6),) + case_state[1:])
    with pytest.raises(TypeError, match="never made"):
        len(case)


@pytest.mark.parametrize("call", [
    lambda: lumora.Case.from_file(str(TIDAL) + "\0.junk"),
    lambda: lumora.run(bytes(TIDAL) + b"\0.junk"),
    lambda: lumora.run(TIDAL, str(EXAMPLES / "consolidation.cst") + "\0x"),
    lambda: lumora.Parameters().apply_file("INDATA.CST\0"),
])
def test_a_path_holding_a_nul_raises(call):
    with pytest.raises(ValueError, match="null byte"):
        call()


@pytest.mark.parametrize("base, message", [
    ("", "names no file"),
    ("folder/", "names no file"),
    ("out\0put", "null byte"),
])
def test_write_refuses_a_base_that_names_no_file(base, message, folder, monkeypatch):
    monkeypatch.chdir(folder)
    (folder / "folder").mkdir()
    with pytest.raises(ValueError, match=message):
        lumora.run(TIDAL).write(base)
    assert sorted(p.name for p in folder.rglob("*")) == ["folder"]


@pytest.mark.parametrize("frame", [[[60, 0.1]], {"dt": [60], "taucws": [0.1]}.items(), "dt"])
def test_from_frame_takes_only_a_frame(frame):
    first = {"mode": 10, "d": 2.0, "bed": [(0.0, 0.2, 150.0)]}
    with pytest.raises(TypeError, match="pandas DataFrame"):
        lumora.Case.from_frame(first, frame)
