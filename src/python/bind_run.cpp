// Parameters, the column tables, a run kept in memory (the GIL released while
// it runs) and the files of a run, written by the program's own file sink.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <vector>

#include "files/output.h"
#include "files/output_lines.h"
#include "lumora/columns.h"
#include "lumora/lumora.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace lumora::python {

namespace {

// The lines of a run, each table in one block of doubles that numpy takes
// over without a copy.
class FlatSink : public Sink {
 public:
  void line(const CohesiveLine& line, const CoreLine* core) override {
    append(*tab_, cohesive_values(line));
    if (core != nullptr) {
      append(*da1_, da1_values(*core));
      append(*da2_, da2_values(*core));
    }
  }
  void rejected(int input_line, const ErrList& codes) override {
    code_lines_.push_back(code_line(input_line, codes));
  }

  py::array tab() { return table(tab_, table_columns().size()); }
  py::array da1() { return table(da1_, da1_columns().size()); }
  py::array da2() { return table(da2_, da2_columns().size()); }
  const std::vector<std::string>& code_lines() const { return code_lines_; }

 private:
  using Block = std::vector<double>;

  static void append(Block& block, const std::vector<double>& values) {
    block.insert(block.end(), values.begin(), values.end());
  }

  static py::array table(std::unique_ptr<Block>& block, std::size_t columns) {
    Block* owned = block.release();
    block = std::make_unique<Block>();
    py::capsule owner(owned, [](void* p) { delete static_cast<Block*>(p); });
    const auto rows = static_cast<py::ssize_t>(owned->size() / columns);
    return py::array_t<double>({rows, static_cast<py::ssize_t>(columns)}, owned->data(), owner);
  }

  std::unique_ptr<Block> tab_ = std::make_unique<Block>();
  std::unique_ptr<Block> da1_ = std::make_unique<Block>();
  std::unique_ptr<Block> da2_ = std::make_unique<Block>();
  std::vector<std::string> code_lines_;
};

py::tuple run(const Case& input, const Parameters& parameters) {
  FlatSink sink;
  {
    py::gil_scoped_release unlocked;
    Simulation(parameters, input).run(sink);
  }
  py::object da1 = py::none(), da2 = py::none();
  if (input.hydrodynamic()) {
    da1 = sink.da1();
    da2 = sink.da2();
  }
  return py::make_tuple(sink.tab(), da1, da2, sink.code_lines());
}

// The files the program writes for this run: the simulation runs again into
// the program's own file sink, so the bytes are the program's.
// The parameter-file log is the caller's: Parameters that travelled to
// another process have lost theirs.
void write(const Case& input, const Parameters& parameters, const std::string& parameter_log,
           const std::string& base, const std::string& infile, const std::string& constfile) {
  py::gil_scoped_release unlocked;
  check_no_overwrite(output_file_names(base, input.mode()), infile, constfile);
  Output output(base, input.mode(), input.first().comment);
  output.txt().write_lines(parameter_log);
  try {
    Simulation(parameters, input).run(output);
  } catch (const NotFinite& stop) {
    // The files keep the lines before it, as the program's do.
    output.close();
    throw Error(" The run stopped at time " + std::to_string(stop.last_time) +
                " s: a result is not a finite number.\n");
  }
  output.close();
}

py::list columns(std::span<const Column> table) {
  py::list list;
  for (const Column& c : table) {
    list.append(
        py::make_tuple(c.name, std::string(c.unit), std::string(c.meaning), c.integer, c.number));
  }
  return list;
}

}  // namespace

void bind_run(py::module_& m) {
  py::class_<Parameters>(m, "Parameters",
                         "The cohesive parameters of a run: the defaults, then what a parameter "
                         "file or set() changes.")
      .def(py::init<>())
      .def(py::init<const Parameters&>())
      .def_static(
          "from_file", [](py::handle path) { return Parameters::from_file(fspath(path)); },
          py::arg("path"), "The defaults with a parameter file applied.")
      .def(
          "apply_file", [](Parameters& p, py::handle path) { p.apply_file(fspath(path)); },
          py::arg("path"))
      .def("set", &Parameters::set, py::arg("key"), py::arg("value"))
      .def("get", &Parameters::get, py::arg("key"))
      .def_property_readonly("log", &Parameters::log,
                             "the .txt log of the last parameter file applied")
      // Pickled as the values of the keys: a copy that travels has no log.
      .def(py::pickle(
          [](const Parameters& p) {
            std::vector<double> values;
            for (const ParameterInfo& info : parameter_table()) values.push_back(p.get(info.key));
            return values;
          },
          [](const std::vector<double>& values) {
            const auto table = parameter_table();
            if (values.size() != table.size()) throw py::value_error("not the state of Parameters");
            Parameters p;
            for (std::size_t i = 0; i < table.size(); ++i) p.set(table[i].key, values[i]);
            return p;
          }));

  m.def("_parameter_table", [] {
    py::list list;
    const Parameters defaults;
    for (const ParameterInfo& info : parameter_table()) {
      list.append(py::make_tuple(std::string(info.key), defaults.get(info.key),
                                 std::string(info.unit), std::string(info.meaning), info.integer,
                                 std::string(info.domain)));
    }
    return list;
  });
  m.def("_table_columns", [] { return columns(table_columns()); });
  m.def("_da1_columns", [] { return columns(da1_columns()); });
  m.def("_da2_columns", [] { return columns(da2_columns()); });
  m.def("_run", &run, py::arg("case"), py::arg("parameters"));
  m.def("_write", &write, py::arg("case"), py::arg("parameters"), py::arg("parameter_log"),
        py::arg("base"), py::arg("infile"), py::arg("constfile"));
}

}  // namespace lumora::python
