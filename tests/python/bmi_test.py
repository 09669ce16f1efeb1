"""lumora.Bmi: what the CSDMS BMI tester checks, stepping that equals a run,
forcing set by a coupler, and bad calls that raise with a message."""

import ctypes
import ctypes.util
import os
import shutil
import subprocess
import sys

import numpy as np
import pytest

import lumora
from conftest import EXAMPLES, first_line

TAU = "sea_bottom_water__magnitude_of_shear_stress"
TCONC = "sea_water_sediment~suspended__mass_concentration"
ELEVATION = "sea_bottom_surface__elevation"
CLASSES = "sea_water_sediment~suspended~settling_class__mass_concentration"
DENSITY = "sea_bottom_sediment_layer__dry_bulk_density"
ERROR = "model_data_line__error_code"


def config(folder, input, extra=""):
    path = folder / "run.toml"
    path.write_text(f'input = "{input}"\n{extra}')
    return path


@pytest.fixture(params=["tidal.in", "tidal_waves.in"])
def bmi(request, folder):
    model = lumora.Bmi()
    model.initialize(config(folder, EXAMPLES / request.param))
    yield model
    model.finalize()


class UdUnits:
    """UDUNITS-2 itself (Debian's libudunits2-0), to tell a valid unit string."""

    def __init__(self):
        name = ctypes.util.find_library("udunits2") or "libudunits2.so.0"
        self.lib = ctypes.CDLL(name)
        self.lib.ut_read_xml.restype = ctypes.c_void_p
        self.lib.ut_read_xml.argtypes = [ctypes.c_char_p]
        self.lib.ut_parse.restype = ctypes.c_void_p
        self.lib.ut_parse.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        self.lib.ut_set_error_message_handler(self.lib.ut_ignore)
        self.system = self.lib.ut_read_xml(None)
        assert self.system, "UDUNITS-2 could not read its unit database"

    def valid(self, unit):
        return bool(self.lib.ut_parse(self.system, unit.encode(), 0))


def test_the_unit_check_tells_bad_units():
    units = UdUnits()
    assert units.valid("kg m-3") and units.valid("1") and units.valid("degree")
    assert not units.valid("kilos per bucket")


def test_information_and_time(bmi):
    assert isinstance(bmi.get_component_name(), str) and bmi.get_component_name()
    inputs, outputs = bmi.get_input_var_names(), bmi.get_output_var_names()
    assert isinstance(inputs, tuple) and isinstance(outputs, tuple)
    assert bmi.get_input_item_count() == len(inputs) >= 1
    assert bmi.get_output_item_count() == len(outputs) >= 12
    assert {TAU, TCONC, ELEVATION, CLASSES} <= set(outputs)
    assert bmi.get_start_time() == 0.0 == bmi.get_current_time()
    assert bmi.get_end_time() > bmi.get_start_time()
    assert bmi.get_time_units() == "s"
    assert 0 < bmi.get_time_step() <= 60


def test_variables_and_their_grids(bmi):
    units = UdUnits()
    for name in set(bmi.get_input_var_names()) | set(bmi.get_output_var_names()):
        assert units.valid(bmi.get_var_units(name)), name
        dtype = np.dtype(bmi.get_var_type(name))
        assert bmi.get_var_itemsize(name) == dtype.itemsize
        grid = bmi.get_var_grid(name)
        size = bmi.get_grid_size(grid)
        assert bmi.get_var_nbytes(name) == size * dtype.itemsize
        assert bmi.get_var_location(name) in ("node", "none")
        rank = bmi.get_grid_rank(grid)
        assert bmi.get_grid_type(grid) == ("scalar" if rank == 0 else "vector")
        shape = np.empty(rank, dtype=np.intc)
        bmi.get_grid_shape(grid, shape)
        assert np.prod(shape) == size
        assert bmi.get_grid_node_count(grid) == size
        assert bmi.get_grid_edge_count(grid) == bmi.get_grid_face_count(grid) == 0
        if rank == 1:  # a vector grid: x at every node
            assert np.isfinite(bmi.get_grid_x(grid, np.full(size, np.nan))).all()
        dest = np.full(size, -7, dtype=dtype)
        assert bmi.get_value(name, dest) is dest
        np.testing.assert_array_equal(dest, bmi.get_value_ptr(name))
    assert bmi.get_var_units(TCONC) == "kg m-3" and bmi.get_var_grid(TCONC) == 0
    assert bmi.get_var_units(TAU) == "Pa" and bmi.get_var_units(ELEVATION) == "m"
    assert bmi.get_grid_size(bmi.get_var_grid(CLASSES)) == 21
    assert bmi.get_grid_size(bmi.get_var_grid(DENSITY)) == 20


