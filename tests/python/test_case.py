"""lumora.Case: what the reader says of the input lines it passed over or
joined, and cases made from tables."""

import pickle
import warnings

import pytest

import lumora
from conftest import first_line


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


def test_a_file_of_comment_lines_and_data_lines_has_no_notes(tmp_path):
    path = tmp_path / "quiet.in"
    path.write_text(first_line(10)[0] + "DT TAUCWS: words are comments\n60 0.1\n")
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        case = lumora.Case.from_file(path)
    assert case.notes == []
