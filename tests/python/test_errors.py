"""Bad input to lumora.run and the cases: a Python exception carrying the
program's message; nothing crashes."""

import pandas as pd
import pytest

import lumora
from conftest import EXAMPLES, first_line

TIDAL = EXAMPLES / "tidal.in"


@pytest.mark.parametrize("call, error, message", [
    (lambda: lumora.run(EXAMPLES / "none.in"), lumora.Error,
     r"^Error during opening of the file .*none.in\n\nFor explanation"),
    (lambda: lumora.run(TIDAL, {"E9": 1.0}), lumora.Error, "E9"),
    (lambda: lumora.run(TIDAL, {"WSCLAY": 22}), lumora.Error, "WSCLAY"),
    (lambda: lumora.run(TIDAL, {"DOCOMPACT": 0.5}), lumora.Error, "DOCOMPACT"),
    (lambda: lumora.run(TIDAL, {"E0": "much"}), ValueError, "much"),
    (lambda: lumora.run(TIDAL, EXAMPLES / "none.cst"), lumora.Error, "none.cst"),
    (lambda: lumora.run(42), TypeError, "input takes"),
    (lambda: lumora.run(TIDAL, 42), TypeError, "params takes"),
    (lambda: lumora.Case.from_text(""), lumora.Error, "no complete first data line"),
    (lambda: lumora.Case.from_text(first_line(12)[0].replace(" 2.0 ", " 0. ", 1)), lumora.Error,
     "^D must be greather than 0.$"),
    (lambda: lumora.run(TIDAL).write("/nonexistent/folder/out"), lumora.Error,
     "Error during opening of the file /nonexistent/folder/out.tab"),
])
def test_bad_input_raises_with_the_message(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_an_output_file_may_not_replace_the_input(folder):
    (folder / "x.tab").write_bytes(TIDAL.read_bytes())
    result = lumora.run(folder / "x.tab")
    with pytest.raises(lumora.Error, match="would overwrite the input file"):
        result.write(folder / "x")
    assert (folder / "x.tab").read_bytes() == TIDAL.read_bytes()


def test_a_boundary_layer_that_does_not_converge_gives_an_error_line():
    text, _ = first_line(7)
    case = lumora.Case.from_text(text + "60 7 2. 0.3 1. 0. 0.5 6. 30. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n")
    result = lumora.run(case, {"Z0COH": 0.0})
    # The initial line shows the code of the first data line, then its error line.
    assert list(result.table["Error"]) == [25, 25]
    assert result.log.endswith("error/warning codes 25\n")


@pytest.mark.parametrize("first, frame, error, message", [
    ({"mode": 10, "conc": [0.1] * 20}, None, ValueError, "21 concentrations"),
    ({"mode": 10, "colour": 1}, None, ValueError, "unknown first-line keys"),
    ("10 2.", None, TypeError, "FirstLine or a dict"),
    (None, pd.DataFrame({"dt": [60]}), ValueError, r"missing data-line columns \['taucws'\]"),
    (None, pd.DataFrame({"dt": [60], "taucws": [0.1], "wind": [3]}), ValueError, "unknown"),
    (None, pd.DataFrame({"dt": [60.5], "taucws": [0.1]}), ValueError, "whole numbers"),
    (None, pd.DataFrame({"dt": [60], "taucws": ["x"]}), TypeError, "not numbers"),
    (None, pd.DataFrame({"DT": [60], "dt": [60], "taucws": [0.1]}), ValueError, "two columns"),
    ({"mode": 10, "d": 2.0, "bed": [(0.0, 0.2)]}, None, ValueError, "a bed row is"),
    ({"mode": 10, "d": 2.0, "bed": [(0.0, 0.2, 150.0)] * 21}, None, lumora.Error,
     "NBED must not be larger than  20"),
    ({"mode": 7, "d": 2.0, "bed": [(0.0, 0.2, 150.0)]}, pd.DataFrame({"dt": [60], "taucws": [1]}),
     ValueError, r"unknown data-line columns \['taucws'\]"),
])
def test_bad_cases_from_frames_raise(first, frame, error, message):
    if first is None:
        first = first_line(10)[1]
    if frame is None:
        frame = pd.DataFrame({"dt": [60], "taucws": [0.1]})
    with pytest.raises(error, match=message):
        lumora.Case.from_frame(first, frame)