@pytest.mark.parametrize("dtype", [np.int32, np.int64, np.intc, np.int_])
def test_integer_arrays_of_either_width(dtype, bmi):
    shape = np.zeros(1, dtype=dtype)
    assert bmi.get_grid_shape(1, shape) is shape and shape[0] == 21
    code = np.full(1, -1, dtype=dtype)
    assert bmi.get_value(ERROR, code) is code and code[0] == 0
    assert bmi.get_value_at_indices(ERROR, np.full(1, -1, dtype=dtype), [0])[0] == 0
    bmi.get_grid_edge_nodes(1, np.empty(0, dtype=dtype))


def test_the_vector_grids_have_coordinates(bmi):
    velocities = bmi.get_grid_x(1, np.empty(21))
    assert velocities[0] == 1e-5 and np.all(np.diff(velocities) > 0)  # m/s, slowest first
    bmi.update_until(7200)
    depths = bmi.get_grid_z(2, np.empty(20))
    np.testing.assert_array_equal(
        depths, bmi.get_value("sea_bottom_sediment_layer__depth_below_surface", np.empty(20)))
    assert depths[0] == 0 and depths[1] > 0
    np.testing.assert_array_equal(bmi.get_grid_x(2, np.empty(20)), np.zeros(20))
    np.testing.assert_array_equal(bmi.get_grid_y(2, np.empty(20)), np.zeros(20))


def test_set_value_takes_arrays(bmi):
    for name in bmi.get_input_var_names():
        value = np.array([0.25], dtype=np.float64)
        bmi.set_value(name, value)
        out = np.empty(1)
        np.testing.assert_array_equal(bmi.get_value(name, out), value)
        bmi.set_value_at_indices(name, [0], np.array([0.5]))
        assert bmi.get_value_at_indices(name, np.empty(1), [0])[0] == 0.5


def test_get_value_ptr_follows_the_model(bmi):
    view = bmi.get_value_ptr(TCONC)
    before = view[0]
    bmi.update_until(3600)
    assert bmi.get_current_time() >= 3600
    assert view[0] == bmi.get_value(TCONC, np.empty(1))[0] != before
    with pytest.raises(ValueError, match="read-only"):
        view[0] = 1.0


@pytest.mark.parametrize("name", ["tidal.in", "tidal_waves.in"])
def test_stepping_gives_the_doubles_of_a_run(name, folder):
    result = lumora.run(EXAMPLES / name)
    table = result.table
    bmi = lumora.Bmi()
    bmi.initialize(config(folder, EXAMPLES / name))
    scalars = {"TauCWS": TAU, "tconc": TCONC, "z": ELEVATION, "Tau0eff":
               "sea_bottom_water__magnitude_of_effective_shear_stress",
               "edrate": "sea_bottom_sediment__erosion_mass_flux"}
    conc = np.empty(21)
    density = np.empty(20)
    row = 0
    while True:
        line = table.iloc[row]
        assert bmi.get_current_time() == line["time"]
        for column, variable in scalars.items():
            assert bmi.get_value(variable, np.empty(1))[0] == line[column], (row, column)
        bmi.get_value(CLASSES, conc)
        np.testing.assert_array_equal(conc, line[[f"c{i}" for i in range(1, 22)]].to_numpy(float))
        bmi.get_value(DENSITY, density)
        np.testing.assert_array_equal(density,
                                      line[[f"r{i}" for i in range(1, 21)]].to_numpy(float))
        if result.da1 is not None and row > 0:
            ub = bmi.get_value("sea_bottom_water_wave__orbital_velocity_amplitude", np.empty(1))
            assert ub[0] == result.da1["UB"].iloc[row - 1]
        if bmi.get_current_time() >= bmi.get_end_time():
            break
        bmi.update()
        row += 1
    assert row == len(table) - 1
    with pytest.raises(lumora.Error, match="no sub-step left"):
        bmi.update()


