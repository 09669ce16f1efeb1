// The Basic Model Interface for Python over the C++ one: arrays are numpy
// arrays whose type and size are checked before any memory is touched.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "bmi/lumora_bmi.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace lumora::python {

namespace {

std::string dtype_name(const py::dtype& dtype) { return py::cast<std::string>(dtype.attr("name")); }

py::dtype var_dtype(LumoraBmi& bmi, const std::string& name) {
  return bmi.GetVarType(name) == "int" ? py::dtype::of<std::int32_t>() : py::dtype::of<double>();
}

int var_size(LumoraBmi& bmi, const std::string& name) {
  return bmi.GetGridSize(bmi.GetVarGrid(name));
}

// An array the model writes `count` values of type `dtype` into.
void check_destination(const py::array& array, const py::dtype& dtype, py::ssize_t count,
                       const std::string& what) {
  if (!array.dtype().is(dtype)) {
    throw py::type_error(what + " takes an array of " + dtype_name(dtype) + ", not " +
                         dtype_name(array.dtype()));
  }
  if (array.size() != count) {
    throw py::value_error(what + " takes an array of " + std::to_string(count) + " values, not " +
                          std::to_string(array.size()));
  }
  if (!array.writeable() || !(array.flags() & py::array::c_style)) {
    throw py::value_error(what + " takes a writeable contiguous array");
  }
}

// An array the model reads `count` values of type `dtype` from.
void check_source(const py::array& array, const py::dtype& dtype, py::ssize_t count,
                  const std::string& what) {
  if (!array.dtype().is(dtype)) {
    throw py::type_error(what + " takes an array of " + dtype_name(dtype) + ", not " +
                         dtype_name(array.dtype()));
  }
  if (array.size() != count) {
    throw py::value_error(what + " takes " + std::to_string(count) + " values, not " +
                          std::to_string(array.size()));
  }
  if (!(array.flags() & py::array::c_style)) {
    throw py::value_error(what + " takes a contiguous array");
  }
}

using Indices = py::array_t<int, py::array::c_style | py::array::forcecast>;

template <typename Filler>
py::array fill_grid(LumoraBmi& bmi, int grid, py::array dest, py::dtype dtype, py::ssize_t count,
                    const char* what, Filler fill) {
  bmi.GetGridRank(grid);  // Error for a grid that does not exist
  check_destination(dest, dtype, count, what);
  fill(dest.mutable_data());
  return dest;
}

}  // namespace

void bind_bmi(py::module_& m) {
  using B = LumoraBmi;
  py::class_<B>(m, "_Bmi")
      .def(py::init<>())
      // The GIL stays held: a sub-step is shorter than handing it over, and
      // another thread cannot finalize the model under an update.
      .def("initialize", [](B& b, py::handle config) { b.Initialize(fspath(config)); })
      .def("update", &B::Update)
      .def("update_until", &B::UpdateUntil)
      .def("finalize", &B::Finalize)
      .def("finished", &B::finished)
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
             check_destination(dest, var_dtype(b, name), var_size(b, name), "get_value");
             b.GetValue(name, dest.mutable_data());
             return dest;
           })
      .def("get_value_ptr",
           [](B& b, const std::string& name) {
             const py::dtype dtype = var_dtype(b, name);
             // A view of the model's own values that holds their block: it
             // outlives finalize and a new initialize (then shows the last
             // values). Read-only, since an input changes through set_value.
             auto* owner = new std::shared_ptr<void>(b.GetValueOwner(name));
             py::capsule keep(owner, [](void* p) { delete static_cast<std::shared_ptr<void>*>(p); });
             py::array view(dtype, {static_cast<py::ssize_t>(var_size(b, name))},
                            {static_cast<py::ssize_t>(dtype.itemsize())}, owner->get(), keep);
             view.attr("setflags")(py::arg("write") = false);
             return view;
           })
      .def("get_value_at_indices",
           [](B& b, const std::string& name, py::array dest, const Indices& inds) {
             check_destination(dest, var_dtype(b, name), inds.size(), "get_value_at_indices");
             b.GetValueAtIndices(name, dest.mutable_data(), const_cast<int*>(inds.data()),
                                 static_cast<int>(inds.size()));
             return dest;
           })
      .def("set_value",
           [](B& b, const std::string& name, const py::array& src) {
             check_source(src, var_dtype(b, name), var_size(b, name), "set_value");
             b.SetValue(name, const_cast<void*>(src.data()));
           })
      .def("set_value_at_indices",
           [](B& b, const std::string& name, const Indices& inds, const py::array& src) {
             check_source(src, var_dtype(b, name), inds.size(), "set_value_at_indices");
             b.SetValueAtIndices(name, const_cast<int*>(inds.data()), static_cast<int>(inds.size()),
                                 const_cast<void*>(src.data()));
           })
      .def("get_grid_rank", &B::GetGridRank)
      .def("get_grid_size", &B::GetGridSize)
      .def("get_grid_type", &B::GetGridType)
      .def("get_grid_shape",
           [](B& b, int grid, py::array shape) {
             return fill_grid(b, grid, shape, py::dtype::of<int>(), b.GetGridRank(grid),
                              "get_grid_shape",
                              [&](void* p) { b.GetGridShape(grid, static_cast<int*>(p)); });
           })
      .def("get_grid_spacing",
           [](B& b, int grid, py::array) {
             b.GetGridSpacing(grid, nullptr);
             return py::none();
           })
      .def("get_grid_origin",
           [](B& b, int grid, py::array) {
             b.GetGridOrigin(grid, nullptr);
             return py::none();
           })
      .def("get_grid_x",
           [](B& b, int grid, py::array) {
             b.GetGridX(grid, nullptr);
             return py::none();
           })
      .def("get_grid_y",
           [](B& b, int grid, py::array) {
             b.GetGridY(grid, nullptr);
             return py::none();
           })
      .def("get_grid_z",
           [](B& b, int grid, py::array) {
             b.GetGridZ(grid, nullptr);
             return py::none();
           })
      .def("get_grid_node_count", &B::GetGridNodeCount)
      .def("get_grid_edge_count", &B::GetGridEdgeCount)
      .def("get_grid_face_count", &B::GetGridFaceCount)
      .def("get_grid_edge_nodes",
           [](B& b, int grid, py::array out) {
             return fill_grid(b, grid, out, py::dtype::of<int>(), 2 * b.GetGridEdgeCount(grid),
                              "get_grid_edge_nodes",
                              [&](void* p) { b.GetGridEdgeNodes(grid, static_cast<int*>(p)); });
           })
      .def("get_grid_face_edges",
           [](B& b, int grid, py::array out) {
             return fill_grid(b, grid, out, py::dtype::of<int>(), 0, "get_grid_face_edges",
                              [&](void* p) { b.GetGridFaceEdges(grid, static_cast<int*>(p)); });
           })
      .def("get_grid_face_nodes",
           [](B& b, int grid, py::array out) {
             return fill_grid(b, grid, out, py::dtype::of<int>(), 0, "get_grid_face_nodes",
                              [&](void* p) { b.GetGridFaceNodes(grid, static_cast<int*>(p)); });
           })
      .def("get_grid_nodes_per_face", [](B& b, int grid, py::array out) {
        return fill_grid(b, grid, out, py::dtype::of<int>(), b.GetGridFaceCount(grid),
                         "get_grid_nodes_per_face",
                         [&](void* p) { b.GetGridNodesPerFace(grid, static_cast<int*>(p)); });
      });
}

}  // namespace lumora::python
