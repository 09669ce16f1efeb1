// The Basic Model Interface for Python over the C++ one: arrays are numpy
// arrays whose type and size are checked before any memory is touched.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bmi/lumora_bmi.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace lumora::python {

namespace {

// Asks numpy for the name a Python user knows, such as "float64"; used in the messages and as the
// answer of get_var_type.
std::string dtype_name(const py::dtype& dtype) { return py::cast<std::string>(dtype.attr("name")); }

// Every type name other than "int" is taken as double, so a further type in the model would need a
// case here and in the getters that branch on "int".
py::dtype var_dtype(LumoraBmi& bmi, const std::string& name) {
  return bmi.GetVarType(name) == "int" ? py::dtype::of<std::int32_t>() : py::dtype::of<double>();
}

// The number of values, not bytes: a variable has one value per point of the grid it lies on.
int var_size(LumoraBmi& bmi, const std::string& name) {
  return bmi.GetGridSize(bmi.GetVarGrid(name));
}

// Integers go out into any signed integer array of 4 or 8 bytes (np.intc,
// and np.int64, numpy's default), the values converted.
bool takes(const py::dtype& wanted, const py::dtype& given) {
  // The kind 'i' keeps unsigned and floating-point arrays out. The two widths are those
  // write_values can fill; a third one allowed here would need its own copy there.
  if (wanted.is(py::dtype::of<std::int32_t>())) {
    return given.kind() == 'i' && (given.itemsize() == 4 || given.itemsize() == 8);
  }
  // Compares the dtype objects themselves, so nothing is converted: a float32 array is refused
  // where the model gives doubles.
  return given.is(wanted);
}

// Keeps the message in step with takes: a variable of int32 is also written into int64, so both
// are named.
std::string wanted_name(const py::dtype& wanted) {
  return wanted.is(py::dtype::of<std::int32_t>()) ? "int32 or int64" : dtype_name(wanted);
}

// An array the model writes `count` values of type `dtype` into.
void check_destination(const py::array& array, const py::dtype& dtype, py::ssize_t count,
                       const std::string& what) {
  // Type first, then size, then layout, so the message names the most basic mismatch when there
  // are several.
  if (!takes(dtype, array.dtype())) {
    throw py::type_error(what + " takes an array of " + wanted_name(dtype) + ", not " +
                         dtype_name(array.dtype()));
  }
  // Only the total is compared, not the shape: a 2 by 3 array passes for 6 values and is filled
  // row by row.
  if (array.size() != count) {
    throw py::value_error(what + " takes an array of " + std::to_string(count) + " values, not " +
                          std::to_string(array.size()));
  }
  // The values are written one after the other through a plain pointer. A view with strides, such
  // as every second element of an array, would have the elements between overwritten.
  if (!array.writeable() || !(array.flags() & py::array::c_style)) {
    throw py::value_error(what + " takes a writeable contiguous array");
  }
}

// Writes `values` into a destination checked for them.
template <typename T>
py::array write_values(py::array dest, const std::vector<T>& values, const std::string& what) {
  // The check must come before the copy, which trusts the size and width of dest. Nothing is
  // written when it throws.
  check_destination(dest, py::dtype::of<T>(), static_cast<py::ssize_t>(values.size()), what);
  // After the check the width can differ from T in one case only: int32 values going into an int64
  // array, where std::copy widens each one.
  if (dest.itemsize() == sizeof(T)) {
    std::copy(values.begin(), values.end(), static_cast<T*>(dest.mutable_data()));
  } else {
    std::copy(values.begin(), values.end(), static_cast<std::int64_t*>(dest.mutable_data()));
  }
  // The caller's own array, not a copy: py::array is a reference to the numpy object.
  return dest;
}

// An array the model reads `count` values of type `dtype` from.
void check_source(const py::array& array, const py::dtype& dtype, py::ssize_t count,
                  const std::string& what) {
  // Stricter than for a destination: the model reads this memory directly with no converting step
  // between, so an int64 array is refused for an int32 variable.
  if (!array.dtype().is(dtype)) {
    throw py::type_error(what + " takes an array of " + dtype_name(dtype) + ", not " +
                         dtype_name(array.dtype()));
  }
  if (array.size() != count) {
    throw py::value_error(what + " takes " + std::to_string(count) + " values, not " +
                          std::to_string(array.size()));
  }
  // Contiguous because the model gets only a pointer to the first value. Writeable is not asked
  // for, so a read-only array can serve as a source.
  if (!(array.flags() & py::array::c_style)) {
    throw py::value_error(what + " takes a contiguous array");
  }
}

using Indices = py::array_t<int, py::array::c_style | py::array::forcecast>;

// The model fills `count` values first, so that its own message (a grid that
// does not exist, an axis it has not) comes before any about the array.
template <typename T, typename Filler>
py::array fill_grid(py::array dest, py::ssize_t count, const char* what, Filler fill) {
  // The buffer has the size the model needs whatever the caller passed, so a wrong array cannot be
  // overrun, and dest stays as it was if fill throws.
  std::vector<T> values(static_cast<std::size_t>(count));
  fill(values.data());
  return write_values(dest, values, what);
}

}  // namespace