def test_stresses_set_before_each_update_equal_an_input_file_of_them(folder):
    stresses = [0.05, 0.3, 0.6, 0.0, 1.2, 0.8, 0.4, 0.2]
    text, _ = first_line(10)
    expected = lumora.run(lumora.Case.from_text(
        text + "".join(f"60 {tau!r}\n" for tau in stresses))).table
    (folder / "coupled.in").write_text(text + "300 0.1\n180 0.1\n")
    bmi = lumora.Bmi()
    bmi.initialize(config(folder, "coupled.in"))  # relative to the file's folder
    assert bmi.get_input_var_names() == (TAU,)
    for k, tau in enumerate(stresses):
        bmi.set_value(TAU, np.array([tau]))
        bmi.update()
        line = expected.iloc[k + 1]
        assert bmi.get_current_time() == line["time"]
        assert bmi.get_value(TCONC, np.empty(1))[0] == line["tconc"]
        assert bmi.get_value(ELEVATION, np.empty(1))[0] == line["z"]
        np.testing.assert_array_equal(bmi.get_value(CLASSES, np.empty(21)),
                                      line[[f"c{i}" for i in range(1, 22)]].to_numpy(float))
    assert bmi.get_current_time() == bmi.get_end_time() == 480


def test_waves_and_current_set_before_each_update_equal_lines_of_them(folder):
    forcings = [(2.0, 0.2, 0.0, 0.0, 0.0, 0.0), (2.2, 0.5, 30.0, 0.3, 4.0, 60.0),
                (2.5, 0.8, 45.0, 0.6, 6.0, 90.0)]
    names = ["sea_water__depth", "sea_water_flow__speed",
             "sea_water_flow__azimuth_angle_of_velocity", "sea_surface_water_wave__height",
             "sea_surface_water_wave__period", "sea_surface_water_wave__azimuth_angle_of_propagation"]

    def line(dt, f):
        d, uz, cdir, ht, per, wdir = f
        return f"{dt} 7 {d!r} {uz!r} 1. {cdir!r} {ht!r} {per!r} {wdir!r} 0. 0. 0. 0. 0. 30. 10. 0. 0.\n"

    text, _ = first_line(7)
    expected = lumora.run(lumora.Case.from_text(text + "".join(line(60, f) for f in forcings)))
    (folder / "waves.in").write_text(text + line(180, forcings[0]))
    bmi = lumora.Bmi()
    bmi.initialize(config(folder, "waves.in"))
    assert set(names) <= set(bmi.get_input_var_names())
    for k, f in enumerate(forcings):
        for name, value in zip(names, f):
            bmi.set_value(name, np.array([value]))
        bmi.update()
        assert bmi.get_value(TCONC, np.empty(1))[0] == expected.table["tconc"].iloc[k + 1]
        assert bmi.get_value(TAU, np.empty(1))[0] == expected.table["TauCWS"].iloc[k + 1]
        assert (bmi.get_value("sea_bottom_water__shear_velocity", np.empty(1))[0]
                == expected.da1["USTCWS"].iloc[k])


def test_parameters_from_the_configuration(folder):
    table = lumora.run(EXAMPLES / "tidal.in", {"E0": 4e-5}).table
    bmi = lumora.Bmi()
    bmi.initialize(config(folder, EXAMPLES / "tidal.in", "[params]\nE0 = 4e-5\n"))
    bmi.update_until(table["time"].iloc[-1])
    assert bmi.get_value(ELEVATION, np.empty(1))[0] == table["z"].iloc[-1]


