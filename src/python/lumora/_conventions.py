"""What Python users expect of the engine's classes (bound in C++): reprs,
signatures that inspect.signature reads, and a missing file raised as a
lumora.Error that is also a FileNotFoundError."""

import errno
import os

from . import _lumora

Case = _lumora.Case
FirstLine = _lumora.FirstLine
Parameters = _lumora.Parameters


class FileNotFound(_lumora.Error, FileNotFoundError):
    """A file to read does not exist: the lumora.Error of the program's
    message, and a FileNotFoundError (errno ENOENT, filename)."""

    def __str__(self):
        return str(self.args[0]) if self.args else ""


def opening(path, call, *args):
    """call(*args), which reads the file at path: a lumora.Error for a path
    that does not exist becomes a FileNotFound."""
    try:
        return call(*args)
    except _lumora.Error as error:
        name = os.fsdecode(os.fspath(path)) if isinstance(path, (str, bytes, os.PathLike)) else None
        if name is None or os.path.lexists(name):
            raise
        missing = FileNotFound(str(error))
        missing.errno, missing.strerror, missing.filename = errno.ENOENT, str(error), name
        missing.console_text = error.console_text
        raise missing from None


def _comment(text):
    text = text.rstrip()
    return repr(text if len(text) <= 40 else text[:37] + "...")


_case_from_file = Case.from_file
_case_from_text = Case.from_text


def _from_file(path):
    """Reads an input file (a path: str or os.PathLike) into a Case. Raises
    lumora.Error with the program's message (a FileNotFoundError too when
    the file does not exist)."""
    return opening(path, _case_from_file, path)


def _from_text(text):
    """Reads the text of an input file held in memory into a Case."""
    return _case_from_text(text)


def _case_repr(case):
    dt = case._line_columns()["dt"]
    return (f"<lumora.Case MODE {case.mode}, {len(case)} data lines of {int(sum(dt))} s: "
            f"{_comment(case.first.comment)}>")


Case.from_file = staticmethod(_from_file)
Case.from_text = staticmethod(_from_text)
Case.__repr__ = _case_repr


def _first_line_repr(first):
    return (f"<lumora.FirstLine MODE {first.mode}, depth {first.d:g} m, "
            f"{first.nbed} bed rows: {_comment(first.comment)}>")


FirstLine.__repr__ = _first_line_repr

_parameters_from_file = Parameters.from_file
_apply_file = Parameters.apply_file
_set = Parameters.set
_get = Parameters.get


def _parameters_from_path(path):
    """The defaults with the parameter file at path applied."""
    return opening(path, _parameters_from_file, path)


def _apply(self, path):
    """Applies the parameter file at path: 29 values by position, -999 keeps
    a value. Raises lumora.Error (a FileNotFoundError too when the file does
    not exist); then nothing changes."""
    return opening(path, _apply_file, self, path)


def _set_key(self, key, value):
    """Sets key (of lumora.parameters()) to value; raises lumora.Error for a
    value outside the key's domain."""
    return _set(self, key, value)


def _get_key(self, key):
    """The value of key (of lumora.parameters())."""
    return _get(self, key)


def _parameters_repr(parameters):
    defaults = Parameters()
    changed = [(key, parameters.get(key)) for key, *_ in _lumora._parameter_table()
               if parameters.get(key) != defaults.get(key)]
    if not changed:
        return "<lumora.Parameters: the defaults>"
    shown = ", ".join(f"{key} = {value:g}" for key, value in changed[:6])
    more = ", ..." if len(changed) > 6 else ""
    return f"<lumora.Parameters: {shown}{more} ({len(changed)} of 29 keys changed)>"


Parameters.from_file = staticmethod(_parameters_from_path)
Parameters.apply_file = _apply
Parameters.set = _set_key
Parameters.get = _get_key
Parameters.__repr__ = _parameters_repr