void bind_bmi(py::module_& m) {
  using B = LumoraBmi;
  // Methods that pass only numbers and strings are bound directly. Those that hand array memory to
  // the model go through a lambda that checks the array or fills a buffer of the right size, since
  // the C++ side sees a bare pointer.
  py::class_<B>(m, "_Bmi")
      .def(py::init<>())
      // The GIL stays held: a sub-step is shorter than handing it over, and
      // another thread cannot finalize the model under an update.
      .def("initialize", [](B& b, py::handle config) { b.Initialize(fspath(config)); })
      .def("update", &B::Update)
      .def("update_until",
           [](B& b, double time) {
             // An empty text means the time is accepted. Otherwise the first and last characters
             // are dropped, 5 characters giving the middle 3, and the rest becomes a ValueError.
             // Asking before UpdateUntil means a refused time starts no update.
             const std::string refusal = b.refuses_until(time);
             if (!refusal.empty()) throw py::value_error(refusal.substr(1, refusal.size() - 2));
             b.UpdateUntil(time);
           })
      .def("finalize", &B::Finalize)
      .def("finished", &B::finished)
      .def("_describe",
           [](B& b) -> py::object {
             // input() is asked first, so a model without a case ends in the catch and Python gets
             // None instead of an exception.
             try {
               const Case& input = b.input();
               const std::size_t lines =
                   input.hydrodynamic() ? input.hydro_lines().size() : input.stress_lines().size();
               return py::make_tuple(input.mode(), lines, b.GetCurrentTime(), b.GetEndTime());
             } catch (const Error&) {
               return py::none();  // not initialized
             }
           })
      .def("get_component_name", &B::GetComponentName)
      .def("get_input_item_count", &B::GetInputItemCount)
      .def("get_output_item_count", &B::GetOutputItemCount)
      .def("get_input_var_names", [](B& b) { return py::tuple(py::cast(b.GetInputVarNames())); })
      .def("get_output_var_names", [](B& b) { return py::tuple(py::cast(b.GetOutputVarNames())); })
      .def("get_var_grid", &B::GetVarGrid)
      .def("get_var_type",
           [](B& b, const std::string& name) { return dtype_name(var_dtype(b, name)); })
      .def("get_var_units", &B::GetVarUnits)
      .def("get_var_itemsize", &B::GetVarItemsize)
      .def("get_var_nbytes", &B::GetVarNbytes)
      .def("get_var_location", &B::GetVarLocation)
      .def("get_current_time", &B::GetCurrentTime)
      .def("get_start_time", &B::GetStartTime)
      .def("get_end_time", &B::GetEndTime)
      .def("get_time_units", &B::GetTimeUnits)
      .def("get_time_step", &B::GetTimeStep)
      .def("get_value",
           [](B& b, const std::string& name, py::array dest) {
             // Integers go through a buffer of int32, because dest may be int64 and the model
             // writes only its own width; write_values then checks dest.
             if (b.GetVarType(name) == "int") {
               std::vector<std::int32_t> values(static_cast<std::size_t>(var_size(b, name)));
               b.GetValue(name, values.data());
               return write_values(dest, values, "get_value");
             }
             // Doubles go straight into dest without a buffer, so the check has to come before the
             // model writes.
             check_destination(dest, var_dtype(b, name), var_size(b, name), "get_value");
             b.GetValue(name, dest.mutable_data());
             return dest;
           })
      .def("get_value_ptr",
           [](B& b, const std::string& name) {
             // Fetched once and used for both the view's type and its stride, so the two agree.
             const py::dtype dtype = var_dtype(b, name);
             // A view of the model's own values that holds their block: it
             // outlives finalize and a new initialize (then shows the last
             // values). Read-only, since an input changes through set_value.
             auto* owner = new std::shared_ptr<void>(b.GetValueOwner(name));
             // The capsule owns the heap-allocated shared_ptr, not the values: when the last view
             // goes, deleting it gives up one share of the block, which lives on while the model
             // holds another.
             py::capsule keep(owner, [](void* p) { delete static_cast<std::shared_ptr<void>*>(p); });
             // Passing keep as the base makes pybind11 wrap the memory; without a base it would
             // copy the values, and the view would no longer follow the model.
             py::array view(dtype, {static_cast<py::ssize_t>(var_size(b, name))},
                            {static_cast<py::ssize_t>(dtype.itemsize())}, owner->get(), keep);
             // pybind11 marks an array over a capsule as writeable, so the flag has to be cleared
             // by hand.
             view.attr("setflags")(py::arg("write") = false);
             return view;
           })
      .def("get_value_at_indices",
           [](B& b, const std::string& name, py::array dest, const Indices& inds) {
             // As in get_value, with one buffer element per index instead of one per grid point.
             if (b.GetVarType(name) == "int") {
               std::vector<std::int32_t> values(static_cast<std::size_t>(inds.size()));
               b.GetValueAtIndices(name, values.data(), const_cast<int*>(inds.data()),
                                   static_cast<int>(inds.size()));
               return write_values(dest, values, "get_value_at_indices");
             }
             // The size wanted is that of inds: three indices need a dest of 3 values, however
             // large the variable is.
             check_destination(dest, var_dtype(b, name), inds.size(), "get_value_at_indices");
             b.GetValueAtIndices(name, dest.mutable_data(), const_cast<int*>(inds.data()),
                                 static_cast<int>(inds.size()));
             return dest;
           })
      .def("set_value",
           [](B& b, const std::string& name, const py::array& src) {
             // The whole variable is replaced, so src needs a value for every grid point; the
             // check precedes the call because SetValue is given no length.
             check_source(src, var_dtype(b, name), var_size(b, name), "set_value");
             b.SetValue(name, const_cast<void*>(src.data()));
           })
      .def("set_value_at_indices",
           [](B& b, const std::string& name, const Indices& inds, const py::array& src) {
             // src pairs with inds, not with the grid: its value k belongs to index k, so both
             // have the same count.
             check_source(src, var_dtype(b, name), inds.size(), "set_value_at_indices");
             b.SetValueAtIndices(name, const_cast<int*>(inds.data()), static_cast<int>(inds.size()),
                                 const_cast<void*>(src.data()));
           })
      .def("get_grid_rank", &B::GetGridRank)
      .def("get_grid_size", &B::GetGridSize)
      .def("get_grid_type", &B::GetGridType)
      .def("get_grid_shape",
           [](B& b, int grid, py::array shape) {
             // One extent per dimension, so the rank gives the length. It is asked first, which
             // lets the model judge the grid number before the array is looked at.
             return fill_grid<int>(shape, b.GetGridRank(grid), "get_grid_shape",
                                   [&](int* p) { b.GetGridShape(grid, p); });
           })
      .def("get_grid_spacing",
           [](B& b, int grid, py::array) {
             // The array passed in is neither checked nor written: the model is called with a null
             // pointer, and Python gets None if that call returns.
             b.GetGridSpacing(grid, nullptr);
             return py::none();
           })
      .def("get_grid_origin",
           [](B& b, int grid, py::array) {
             b.GetGridOrigin(grid, nullptr);
             return py::none();
           })
      .def("get_grid_x",
           [](B& b, int grid, py::array x) {
             // One coordinate for each grid point; the same count serves y and z below.
             return fill_grid<double>(x, b.GetGridSize(grid), "get_grid_x",
                                      [&](double* p) { b.GetGridX(grid, p); });
           })
      .def("get_grid_y",
           [](B& b, int grid, py::array y) {
             return fill_grid<double>(y, b.GetGridSize(grid), "get_grid_y",
                                      [&](double* p) { b.GetGridY(grid, p); });
           })
      .def("get_grid_z",
           [](B& b, int grid, py::array z) {
             return fill_grid<double>(z, b.GetGridSize(grid), "get_grid_z",
                                      [&](double* p) { b.GetGridZ(grid, p); });
           })
      .def("get_grid_node_count", &B::GetGridNodeCount)
      .def("get_grid_edge_count", &B::GetGridEdgeCount)
      .def("get_grid_face_count", &B::GetGridFaceCount)
      .def("get_grid_edge_nodes",
           [](B& b, int grid, py::array out) {
             // Two node numbers per edge: a grid of 3 edges takes an array of 6.
             return fill_grid<int>(out, 2 * b.GetGridEdgeCount(grid), "get_grid_edge_nodes",
                                   [&](int* p) { b.GetGridEdgeNodes(grid, p); });
           })
      .def("get_grid_face_edges",
           [](B& b, int grid, py::array out) {
             // With a count of 0 only an empty array fits, and the model's answer is asked for
             // before that is checked. The face nodes below work the same way.
             return fill_grid<int>(out, 0, "get_grid_face_edges",
                                   [&](int* p) { b.GetGridFaceEdges(grid, p); });
           })
      .def("get_grid_face_nodes",
           [](B& b, int grid, py::array out) {
             return fill_grid<int>(out, 0, "get_grid_face_nodes",
                                   [&](int* p) { b.GetGridFaceNodes(grid, p); });
           })
      .def("get_grid_nodes_per_face", [](B& b, int grid, py::array out) {
        // One number for each face, so the array is empty for a grid without faces.
        return fill_grid<int>(out, b.GetGridFaceCount(grid), "get_grid_nodes_per_face",
                              [&](int* p) { b.GetGridNodesPerFace(grid, p); });
      });
}

}  // namespace lumora::python