@pytest.mark.parametrize("call, error, message", [
    (lambda b: b.get_value("no_such__variable", np.empty(1)), lumora.Error,
     "No variable no_such__variable in MODE 10"),
    (lambda b: b.get_var_units("sea_water__depth"), lumora.Error, "No variable sea_water__depth"),
    (lambda b: b.get_value(TCONC, np.empty(2)), ValueError, "1 values, not 2"),
    (lambda b: b.get_value(TCONC, np.empty(1, dtype=np.int32)), TypeError, "float64, not int32"),
    (lambda b: b.get_value(CLASSES, np.empty(20)), ValueError, "21 values, not 20"),
    (lambda b: b.get_value(ERROR, np.empty(1)), TypeError, "int32 or int64, not float64"),
    (lambda b: b.get_value_at_indices(CLASSES, np.empty(1), [21]), lumora.Error, "outside"),
    (lambda b: b.set_value(TAU, np.array([1.0, 2.0])), ValueError, "takes 1 values, not 2"),
    (lambda b: b.set_value(TAU, np.array(["0.3"])), TypeError, "float64"),
    (lambda b: b.set_value(TCONC, np.array([1.0])), lumora.Error, "not an input"),
    (lambda b: b.get_grid_rank(7), lumora.Error, "No grid 7"),
    (lambda b: b.get_grid_x(0, np.empty(1)), lumora.Error, "Grid 0 holds single values"),
    (lambda b: b.get_grid_z(1, np.empty(21)), lumora.Error, "no z: its x are the settling"),
    (lambda b: b.get_grid_x(2, np.empty(21)), ValueError, "20 values, not 21"),
    (lambda b: b.get_grid_spacing(0, np.empty(0)), lumora.Error, "no spacing"),
    (lambda b: b.get_grid_origin(1, np.empty(1)), lumora.Error, "not uniform rectilinear"),
    (lambda b: b.get_value(ERROR, np.empty(1, dtype=np.int16)), TypeError, "int32 or int64"),
    (lambda b: b.get_grid_shape(1, np.empty(1, dtype=np.uint64)), TypeError, "not uint64"),
])
def test_bad_calls_raise_with_a_message(call, error, message, folder):
    bmi = lumora.Bmi()
    bmi.initialize(config(folder, EXAMPLES / "tidal.in"))
    with pytest.raises(error, match=message):
        call(bmi)
    bmi.update()  # the model goes on
    assert bmi.get_current_time() > 0


def test_initialize_and_forcing_errors(folder):
    bmi = lumora.Bmi()
    with pytest.raises(lumora.Error, match="not initialized"):
        bmi.get_current_time()
    with pytest.raises(lumora.Error, match="^Error during opening of the file .*none.in$"):
        bmi.initialize(config(folder, EXAMPLES / "none.in"))
    with pytest.raises(lumora.Error, match=r"run.toml:2: unknown key output"):
        bmi.initialize(config(folder, EXAMPLES / "tidal.in", 'output = "x"\n'))
    with pytest.raises(lumora.Error, match="E9"):
        bmi.initialize(config(folder, EXAMPLES / "tidal.in", "[params]\nE9 = 1\n"))
    bmi.initialize(config(folder, EXAMPLES / "tidal.in"))
    bmi.set_value(TAU, np.array([-0.5]))
    with pytest.raises(lumora.Error, match="is not one"):
        bmi.update()
    assert bmi.get_current_time() == 0.0
    bmi.set_value(TAU, np.array([0.5]))
    bmi.update()
    assert bmi.get_value(TAU, np.empty(1))[0] == 0.5


VIEW_AFTER_THE_MODEL = f"""
import lumora, numpy as np
b = lumora.Bmi()
b.initialize({{config!r}})
v = b.get_value_ptr({TCONC!r})
b.update_until(600)
last = float(b.get_value({TCONC!r}, np.empty(1))[0])
{{then}}
assert v[0] == last, (v[0], last)
"""


@pytest.mark.parametrize("then", [
    "b.finalize()",
    "b.initialize({config!r}); b.update(); b.finalize(); del b",
])
def test_a_view_outlives_the_model_under_valgrind(then, folder):
    valgrind = shutil.which("valgrind")
    if valgrind is None:
        pytest.skip("valgrind is not installed")
    path = str(config(folder, EXAMPLES / "tidal.in"))
    script = VIEW_AFTER_THE_MODEL.format(config=path, then=then.format(config=path))
    done = subprocess.run(
        [valgrind, "--error-exitcode=99", "--errors-for-leak-kinds=none", "-q",
         sys.executable, "-c", script],
        capture_output=True, text=True, timeout=600,
        env={**os.environ, "PYTHONMALLOC": "malloc"})
    assert done.returncode == 0, done.stderr[-4000:]


