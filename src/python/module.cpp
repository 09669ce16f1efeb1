// The extension module lumora._lumora: the engine for Python. Every
// lumora::Error becomes lumora.Error (a RuntimeError) with the program's
// message, its framing blanks and line ends trimmed.
#include <pybind11/pybind11.h>

#include "lumora/lumora.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace lumora::python {

std::string fspath(py::handle path) {
  // The bytes the file system takes (a str is encoded as os.open would).
  std::string text = py::bytes(py::module_::import("os").attr("fsencode")(path));
  check_path(text);
  return text;
}

void check_path(const std::string& path) {
  if (path.find('\0') != std::string::npos) throw py::value_error("embedded null byte in a path");
}

namespace {

std::string trimmed(const char* message) {
  std::string text = message;
  const std::size_t begin = text.find_first_not_of(" \n");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \n") - begin + 1);
}

}  // namespace

}  // namespace lumora::python

PYBIND11_MODULE(_lumora, module) {
  module.doc() = "The Lumora engine: cases, parameters, runs and the Basic Model Interface.";
  module.attr("__version__") = LUMORA_VERSION;
  py::exception<lumora::Error> error(module, "Error", PyExc_RuntimeError);
  error.doc() = "A failure, with the message the lumora program prints for it.";
  py::register_exception_translator([](std::exception_ptr pointer) {
    try {
      if (pointer) std::rethrow_exception(pointer);
    } catch (const lumora::Error& e) {
      const py::object type = py::module_::import("lumora._lumora").attr("Error");
      PyErr_SetString(type.ptr(), lumora::python::trimmed(e.what()).c_str());
    }
  });
  lumora::python::bind_case(module);
  lumora::python::bind_run(module);
  lumora::python::bind_bmi(module);
}
