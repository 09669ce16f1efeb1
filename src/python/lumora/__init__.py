"""Lumora for Python: erosion, deposition and consolidation of mud at one point
of the sea bed, run in memory by the C++ engine.

    import lumora
    result = lumora.run("tidal.in", {"E0": 2e-5})
    result.table            # pandas DataFrame, the 92 columns of the .dat file
    result.to_xarray()      # xarray Dataset (CF attributes), to_netcdf() ready
    result.write("tidal")   # tidal.tab, .dat, .txt (.da1, .da2): the program's bytes

lumora.Bmi is the Basic Model Interface 2.0 over the same engine.
"""

from ._lumora import Error, FirstLine, Parameters, __version__
from . import _conventions  # noqa: F401  (reprs, signatures, FileNotFoundError)
from ._case import Case
from ._run import Result, parameters, run
from ._bmi import Bmi

__all__ = ["Bmi", "Case", "Error", "FirstLine", "Parameters", "Result", "parameters", "run"]