def test_an_update_with_results_not_finite_raises_and_is_undone(folder):
    bmi = lumora.Bmi()
    bmi.initialize(config(folder, EXAMPLES / "tidal_waves.in"))
    bmi.update()
    time, tconc = bmi.get_current_time(), bmi.get_value(TCONC, np.empty(1))[0]
    bmi.set_value("sea_surface_water_wave__period", 1e300)
    with pytest.raises(lumora.Error, match="not a finite number"):
        bmi.update()
    assert bmi.get_current_time() == time
    assert bmi.get_value(TCONC, np.empty(1))[0] == tconc
    bmi.set_value("sea_surface_water_wave__period", 0.0)
    bmi.update()
    assert np.isfinite(bmi.get_value(TCONC, np.empty(1))[0])


@pytest.mark.parametrize("inds, error, message", [
    ([2**40], lumora.Error, "Index 1099511627776 is outside"),
    (np.array([2**63 + 5], dtype=np.uint64), lumora.Error, "is outside"),
    ([-1], lumora.Error, "Index -1 is outside"),
    ([0.0], TypeError, "integers, not float64"),
])
def test_indices_are_checked_before_they_are_narrowed(inds, error, message, folder):
    bmi = lumora.Bmi()
    bmi.initialize(config(folder, EXAMPLES / "tidal.in"))
    with pytest.raises(error, match=message):
        bmi.get_value_at_indices(CLASSES, np.empty(1), inds)
    with pytest.raises(error, match=message):
        bmi.set_value_at_indices(TAU, inds, np.array([0.1]))
    out = bmi.get_value_at_indices(CLASSES, np.empty(2), np.array([20, 4], dtype=np.int64))
    assert out[1] == 0.02


def test_a_failed_initialize_keeps_the_model(folder):
    bmi = lumora.Bmi()
    with pytest.raises(lumora.Error, match="not initialized"):
        bmi.update_until(60)
    bmi.initialize(config(folder, EXAMPLES / "tidal.in"))
    bmi.update_until(600)
    fifo = folder / "fifo.toml"
    os.mkfifo(fifo)
    for bad in (folder, fifo):  # a pipe would wait for a writer for ever
        with pytest.raises(lumora.Error, match=f"Error during opening of the file {bad}$"):
            bmi.initialize(bad)
    assert bmi.get_current_time() == 600
    bmi.update()
    assert bmi.get_current_time() > 600


@pytest.mark.parametrize("until", [90.5, -60.0, 1e9, float("nan")])
def test_update_until_takes_whole_seconds_up_to_the_end(until, bmi):
    with pytest.raises(ValueError, match="whole seconds from the current time"):
        bmi.update_until(until)
    assert bmi.get_current_time() == 0


