"""Long runs in lumora.run: every= keeps one line in so many, or one a period,
and Ctrl-C on the main thread stops a run with KeyboardInterrupt."""

import datetime
import os
import signal
import threading
import time

import numpy as np
import pytest

import lumora
from conftest import EXAMPLES, first_line


def _stress_case():
    text, _ = first_line(10)
    lines = "".join(f"{dt} {tau}\n" for dt, tau in [(7200, 0.3), (3600, 0.5), (0, 0.4), (5400, 0.2)])
    return lumora.Case.from_text(text + lines)


def _kept_by_count(table, every):
    simulated = np.cumsum(table["Error"].to_numpy() == 0) - 1
    return (table["Error"].to_numpy() != 0) | (simulated % every == 0)


def _kept_by_period(table, seconds):
    kept, mark = [], 0
    for time_, error in zip(table["time"], table["Error"]):
        keep = error != 0 or time_ >= mark
        if keep and error == 0:
            mark = (time_ // seconds + 1) * seconds
        kept.append(keep)
    return np.array(kept)


@pytest.mark.parametrize("case", [_stress_case(), lumora.Case.from_file(EXAMPLES / "tidal_waves.in")],
                         ids=["stress", "hydrodynamic"])
@pytest.mark.parametrize("every", [1, 7, 60, datetime.timedelta(minutes=5),
                                   datetime.timedelta(hours=1), datetime.timedelta(days=30)])
def test_every_keeps_the_lines_of_the_whole_run_it_names(case, every):
    whole = lumora.run(case)
    if isinstance(every, datetime.timedelta):
        kept = _kept_by_period(whole.table, int(every.total_seconds()))
    else:
        kept = _kept_by_count(whole.table, every)
    some = lumora.run(case, every=every)
    assert some.table.equals(whole.table[kept].reset_index(drop=True))
    assert some.table["time"].iloc[0] == 0  # the initial line is always kept
    if whole.da1 is not None:
        # The initial line has no .da1/.da2 line: the others follow the table.
        for name in ("da1", "da2"):
            expected = getattr(whole, name)[kept[1:]].reset_index(drop=True)
            assert getattr(some, name).equals(expected)
        ds = some.to_xarray()
        assert ds.sizes["time"] == int((some.table["Error"] == 0).sum())
    assert some.log == whole.log


@pytest.mark.parametrize("every, error", [
    (0, ValueError), (-3, ValueError), (True, TypeError), (2.5, TypeError), ("1h", TypeError),
    (datetime.timedelta(0), ValueError), (datetime.timedelta(seconds=1.5), ValueError),
])
def test_every_refuses_what_is_no_count_or_period(every, error):
    with pytest.raises(error, match="every takes"):
        lumora.run(_stress_case(), every=every)


def test_ctrl_c_on_the_main_thread_stops_a_long_run():
    assert threading.current_thread() is threading.main_thread()
    text, _ = first_line(10)
    # 30 million sub-steps: seconds of work, far longer than the signal takes.
    long_case = lumora.Case.from_text(text + "6000000 0.3\n" * 300)
    timer = threading.Timer(0.2, os.kill, (os.getpid(), signal.SIGINT))
    returned = []
    timer.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            returned.append(lumora.run(long_case, every=100_000))
            time.sleep(30)  # a run that ended first would take the interrupt here
    finally:
        timer.cancel()
    assert not returned
    # The module is whole after it: the next run goes as any.
    assert len(lumora.run(_stress_case()).table) == 1 + 120 + 60 + 1 + 90


@pytest.mark.parametrize("name", ["tidal.in", "tidal_waves.in"])
def test_the_frames_of_blocks_are_those_made_column_by_column(name):
    import pandas as pd

    from lumora import _run

    result = lumora.run(EXAMPLES / name)
    for table in ("table", "da1", "da2"):
        blocks, columns = result._blocks[table], _run._TABLES[table]
        if blocks is None:
            continue
        public = _run._frame_by_columns(pd, blocks, columns)
        framed = getattr(result, table)
        assert framed.equals(public) and list(framed.columns) == list(public.columns)
        assert list(framed.dtypes) == [np.dtype(np.int32 if c["integer"] else np.float64)
                                       for c in columns]
