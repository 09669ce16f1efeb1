"""The Basic Model Interface 2.0 over the engine (the C++ LumoraBmi): one
update is one sub-step (at most 60 s), time is in seconds from the start.
Where bmipy can be imported, lumora.Bmi derives from bmipy.Bmi, so that
frameworks that check for it take it; without bmipy nothing changes."""

import numpy as np

from . import _lumora
from ._conventions import opening

try:
    from bmipy import Bmi as _BmiBase
except ImportError:  # bmipy is optional
    _BmiBase = object


class Bmi(_BmiBase):
    """Lumora behind the Basic Model Interface 2.0.

    initialize(config_file) takes a small TOML file, either naming an input
    file:

        input = "tidal.in"      # relative to the file's folder
        params = "indata.cst"   # optional: a parameter file
        [params]                # or optional: parameter keys
        E0 = 2e-5

    or describing, for a coupler that sets every forcing, the first line and
    the run's length (data lines of time_step seconds, no forcing until set):

        mode = 10
        depth = 2.5             # m
        salinity = 30.0
        temperature = 12.0      # degrees C
        concentrations = [0, 0, 0, 0, 0.02]      # kg/m3 per class (the rest 0)
        bed = [[0.0, 0.12, 180.0], [0.1, 0.8, 450.0]]
                                # depth (m), critical stress (Pa), density (kg/m3)
        end_time = 89400        # s, a whole multiple of time_step
        time_step = 60          # s: 1 to 60, or a multiple of 60

    Outputs: the quantities of a .tab line (on a rejected data line, the state
    it leaves), the 21 class concentrations (grid 1), the bed profile (grid 2,
    20 rows) and in the hydrodynamic modes the boundary layer. Inputs: the bed
    shear stress (stress modes), or depth, current and waves (hydrodynamic
    modes); a value set holds from the next update to the end of its data line.
    Time is in seconds from the start; one update is one sub-step (at most
    60 s; 0 s for a rejected data line). Every failure raises lumora.Error,
    a wrong argument TypeError or ValueError.
    """

    def __init__(self):
        self._bmi = _lumora._Bmi()

    def __repr__(self):
        described = self._bmi._describe()
        if described is None:
            return "<lumora.Bmi, not initialized>"
        mode, lines, now, end = described
        return f"<lumora.Bmi MODE {mode}, {lines} data lines, at {now:g} of {end:g} s>"

    # Model control
    def initialize(self, config_file):
        """Reads the configuration (a path: str or os.PathLike) and makes the
        model at time 0. On failure the model that was there stays as it was;
        a view from get_value_ptr of an earlier model keeps its values and
        belongs to no model."""
        opening(config_file, self._bmi.initialize, config_file)

    def update(self):
        """Runs one sub-step. Forcing set that a data line's checks or the
        boundary layer refuse raises, and so does an update whose results are
        not finite numbers: then the model is as it was before the call. A
        rejected data line is a sub-step of 0 s that shows the state it
        leaves; after the last sub-step update raises."""
        self._bmi.update()

    def update_until(self, time):
        """Runs to exactly time (s): whole seconds from the current time to
        get_end_time() (else ValueError; the current time does nothing). A
        sub-step that would pass time is cut there, its rest being the next
        one, which gives results a little different from the file's run."""
        self._bmi.update_until(float(time))

    def finalize(self):
        """Drops the model. Views from get_value_ptr keep the last values."""
        self._bmi.finalize()

    # Model information
    def get_component_name(self):
        """"Lumora"."""
        return self._bmi.get_component_name()

    def get_input_item_count(self):
        """The number of inputs of the run's mode."""
        return self._bmi.get_input_item_count()

    def get_output_item_count(self):
        """The number of outputs of the run's mode."""
        return self._bmi.get_output_item_count()

    def get_input_var_names(self):
        """The inputs (CSDMS Standard Names): the bed shear stress in the stress
        modes; depth, current speed and direction, wave height, period and
        direction in the hydrodynamic modes."""
        return self._bmi.get_input_var_names()

    def get_output_var_names(self):
        """The outputs (CSDMS Standard Names) of the run's mode."""
        return self._bmi.get_output_var_names()

    # Variable information
    def get_var_grid(self, name):
        """0 for a single value, 1 for the 21 settling classes, 2 for the 20 bed
        rows."""
        return self._bmi.get_var_grid(name)

    def get_var_type(self, name):
        """The numpy type of name's values: "float64", or "int32" for the
        data line's error code."""
        return self._bmi.get_var_type(name)

    def get_var_units(self, name):
        """name's unit in UDUNITS-2 form ("kg m-3", "Pa", "1")."""
        return self._bmi.get_var_units(name)

    def get_var_itemsize(self, name):
        """Bytes of one value: 8, or 4 for an integer."""
        return self._bmi.get_var_itemsize(name)

    def get_var_nbytes(self, name):
        """Bytes of all of name's values."""
        return self._bmi.get_var_nbytes(name)

    def get_var_location(self, name):
        """"node" on the class and bed grids, "none" for a single value."""
        return self._bmi.get_var_location(name)

    # Time
    def get_current_time(self):
        """The time (s) the model has reached."""
        return self._bmi.get_current_time()

    def get_start_time(self):
        """0.0 s."""
        return self._bmi.get_start_time()

    def get_end_time(self):
        """The time (s) the run reaches when the lines left run as they stand,
        worked out by running a copy of the model: a rejected line takes no
        time. Worked out again when a line begins that this did not foresee
        rejected, or foresaw rejected and runs (forcing set made another
        state): the end time then drops, or grows, by its duration."""
        return self._bmi.get_end_time()

    def get_time_units(self):
        """"s"."""
        return self._bmi.get_time_units()

    def get_time_step(self):
        """The length (s) of the next sub-step: at most 60, the rest of a
        sub-step that update_until cut, 0 for a rejected line's and at the
        end."""
        return self._bmi.get_time_step()

    # Getters and setters
    def get_value(self, name, dest):
        """Copies name's values into dest and returns it: a writeable
        contiguous numpy array of their number, float64 for reals, and for
        an integer any signed integer type of 4 or 8 bytes (int32, int64)."""
        return self._bmi.get_value(name, dest)

    def get_value_ptr(self, name):
        """A read-only numpy view of the model's own values of name, which
        follows the updates (an input changes by set_value alone). The view
        holds its values: after finalize() it shows the last ones, after a
        new initialize() it belongs to no model."""
        return self._bmi.get_value_ptr(name)

    def get_value_at_indices(self, name, dest, inds):
        """Copies the values of name at inds (integers, each checked against
        its grid's size) into dest (as for get_value) and returns it."""
        return self._bmi.get_value_at_indices(name, dest, self._indices(name, inds))

    def set_value(self, name, src):
        """Sets an input from src, an array (or a number) of its size, for the
        sub-steps from the next update to the end of the current data line."""
        self._bmi.set_value(name, self._source(name, src))

    def set_value_at_indices(self, name, inds, src):
        """Sets an input's values at inds (integers, each checked) from src."""
        self._bmi.set_value_at_indices(name, self._indices(name, inds), self._source(name, src))

    def _indices(self, name, inds):
        """inds as C ints, each checked against the size of name's grid before
        it is narrowed (a cast alone would wrap 2**40 to 0)."""
        array = np.asarray(inds).reshape(-1)
        if array.size == 0:
            return np.empty(0, dtype=np.intc)
        if array.dtype.kind not in "iu":
            raise TypeError(f"indices of {name} are integers, not {array.dtype}")
        size = self._bmi.get_grid_size(self._bmi.get_var_grid(name))
        outside = array[(array < 0) | (array >= size)]
        if outside.size:
            raise _lumora.Error(f"Index {outside[0]} is outside {name} ({size} values).")
        return array.astype(np.intc)

    def _source(self, name, src):
        dtype = np.dtype(self._bmi.get_var_type(name))
        array = np.asarray(src)
        if not np.can_cast(array.dtype, dtype, "same_kind"):
            raise TypeError(f"{name} takes values of {dtype}, not {array.dtype}")
        return np.ascontiguousarray(array, dtype=dtype).reshape(-1)

    # Grid information
    def get_grid_rank(self, grid):
        """0 for grid 0 (single values), 1 for grids 1 and 2."""
        return self._bmi.get_grid_rank(grid)

    def get_grid_size(self, grid):
        """1, 21 (settling classes) or 20 (bed rows)."""
        return self._bmi.get_grid_size(grid)

    def get_grid_type(self, grid):
        """"scalar" for grid 0, "vector" for the classes and the bed rows."""
        return self._bmi.get_grid_type(grid)

    def get_grid_shape(self, grid, shape):
        """Fills shape (rank values; int32 or int64) with the grid's shape."""
        return self._bmi.get_grid_shape(grid, shape)

    def get_grid_spacing(self, grid, spacing):
        """Raises: no grid is uniform rectilinear."""
        return self._bmi.get_grid_spacing(grid, spacing)

    def get_grid_origin(self, grid, origin):
        """Raises: no grid is uniform rectilinear."""
        return self._bmi.get_grid_origin(grid, origin)

    def get_grid_x(self, grid, x):
        """Grid 1: the settling velocity of each class (m/s, slowest first);
        grid 2: 0 (every row lies below the model's one place). Fills x."""
        return self._bmi.get_grid_x(grid, x)

    def get_grid_y(self, grid, y):
        """Grid 2: 0. Fills y; the classes have x only."""
        return self._bmi.get_grid_y(grid, y)

    def get_grid_z(self, grid, z):
        """Grid 2: each row's depth below the bed surface (m, positive down)
        at the current time. Fills z; the classes have x only."""
        return self._bmi.get_grid_z(grid, z)

    def get_grid_node_count(self, grid):
        """The grid's size: a node per value."""
        return self._bmi.get_grid_node_count(grid)

    def get_grid_edge_count(self, grid):
        """0: the grids have no edges."""
        return self._bmi.get_grid_edge_count(grid)

    def get_grid_face_count(self, grid):
        """0: the grids have no faces."""
        return self._bmi.get_grid_face_count(grid)

    def get_grid_edge_nodes(self, grid, edge_nodes):
        """Nothing to fill (no edges): takes an empty integer array."""
        return self._bmi.get_grid_edge_nodes(grid, edge_nodes)

    def get_grid_face_edges(self, grid, face_edges):
        """Nothing to fill (no faces): takes an empty integer array."""
        return self._bmi.get_grid_face_edges(grid, face_edges)

    def get_grid_face_nodes(self, grid, face_nodes):
        """Nothing to fill (no faces): takes an empty integer array."""
        return self._bmi.get_grid_face_nodes(grid, face_nodes)

    def get_grid_nodes_per_face(self, grid, nodes_per_face):
        """Nothing to fill (no faces): takes an empty integer array."""
        return self._bmi.get_grid_nodes_per_face(grid, nodes_per_face)
