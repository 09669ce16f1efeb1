"""Bad input to lumora.run and the cases: a Python exception carrying the
program's message; nothing crashes."""

import subprocess

import pandas as pd
import pytest

import lumora
from conftest import EXAMPLES, first_line, program

TIDAL = EXAMPLES / "tidal.in"


@pytest.mark.parametrize("call, error, message", [
    (lambda: lumora.run(EXAMPLES / "none.in"), lumora.Error,
     r"^Error during opening of the file .*none.in$"),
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
     "^NBED must not be larger than 20.$"),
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


MODE7_LINE = "60 7 2. {current} 1. 55. {height} {period} 250. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n"
CALM = MODE7_LINE.format(current=0.3, height=0.0, period=0.0)


@pytest.mark.parametrize("lines, message", [
    # A current of 1e200 m/s, after two calm lines.
    ([CALM, CALM, MODE7_LINE.format(current=1e200, height=0.0, period=0.0)],
     "The run stopped at time 120 s (input line 5): a result is not a finite number."),
    # A wave period of 1e300 s.
    ([CALM, MODE7_LINE.format(current=0.0, height=0.15, period=1e300)],
     "The run stopped at time 60 s (input line 4): a result is not a finite number."),
])
def test_a_run_whose_results_are_not_finite_raises_as_the_program_stops(folder, lines, message):
    text = first_line(7)[0] + "".join(lines)
    (folder / "bad.in").write_text(text)
    program_run = subprocess.run([program(), "bad.in", "prog"], cwd=folder, capture_output=True,
                                 timeout=60)
    assert program_run.returncode == 1
    assert program_run.stdout == f" {message}\n".encode()

    with pytest.raises(lumora.Error) as raised:
        lumora.run(folder / "bad.in")
    assert str(raised.value) == message
    assert raised.value.console_text == program_run.stdout.decode()

    # Writing the files of such a run (a Result made before, of another case)
    # stops with the same text, and leaves the program's files.
    result = lumora.run(TIDAL)
    result.case = lumora.Case.from_text(text)
    with pytest.raises(lumora.Error) as written:
        result.write(folder / "py")
    assert str(written.value) == message
    for suffix in (".tab", ".dat", ".txt", ".da1", ".da2"):
        assert (folder / ("py" + suffix)).read_bytes() == (folder / ("prog" + suffix)).read_bytes()


BED_WITH_AN_EMPTY_LAYER = ((0.0, 0.1, 150.0), (0.01, 0.2, 200.0), (0.01, 0.3, 300.0))


@pytest.mark.parametrize("call, message, console_text", [
    # The command-line hint belongs to the program's console.
    (lambda: lumora.run("none.in"), "Error during opening of the file none.in",
     "Error during opening of the file none.in\n\n"
     "For explanation of command-line syntax, use : \"lumora -?\"\n"),
    (lambda: lumora.Parameters.from_file("none.cst"), "Error during opening/writing file none.cst",
     "\nError during opening/writing file none.cst\n\n"),
    # The table of the bed rows: on one line in the message.
    (lambda: lumora.Case.from_text(first_line(10, bed=BED_WITH_AN_EMPTY_LAYER)[0]),
     "BEDCHA is incorrect ! NBED = 3; rows z (m), Te (Pa), r (kg/m3): 0 0.1 150; 0.01 0.2 200; "
     "0.01 0.3 300",
     "\n\nBEDCHA is incorrect !\n\n\n NBED =  3\n"
     "  1      0.00000000      0.10000000    150.00000000\n"
     "  2      0.01000000      0.20000000    200.00000000\n"
     "  3      0.01000000      0.30000000    300.00000000\n"),
    (lambda: lumora.run(TIDAL, {"E9": 1.0}), "E9 is not a parameter key.",
     " E9 is not a parameter key.\n"),
])
def test_an_error_is_its_message_and_keeps_the_programs_text(folder, monkeypatch, call, message,
                                                            console_text):
    monkeypatch.chdir(folder)
    with pytest.raises(lumora.Error) as raised:
        call()
    assert str(raised.value) == message
    assert raised.value.console_text == console_text
