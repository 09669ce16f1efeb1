"""The Basic Model Interface 2.0 over the engine (the C++ LumoraBmi): one
update is one sub-step (at most 60 s), time is in seconds from the start."""

import numpy as np

from . import _lumora


class Bmi:
    """Lumora behind the Basic Model Interface 2.0.

    initialize(config_file) takes a small TOML file:

        input = "tidal.in"      # relative to the file's folder
        params = "indata.cst"   # optional: a parameter file
        [params]                # or optional: parameter keys
        E0 = 2e-5

    Outputs: the quantities of a .tab line (on a rejected data line, the state
    it leaves), the 21 class concentrations (grid 1), the bed profile (grid 2,
    20 rows) and in the hydrodynamic modes the boundary layer. Inputs: the bed
    shear stress (stress modes), or depth, current and waves (hydrodynamic
    modes); a value set holds from the next update to the end of its data line.
    """

    def __init__(self):
        self._bmi = _lumora._Bmi()

    # Model control
    def initialize(self, config_file):
        self._bmi.initialize(config_file)

    def update(self):
        self._bmi.update()

    def update_until(self, time):
        self._bmi.update_until(float(time))

    def finalize(self):
        self._bmi.finalize()

    # Model information
    def get_component_name(self):
        return self._bmi.get_component_name()

    def get_input_item_count(self):
        return self._bmi.get_input_item_count()

    def get_output_item_count(self):
        return self._bmi.get_output_item_count()

    def get_input_var_names(self):
        return self._bmi.get_input_var_names()

    def get_output_var_names(self):
        return self._bmi.get_output_var_names()

    # Variable information
    def get_var_grid(self, name):
        return self._bmi.get_var_grid(name)

    def get_var_type(self, name):
        return self._bmi.get_var_type(name)

    def get_var_units(self, name):
        return self._bmi.get_var_units(name)

    def get_var_itemsize(self, name):
        return self._bmi.get_var_itemsize(name)

    def get_var_nbytes(self, name):
        return self._bmi.get_var_nbytes(name)

    def get_var_location(self, name):
        return self._bmi.get_var_location(name)

    # Time
    def get_current_time(self):
        return self._bmi.get_current_time()

    def get_start_time(self):
        return self._bmi.get_start_time()

    def get_end_time(self):
        return self._bmi.get_end_time()

    def get_time_units(self):
        return self._bmi.get_time_units()

    def get_time_step(self):
        return self._bmi.get_time_step()

    # Getters and setters
    def get_value(self, name, dest):
        """Copies the values of name into dest (a numpy array of its type and size)."""
        return self._bmi.get_value(name, dest)

    def get_value_ptr(self, name):
        """A read-only numpy view of the model's own values of name, which follows
        the updates (an input is set by set_value)."""
        return self._bmi.get_value_ptr(name)

    def get_value_at_indices(self, name, dest, inds):
        return self._bmi.get_value_at_indices(name, dest, self._indices(name, inds))

    def set_value(self, name, src):
        """Sets an input from src, an array (or number) of its type and size."""
        self._bmi.set_value(name, self._source(name, src))

    def set_value_at_indices(self, name, inds, src):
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
        return self._bmi.get_grid_rank(grid)

    def get_grid_size(self, grid):
        return self._bmi.get_grid_size(grid)

    def get_grid_type(self, grid):
        return self._bmi.get_grid_type(grid)

    def get_grid_shape(self, grid, shape):
        return self._bmi.get_grid_shape(grid, shape)

    def get_grid_spacing(self, grid, spacing):
        return self._bmi.get_grid_spacing(grid, spacing)

    def get_grid_origin(self, grid, origin):
        return self._bmi.get_grid_origin(grid, origin)

    def get_grid_x(self, grid, x):
        return self._bmi.get_grid_x(grid, x)

    def get_grid_y(self, grid, y):
        return self._bmi.get_grid_y(grid, y)

    def get_grid_z(self, grid, z):
        return self._bmi.get_grid_z(grid, z)

    def get_grid_node_count(self, grid):
        return self._bmi.get_grid_node_count(grid)

    def get_grid_edge_count(self, grid):
        return self._bmi.get_grid_edge_count(grid)

    def get_grid_face_count(self, grid):
        return self._bmi.get_grid_face_count(grid)

    def get_grid_edge_nodes(self, grid, edge_nodes):
        return self._bmi.get_grid_edge_nodes(grid, edge_nodes)

    def get_grid_face_edges(self, grid, face_edges):
        return self._bmi.get_grid_face_edges(grid, face_edges)

    def get_grid_face_nodes(self, grid, face_nodes):
        return self._bmi.get_grid_face_nodes(grid, face_nodes)

    def get_grid_nodes_per_face(self, grid, nodes_per_face):
        return self._bmi.get_grid_nodes_per_face(grid, nodes_per_face)
