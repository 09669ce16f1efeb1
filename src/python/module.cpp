// The extension module lumora._lumora: the engine for Python. Every
// lumora::Error becomes lumora.Error (a RuntimeError): its text is the plain
// message, and its console_text attribute the lumora program's text for it,
// byte for byte.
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

}  // namespace lumora::python

PYBIND11_MODULE(_lumora, module) {
  module.doc() = "The Lumora engine: cases, parameters, runs and the Basic Model Interface.";
  module.attr("__version__") = LUMORA_VERSION;
  py::exception<lumora::Error> error(module, "Error", PyExc_RuntimeError);
  error.doc() =
      "A failure. str() gives its message, on one line; the attribute console_text holds the "
      "text the lumora program prints for it, byte for byte (a leading blank, line ends, and "
      "where there is one the table or the command-line hint the program shows with it).";
  error.attr("console_text") = "";
  py::register_exception_translator([](std::exception_ptr pointer) {
    try {
      if (pointer) std::rethrow_exception(pointer);
    } catch (const lumora::Error& e) {
      const py::object type = py::module_::import("lumora._lumora").attr("Error");
      const py::object raised = type(e.what());
      raised.attr("console_text") = e.console();
      PyErr_SetObject(type.ptr(), raised.ptr());
    }
  });
  lumora::python::bind_case(module);
  lumora::python::bind_run(module);
  lumora::python::bind_bmi(module);
}
