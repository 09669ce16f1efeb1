// FirstLine and Case for Python: the first lines as attributes, a case read
// from a file or a text, or made from columns of data lines.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "lumora/lumora.h"
#include "python/bindings.h"

namespace py = pybind11;

namespace lumora::python {

namespace {

using Reals = py::array_t<double, py::array::c_style | py::array::forcecast>;
using Integers = py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>;

// The length the columns of data lines share.
std::size_t line_count(std::initializer_list<py::array> columns) {
  // The first column sets the length and is itself tested in the loop: a 0-D array has size 1 and
  // would otherwise pass for a column of one line. The list must not be empty.
  const std::size_t count = static_cast<std::size_t>(columns.begin()->size());
  for (const py::array& column : columns) {
    if (column.ndim() != 1 || static_cast<std::size_t>(column.size()) != count) {
      throw py::value_error("the columns of the data lines must be 1-D and of one length");
    }
  }
  return count;
}

// Data lines are numbered as in a file that holds them after its first
// two lines.
constexpr int kFirstDataLine = 3;

// Turns columns into the line records a Case holds. The array types convert what Python passes, so
// a list or an integer array also serves as a column of reals.
Case stress_case(const FirstLine& first, const Integers& dt, const Reals& taucws,
                 const Reals& sscmes, const Reals& obs2, const Reals& rot) {
  // Equal lengths are settled here, before the loop reads every column with the one index i.
  const std::size_t count = line_count({dt, taucws, sscmes, obs2, rot});
  std::vector<StressLine> lines(count);
  for (std::size_t i = 0; i < count; ++i) {
    lines[i] = {static_cast<int>(i) + kFirstDataLine,
                dt.at(i),
                taucws.at(i),
                sscmes.at(i),
                obs2.at(i),
                rot.at(i)};
  }
  // The lines are moved into the Case, so it shares no memory with the numpy columns and later
  // changes to those do not reach it.
  return Case(first, std::move(lines));
}

// The hydrodynamic counterpart of stress_case. The real columns come as one list, so their meaning
// rests on their order alone.
Case hydro_case(const FirstLine& first, const Integers& dt, const Integers& iopt1,
                const std::vector<Reals>& reals) {
  // Also guards the loop over fields below, which runs to reals.size() and would leave the table
  // of 16 pointers with a longer list.
  if (reals.size() != 16) throw py::value_error("a hydrodynamic line has 16 real values");
  const std::size_t count = line_count({dt, iopt1});
  // The same test as in line_count, repeated because that takes a fixed list of arrays and reals
  // has its length only at run time.
  for (const Reals& column : reals) {
    if (column.ndim() != 1 || static_cast<std::size_t>(column.size()) != count) {
      throw py::value_error("the columns of the data lines must be 1-D and of one length");
    }
  }
  std::vector<HydroLine> lines(count);
  for (std::size_t i = 0; i < count; ++i) {
    HydroLine& l = lines[i];
    l.input_line = static_cast<int>(i) + kFirstDataLine;
    l.dt = dt.at(i);
    l.iopt1 = iopt1.at(i);
    // Entry f receives column f of reals, so this order is the contract with the Python caller:
    // two entries swapped would put values in the wrong fields without any error. The pointers
    // lead into the current line, hence a new table for each.
    double* fields[] = {&l.d,     &l.uz,   &l.z,      &l.cdir,  &l.ht,   &l.per,
                        &l.wdir,  &l.gd,   &l.rhinp,  &l.rlinp, &l.beta, &l.rhos,
                        &l.salin, &l.temp, &l.timedr, &l.aulva};
    for (std::size_t f = 0; f < reals.size(); ++f) *fields[f] = reals[f].at(i);
  }
  return Case(first, std::move(lines));
}

// One value of every data line, as a numpy array.
template <typename Line, typename Value>
auto column_of(std::span<const Line> lines, Value value) {
  using T = decltype(value(lines[0]));
  // The element type follows from what value returns, so integer fields become integer arrays. The
  // lines[0] in the decltype is never evaluated, which makes an empty span fine: it gives an empty
  // array.
  py::array_t<T> out(static_cast<py::ssize_t>(lines.size()));
  // Access without bounds checks; the loop stays inside because the array was made with the length
  // of lines.
  auto view = out.template mutable_unchecked<1>();
  for (std::size_t i = 0; i < lines.size(); ++i) view(i) = value(lines[i]);
  return out;
}

// The data lines of a case as columns, named as in the input description.
py::dict line_columns(const Case& input) {
  // Each column is a copy made by column_of, so changing an array in Python leaves the case as it
  // is. The keys present depend on the kind of case: 18 for hydrodynamic lines, 5 for stress
  // lines.
  py::dict columns;
  if (input.hydrodynamic()) {
    const auto lines = input.hydro_lines();
    // A generic lambda, so that each field gets its own column_of with its own element type.
    auto column = [&lines](auto value) { return column_of(lines, value); };
    columns["dt"] = column([](const HydroLine& l) { return l.dt; });
    columns["iopt1"] = column([](const HydroLine& l) { return l.iopt1; });
    columns["d"] = column([](const HydroLine& l) { return l.d; });
    columns["uz"] = column([](const HydroLine& l) { return l.uz; });
    columns["z"] = column([](const HydroLine& l) { return l.z; });
    columns["cdir"] = column([](const HydroLine& l) { return l.cdir; });
    columns["ht"] = column([](const HydroLine& l) { return l.ht; });
    columns["per"] = column([](const HydroLine& l) { return l.per; });
    columns["wdir"] = column([](const HydroLine& l) { return l.wdir; });
    columns["gd"] = column([](const HydroLine& l) { return l.gd; });
    columns["rhinp"] = column([](const HydroLine& l) { return l.rhinp; });
    columns["rlinp"] = column([](const HydroLine& l) { return l.rlinp; });
    columns["beta"] = column([](const HydroLine& l) { return l.beta; });
    columns["rhos"] = column([](const HydroLine& l) { return l.rhos; });
    columns["salin"] = column([](const HydroLine& l) { return l.salin; });
    columns["temp"] = column([](const HydroLine& l) { return l.temp; });
    columns["timedr"] = column([](const HydroLine& l) { return l.timedr; });
    columns["aulva"] = column([](const HydroLine& l) { return l.aulva; });
  } else {
    const auto lines = input.stress_lines();
    auto column = [&lines](auto value) { return column_of(lines, value); };
    columns["dt"] = column([](const StressLine& l) { return l.dt; });
    columns["taucws"] = column([](const StressLine& l) { return l.taucws; });
    columns["sscmes"] = column([](const StressLine& l) { return l.sscmes; });
    columns["obs2"] = column([](const StressLine& l) { return l.obs2; });
    columns["rot"] = column([](const StressLine& l) { return l.rot; });
  }
  return columns;
}

// Lists the rows as given, leaving out the unused rest of the table. The table is counted from 1.
py::list bed_rows(const FirstLine& first) {
  py::list rows;
  // nbed can exceed the table, since set_bed_rows keeps the count given, and mode and nbed are not
  // checked before a Case is made. Clamping keeps the loop within the rows stored; a negative
  // count gives an empty list.
  const int count = std::clamp(first.nbed, 0, kBedRows);
  for (int i = 1; i <= count; ++i) {
    rows.append(py::make_tuple(first.bedcha.z(i), first.bedcha.tau(i), first.bedcha.rho(i)));
  }
  return rows;
}

// Replaces the whole bed, not single rows: rows past those given return to the state of a new
// BedProfile. An empty list leaves nbed at 0.
void set_bed_rows(FirstLine& first, const std::vector<std::vector<double>>& rows) {
  BedProfile bed;
  const int given = static_cast<int>(rows.size());
  // Rows past the table are neither stored nor checked for their length; only their number is
  // kept, in nbed.
  for (int i = 1; i <= std::min(given, kBedRows); ++i) {
    const std::vector<double>& row = rows[i - 1];
    if (row.size() != 3) {
      throw py::value_error(
          "a bed row is (depth m, critical erosion stress Pa, dry density kg/m3)");
    }
    bed.z(i) = row[0];
    bed.tau(i) = row[1];
    bed.rho(i) = row[2];
  }
  // Assigned only after every stored row has passed, so a bad row leaves the old bed and its count
  // in place.
  first.bedcha = bed;
  first.nbed = given;  // more than 20 rows: the case says so when it is made
}

// Pickling, for the workers of a cluster: a case travels as its first lines
// and the raw bytes of its data lines (between processes of one build).
static_assert(std::is_trivially_copyable_v<StressLine> && std::is_trivially_copyable_v<HydroLine>);

// Nine items whose positions first_line_from_state relies on: a new field must be added in both
// and the count there raised. kBedRows goes along at position 7 so that a build with another table
// size can refuse the state.
py::tuple first_line_state(const FirstLine& f) {
  return py::make_tuple(f.comment, f.mode, f.d, f.salin, f.temp,
                        std::vector<double>(f.conc.begin(), f.conc.end()), f.nbed, kBedRows,
                        std::vector<double>(f.bedcha.values.begin(), f.bedcha.values.end()));
}

// Reverses first_line_state. The sizes are compared before anything is copied into the fixed-size
// storage, since the state may come from another build.
FirstLine first_line_from_state(const py::tuple& state) {
  if (state.size() != 9) throw py::value_error("not the state of a FirstLine");
  FirstLine f;
  f.comment = state[0].cast<std::string>();
  f.comment.resize(kTitleLength, ' ');  // as the comment attribute keeps it
  f.mode = state[1].cast<std::int32_t>();
  f.d = state[2].cast<double>();
  f.salin = state[3].cast<double>();
  f.temp = state[4].cast<double>();
  const auto conc = state[5].cast<std::vector<double>>();
  const auto bed = state[8].cast<std::vector<double>>();
  // The table of a FirstLine always has kBedRows rows: another count would
  // send the bed's accessors past its storage.
  if (conc.size() != f.conc.size() || bed.size() != f.bedcha.values.size() ||
      state[7].cast<long long>() != kBedRows) {
    throw py::value_error("not the state of a FirstLine");
  }
  // The sizes were found equal above, so the copy fills the storage exactly.
  std::copy(conc.begin(), conc.end(), f.conc.begin());
  // Any count of rows given: more than the table holds is refused, with the
  // program's message, when a Case is made of it.
  f.nbed = state[6].cast<std::int32_t>();
  std::copy(bed.begin(), bed.end(), f.bedcha.values.begin());
  return f;
}

// Copies the records as they lie in memory, padding included. The bytes carry no mark of the line
// type or its layout, so the reader has to know both.
template <typename Line>
py::bytes line_bytes(std::span<const Line> lines) {
  return py::bytes(reinterpret_cast<const char*>(lines.data()), lines.size_bytes());
}

// Line has to be the type the bytes were made from; the caller picks it by the flag in the state.
// The size test catches a cut text but cannot tell one type from another whose size also divides
// the length.
template <typename Line>
std::vector<Line> lines_from_bytes(const py::bytes& bytes) {
  const std::string raw = bytes;
  if (raw.size() % sizeof(Line) != 0) throw py::value_error("not the data lines of a Case");
  std::vector<Line> lines(raw.size() / sizeof(Line));
  // Copied rather than read in place, as the bytes of a string need not be aligned for a Line.
  std::memcpy(lines.data(), raw.data(), raw.size());
  return lines;
}

// The notes of the reader shown as (first line, last line, text).
py::list note_tuples(const Case& c) {
  // Serves both the notes attribute and the pickled state, so notes_from depends on the order
  // within these tuples.
  py::list notes;
  for (const InputNote& n : c.notes().shown) {
    notes.append(py::make_tuple(n.first_line, n.last_line, n.text));
  }
  return notes;
}

// As pickled: the notes shown and the lines of the rest.
InputNotes notes_from(const py::tuple& state) {
  // Reverses the pair made in case_state: the list of note_tuples and the count of lines left.
  if (state.size() != 2) throw py::value_error("not the state of a Case");
  InputNotes notes;
  for (const auto& [first, last, text] :
       state[0].cast<std::vector<std::tuple<int, int, std::string>>>()) {
    notes.shown.push_back(InputNote{first, last, text});
  }
  notes.lines_left = state[1].cast<std::int64_t>();
  return notes;
}

// The attributes set in Python (the start time) travel in the last item.
py::tuple case_state(const py::object& self) {
  // Takes the Python object instead of a Case because the attributes live in the object's
  // __dict__, which the C++ Case knows nothing of.
  const Case& c = self.cast<const Case&>();
  // Five items: first lines, kind of case, raw lines, notes, attributes. The kind must travel
  // along because the raw bytes do not show which line type they hold.
  return py::make_tuple(
      first_line_state(c.first()), c.hydrodynamic(),
      c.hydrodynamic() ? line_bytes(c.hydro_lines()) : line_bytes(c.stress_lines()),
      py::make_tuple(note_tuples(c), c.notes().lines_left), self.attr("__dict__"));
}

// pybind11 takes the second of the returned pair as the __dict__ of the new object, which is how
// the attributes set in Python come back.
std::pair<Case, py::dict> case_from_state(const py::tuple& state) {
  if (state.size() != 5) throw py::value_error("not the state of a Case");
  const FirstLine first = first_line_from_state(state[0].cast<py::tuple>());
  InputNotes notes = notes_from(state[3].cast<py::tuple>());
  py::dict attributes = state[4].cast<py::dict>();
  // The flag chosen here must match the type case_state wrote, or the bytes would be cut into
  // records of the wrong layout.
  if (state[1].cast<bool>()) {
    return {Case(first, lines_from_bytes<HydroLine>(state[2]), std::move(notes)), attributes};
  }
  return {Case(first, lines_from_bytes<StressLine>(state[2]), std::move(notes)), attributes};
}

// The codes each data line would get from the first lines' bed and
// concentrations: those of the values alone (the others depend on the state
// the run reaches).
py::list line_codes(const Case& c) {
  // One entry per data line, an empty list for a line without codes, so entry i belongs to data
  // line i.
  py::list all;
  const auto add = [&all](const ErrList& err) {
    py::list codes;
    // Zeros are unused places in the list and are skipped: 0, 7, 0 gives [7].
    for (const std::int32_t code : err) {
      if (code != 0) codes.append(code);
    }
    all.append(codes);
  };
  // Made once with default parameters and never advanced, as it is const: every line is judged
  // from the same starting state, not from that left by the line before.
  const Simulation start(Parameters(), c);  // the state of the first lines
  if (c.hydrodynamic()) {
    for (const HydroLine& line : c.hydro_lines()) add(start.line_codes(line));
  } else {
    for (const StressLine& line : c.stress_lines()) add(start.line_codes(line));
  }
  return all;
}

// A FirstLine to start from: no suspended sediment, a bed of soft mud over
// firmer mud.
FirstLine new_first_line(const std::string& comment, std::int32_t mode, double d, double salin,
                         double temp, const std::optional<std::vector<double>>& conc,
                         const std::optional<std::vector<std::vector<double>>>& bed) {
  // The values are stored as given; only the lengths of conc and of the bed rows are checked here.
  FirstLine f;
  // Cut first and then padded, so the comment has exactly kTitleLength characters: with 80, "run"
  // gets 77 blanks and a title of 100 loses its last 20.
  f.comment = comment.substr(0, kTitleLength);
  f.comment.resize(kTitleLength, ' ');
  f.mode = mode;
  f.d = d;
  f.salin = salin;
  f.temp = temp;
  if (conc) {
    // The storage has a fixed size, so a longer list would be copied past its end. Without conc
    // the values of a new FirstLine stay.
    if (conc->size() != f.conc.size()) {
      throw py::value_error("conc takes 21 concentrations (kg/m3), one per settling class");
    }
    std::copy(conc->begin(), conc->end(), f.conc.begin());
  }
  // None and an empty list differ: None gives the three default rows, an empty list a bed with
  // nbed 0.
  set_bed_rows(f, bed ? *bed
                      : std::vector<std::vector<double>>{
                            {0.0, 0.2, 150.0}, {0.01, 0.4, 250.0}, {0.05, 0.8, 400.0}});
  return f;
}

}  // namespace

// FirstLine is registered before Case because pybind11 writes a function's signature when it is
// defined, and Case has functions that take a FirstLine.
void bind_case(py::module_& m) {
  py::class_<FirstLine>(m, "FirstLine",
                        "The first lines of an input file: the comment line and the first data "
                        "line (mode, water, initial concentrations, initial bed).")
      .def(py::init(&new_first_line), py::arg("comment") = "", py::arg("mode") = 10,
           py::arg("d") = 2.0, py::arg("salin") = 30.0, py::arg("temp") = 10.0,
           py::arg("conc") = py::none(), py::arg("bed") = py::none(),
           "The first lines of a case. The defaults are a start: MODE 10 in 2 m of water of "
           "salinity 30 at 10 degrees C, no suspended sediment (conc: 21 zeros), and a bed of "
           "three rows of (depth m, critical erosion stress Pa, dry density kg/m3): "
           "[(0, 0.2, 150), (0.01, 0.4, 250), (0.05, 0.8, 400)].")
      .def_property(
          "comment",
          [](const FirstLine& f) {
            // Takes the padding off again. For a comment of blanks only find_last_not_of gives
            // npos, and adding 1 wraps it to 0, so the result is empty.
            return f.comment.substr(0, f.comment.find_last_not_of(' ') + 1);
          },
          [](FirstLine& f, const std::string& text) {
            // Keeps the stored length fixed, as new_first_line does.
            f.comment = text.substr(0, kTitleLength);
            f.comment.resize(kTitleLength, ' ');
          },
          "the comment line, the run's title (80 characters are kept)")
      .def_readwrite("mode", &FirstLine::mode,
                     "10, 11, 12, 14: stress lines; 9 and below: hydrodynamic lines")
      .def_readwrite("d", &FirstLine::d, "m, water depth (stress modes)")
      .def_readwrite("salin", &FirstLine::salin, "salinity (stress modes)")
      .def_readwrite("temp", &FirstLine::temp, "degrees C, water temperature (stress modes)")
      .def_property(
          "conc",
          [](const FirstLine& f) { return std::vector<double>(f.conc.begin(), f.conc.end()); },
          [](FirstLine& f, const std::vector<double>& conc) {
            // Reading conc gives a new Python list, so changing one element of it does not reach
            // the FirstLine: the whole list has to be assigned, and it must have the full length.
            if (conc.size() != f.conc.size()) {
              throw py::value_error("conc takes 21 concentrations (kg/m3), one per settling class");
            }
            std::copy(conc.begin(), conc.end(), f.conc.begin());
          },
          "kg/m3, initial concentration of the 21 settling classes")
      .def_property_readonly(
          "nbed", [](const FirstLine& f) { return f.nbed; }, "number of bed rows given")
      .def_property("bed", &bed_rows, &set_bed_rows,
                    "the bed rows given: (depth below the surface m, critical erosion stress Pa, "
                    "dry density kg/m3); one row (0, stress or density) builds the bed from its "
                    "surface value")
      .def(py::pickle(&first_line_state, &first_line_from_state))
      .def("__repr__", [](const FirstLine& f) {
        // Shows the count given, which can be larger than the number of rows bed returns.
        return "FirstLine(mode=" + std::to_string(f.mode) + ", nbed=" + std::to_string(f.nbed) +
               ")";
      });

  // dynamic_attr gives each Case a __dict__. Python code can set attributes on it, and case_state
  // reads it, so pickling would fail without this.
  py::class_<Case>(m, "Case", py::dynamic_attr(),
                   "What an input file holds: the first lines and the data lines.")
      .def_static(
          "from_file", [](py::handle path) { return Case::from_file(fspath(path)); },
          py::arg("path"), "Reads an input file.")
      .def_static("from_text", &Case::from_text, py::arg("text"),
                  "Reads the text of an input file.")
      .def_static("_from_stress_columns", &stress_case)
      .def_static("_from_hydro_columns", &hydro_case)
      .def_property_readonly(
          "first", [](const Case& c) { return c.first(); }, "a copy of the first lines")
      .def_property_readonly("mode", &Case::mode)
      .def_property_readonly("hydrodynamic", &Case::hydrodynamic)
      .def("__len__",
           [](const Case& c) {
             // The number of data lines; a case holds lines of one kind, and the kind decides
             // which are counted.
             return c.hydrodynamic() ? c.hydro_lines().size() : c.stress_lines().size();
           })
      .def_property_readonly("notes", &note_tuples,
                             "what the reader said of the input lines it passed over or joined: "
                             "(first line, last line, text), the first 100 notes, as the .txt "
                             "file has them")
      .def_property_readonly(
          "notes_left", [](const Case& c) { return c.notes().lines_left; },
          "the input lines of the notes past the first 100 (the .txt file counts them)")
      .def("_line_columns", &line_columns)
      .def("_line_codes", &line_codes)
      .def_static("_code_text", [](std::int32_t code) {
        const std::string text = errtext(code);
        // Drops the blanks at the end; a text of blanks only becomes empty, by the same wrap of
        // npos to 0 as in the comment attribute.
        return text.substr(0, text.find_last_not_of(' ') + 1);
      })
      .def(py::pickle(&case_state, &case_from_state));
  // Has to follow the two class definitions, since the classes are looked up by name in the
  // module.
  pickle_from_protocol_2(m.attr("FirstLine"));
  pickle_from_protocol_2(m.attr("Case"));
}

}  // namespace lumora::python
