// The parts of the lumora extension module, each bound in its own file.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace lumora::python {

// A path given as str or os.PathLike.
std::string fspath(pybind11::handle path);

void bind_case(pybind11::module_& module);  // FirstLine, Case
void bind_run(pybind11::module_& module);   // Parameters, the column tables, a run and its files
void bind_bmi(pybind11::module_& module);   // the Basic Model Interface

}  // namespace lumora::python
