// Parameters, the column tables, a run kept in memory (the GIL released while
// it runs and its tables are made: see run_tables.h) and the files of a run,
// written by the program's own file sink.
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
#include "python/run_tables.h"

namespace py = pybind11;

namespace lumora::python {

namespace {

py::tuple run(const Case& input, const Parameters& parameters, std::int64_t every_lines,
              std::int64_t every_seconds, bool poll_signals) {
  if (every_lines < 1 || every_seconds < 0) throw py::value_error("every takes a count above 0");
  RunTables tables({every_lines, every_seconds, poll_signals});
  {
    py::gil_scoped_release unlocked;
    Simulation(parameters, input).run(tables);
    tables.finish();
  }
  return tables.arrays(input.hydrodynamic());
}

// The files the program writes for this run: the simulation runs again into
// the program's own file sink, so the bytes are the program's.
// The parameter-file log is the caller's: Parameters that travelled to
// another process have lost theirs.
void write(const Case& input, const Parameters& parameters, const std::string& parameter_log,
           const std::string& base, const std::string& infile, const std::string& constfile) {
  for (const std::string* path : {&base, &infile, &constfile}) check_path(*path);
  py::gil_scoped_release unlocked;
  check_no_overwrite(output_file_names(base, input.mode()), infile, constfile);
  Output output(base, input.mode(), input.first().comment);
  output.txt().write_lines(parameter_log);
  // A run that stops (a result not finite) leaves the files with the lines
  // before it, as the program's: the sink writes them as the Error unwinds.
  Simulation(parameters, input).run(output);
  output.close();
}

py::list columns(std::span<const Column> table) {
  py::list list;
  for (const Column& c : table) {
    const char* group = c.group == ColumnGroup::classes    ? "settling_class"
                        : c.group == ColumnGroup::bed_rows ? "bed_row"
                                                           : "";
    list.append(py::make_tuple(c.name, std::string(c.unit), std::string(c.meaning), c.integer,
                               c.number, std::string(c.udunits), std::string(c.standard_name),
                               group, c.computed));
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
  pickle_from_protocol_2(m.attr("Parameters"));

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
  m.def("_code_text", &errtext, py::arg("code"), "The text of an error or warning code.");
  m.def("_run", &run, py::arg("case"), py::arg("parameters"), py::arg("every_lines") = 1,
        py::arg("every_seconds") = 0, py::arg("poll_signals") = false);
  m.def("_write", &write, py::arg("case"), py::arg("parameters"), py::arg("parameter_log"),
        py::arg("base"), py::arg("infile"), py::arg("constfile"));
}

}  // namespace lumora::python