def test_update_until_ends_exactly_at_its_time(bmi):
    step = bmi.get_time_step()
    half = float(int(step) // 2)
    bmi.update_until(half)  # inside the first sub-step: cut there
    assert bmi.get_current_time() == half and bmi.get_time_step() == step - half
    bmi.update_until(half)  # the current time: nothing
    assert bmi.get_current_time() == half
    end = bmi.get_end_time()
    bmi.update_until(end)
    assert bmi.get_current_time() == end and bmi.get_time_step() == 0
    with pytest.raises(lumora.Error, match="no sub-step left"):
        bmi.update()


# The 41 functions of BMI 2.0 with the arguments their documentation names,
# as bmipy declares them: an abstract class to stand in for bmipy, which is
# not a Debian package.
BMI_FUNCTIONS = {
    "initialize": ["config_file"], "update": [], "update_until": ["time"], "finalize": [],
    "get_component_name": [], "get_input_item_count": [], "get_output_item_count": [],
    "get_input_var_names": [], "get_output_var_names": [],
    **{f"get_var_{what}": ["name"]
       for what in ("grid", "type", "units", "itemsize", "nbytes", "location")},
    **{f"get_{what}": [] for what in ("current_time", "start_time", "end_time", "time_units",
                                      "time_step")},
    "get_value": ["name", "dest"], "get_value_ptr": ["name"],
    "get_value_at_indices": ["name", "dest", "inds"], "set_value": ["name", "src"],
    "set_value_at_indices": ["name", "inds", "src"],
    **{f"get_grid_{what}": ["grid"] for what in ("rank", "size", "type", "node_count",
                                                 "edge_count", "face_count")},
    **{f"get_grid_{what}": ["grid", what] for what in ("shape", "spacing", "origin", "x", "y",
                                                       "z", "edge_nodes", "face_edges",
                                                       "face_nodes", "nodes_per_face")},
}

STAND_IN = "import abc\n\nclass Bmi(abc.ABC):\n" + "".join(
    f"    @abc.abstractmethod\n    def {name}(self{''.join(', ' + a for a in args)}):\n"
    f"        ...\n" for name, args in BMI_FUNCTIONS.items())


def test_the_stand_in_has_the_41_functions():
    assert len(BMI_FUNCTIONS) == 41


def test_a_bmipy_class_where_bmipy_is_found(folder):
    (folder / "bmipy").mkdir()
    (folder / "bmipy" / "__init__.py").write_text(STAND_IN)
    script = (
        "import bmipy, inspect, lumora\n"
        "b = lumora.Bmi()\n"  # an abstract function left out would raise here
        "assert isinstance(b, bmipy.Bmi)\n"
        "for name in bmipy.Bmi.__abstractmethods__:\n"
        "    assert (list(inspect.signature(getattr(lumora.Bmi, name)).parameters)\n"
        "            == list(inspect.signature(getattr(bmipy.Bmi, name)).parameters)), name\n"
        "print(len(bmipy.Bmi.__abstractmethods__))\n")
    path = os.pathsep.join([str(folder), os.environ.get("PYTHONPATH", "")])
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                          env={**os.environ, "PYTHONPATH": path}, timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "41"


def test_without_bmipy_every_function_is_there_and_says_what_it_does(folder):
    assert lumora.Bmi.__mro__[1:] == (object,) or "bmipy" in sys.modules
    for name in BMI_FUNCTIONS:
        function = getattr(lumora.Bmi, name)
        assert len(function.__doc__ or "") > 2, name
    bmi = lumora.Bmi()
    assert repr(bmi) == "<lumora.Bmi, not initialized>"
    bmi.initialize(config(folder, EXAMPLES / "tidal.in"))
    bmi.update_until(600)
    assert repr(bmi) == "<lumora.Bmi MODE 10, 75 data lines, at 600 of 135000 s>"


def test_stepping_to_the_end_time_past_a_rejected_line(folder):
    def line(dt, salinity):
        return f"{dt} 7 2.0 0.3 1. 0. 0. 0. 0. 0. 0. 0. 0. 0. {salinity} 10. 0. 0.\n"

    text, _ = first_line(7)
    (folder / "rejected.in").write_text(text + line(120, 30.) + line(600, 50.) + line(120, 30.))
    expected = lumora.run(folder / "rejected.in").table
    bmi = lumora.Bmi()
    bmi.initialize(config(folder, "rejected.in"))
    assert bmi.get_end_time() == expected["time"].max() == 240  # the salinity-50 line takes none
    while bmi.get_current_time() < bmi.get_end_time():
        bmi.update()
    assert bmi.get_value(TCONC, np.empty(1))[0] == expected["tconc"].iloc[-1]


def test_forcing_the_boundary_layer_refuses_raises_instead_of_rejecting_the_line(folder):
    text, _ = first_line(7)
    calm = "7 2. 0.3 1. 0. 0. 0. 0. 0. 0. 0. 0. 0. 30. 10. 0. 0.\n"
    (folder / "calm.in").write_text(text + "120 " + calm + "120 " + calm)
    bmi = lumora.Bmi()
    bmi.initialize(config(folder, "calm.in", "[params]\nZ0COH = 0\n"))
    bmi.update()
    for when in ("within a line", "at a new line"):
        time = bmi.get_current_time()
        bmi.set_value("sea_surface_water_wave__height", 0.5)
        bmi.set_value("sea_surface_water_wave__period", 6.0)
        with pytest.raises(lumora.Error, match="boundary layer does not converge"):
            bmi.update()
        assert bmi.get_current_time() == time, when
        bmi.set_value("sea_surface_water_wave__height", 0.0)
        bmi.update()
        assert bmi.get_value(ERROR, np.zeros(1, dtype=np.int32))[0] == 0, when
