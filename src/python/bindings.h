// The parts of the lumora extension module, each bound in its own file.
#pragma once

#include <pybind11/pybind11.h>

#include <string>

#include "lumora/lumora.h"

namespace lumora::python {

// A path given as str, bytes or os.PathLike; ValueError for one that holds a
// NUL, which the file system would take as its end.
std::string fspath(pybind11::handle path);
// The same check for a path given as text.
void check_path(const std::string& path);

void bind_case(pybind11::module_& module);  // FirstLine, Case
void bind_run(pybind11::module_& module);   // Parameters, the column tables, a run and its files
void bind_bmi(pybind11::module_& module);   // the Basic Model Interface

}  // namespace lumora::python

// Parameters, FirstLine and Case as arguments (self included) are checked to
// be made: an object from T.__new__ alone, before its __init__ or
// __setstate__, holds no value, and reading it would read memory that holds
// none. Such an object raises TypeError instead.
namespace pybind11::detail {

template <typename T>
class made_caster : public type_caster_base<T> {
 public:
  bool load(handle src, bool convert) {
    if (!type_caster_base<T>::load(src, convert)) return false;
    if (!src.is_none()) {
      const value_and_holder made =
          reinterpret_cast<instance*>(src.ptr())->get_value_and_holder(this->typeinfo, false);
      if (made && !made.holder_constructed()) {
        throw type_error(std::string(Py_TYPE(src.ptr())->tp_name) +
                         " object was never made (created by __new__ without its state)");
      }
    }
    return true;
  }
};

template <>
class type_caster<lumora::Parameters> : public made_caster<lumora::Parameters> {};
template <>
class type_caster<lumora::FirstLine> : public made_caster<lumora::FirstLine> {};
template <>
class type_caster<lumora::Case> : public made_caster<lumora::Case> {};

}  // namespace pybind11::detail

namespace lumora::python {

// Pickles of protocol 0 and 1 would make the object through object.__new__,
// which a bound class cannot take: they raise TypeError; 2 and above pickle
// through the class's state.
inline void pickle_from_protocol_2(pybind11::object bound) {
  const pybind11::cpp_function reduce(
      [](pybind11::object self, int protocol) {
        if (protocol < 2) {
          throw pybind11::type_error(std::string(Py_TYPE(self.ptr())->tp_name) +
                                     " pickles with protocol 2 or higher, not " +
                                     std::to_string(protocol));
        }
        return pybind11::module_::import("builtins")
            .attr("object")
            .attr("__reduce_ex__")(self, protocol);
      },
      pybind11::is_method(bound), pybind11::name("__reduce_ex__"), pybind11::arg("protocol"));
  pybind11::setattr(bound, "__reduce_ex__", reduce);
}

}  // namespace lumora::python
