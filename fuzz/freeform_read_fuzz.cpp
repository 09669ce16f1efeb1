// The free-form reader on arbitrary bytes, with an arbitrary list of items.
//
// Input: byte 0 gives the number of items (1 to 32) and whether the first
// line is taken whole first (as the comment line of an input file is); one
// byte per item then gives its kind (integer, real, text) and, for a text, its
// length (0 to 85). The rest is the text read, over and over until its end.
//
// Checked besides the sanitizers: every read ends (each call takes at least
// one line, so there are no more calls than lines), a read that fails changes
// none of its items, a text item always has its length, a real is never NaN,
// and the line a read started on lies within the text and never goes back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "text/freeform_read.h"
#include "require.h"

namespace {

using lumora::FreeformReader;
using Item = FreeformReader::Item;
using Status = FreeformReader::Status;

// Each target starts at a value no read can give, so that a change shows.
constexpr std::int32_t kIntegerMark = -2147483647 - 1;
const char* const kTextMark = "\x01unchanged";

struct Targets {
  std::deque<std::int32_t> integers;
  std::deque<double> reals;
  std::deque<std::string> texts;
  std::vector<std::size_t> text_lengths;
  std::vector<Item> items;

  void reset() {
    for (std::int32_t& i : integers) i = kIntegerMark;
    // NaN is the mark: the reader never stores one.
    for (double& r : reals) r = std::nan("");
    for (std::string& t : texts) t = kTextMark;
  }

  bool unchanged() const {
    for (const std::int32_t i : integers) {
      if (i != kIntegerMark) return false;
    }
    for (const double r : reals) {
      if (!std::isnan(r)) return false;
    }
    for (const std::string& t : texts) {
      if (t != kTextMark) return false;
    }
    return true;
  }

  // After a successful read: every item is either untouched or well formed.
  void check_values() const {
    for (std::size_t k = 0; k < texts.size(); ++k) {
      require(texts[k] == kTextMark || texts[k].size() == text_lengths[k]);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t item_count = 1 + data[0] % 32;
  const bool whole_first_line = (data[0] & 0x80) != 0;
  if (size < 1 + item_count) return 0;

  Targets targets;
  for (std::size_t k = 0; k < item_count; ++k) {
    const std::uint8_t spec = data[1 + k];
    switch (spec % 3) {
      case 0:
        targets.items.push_back(Item::integer(targets.integers.emplace_back()));
        break;
      case 1:
        targets.items.push_back(Item::real(targets.reals.emplace_back()));
        break;
      default:
        targets.text_lengths.push_back(spec / 3);
        targets.items.push_back(Item::text(targets.texts.emplace_back(), spec / 3));
        break;
    }
  }

  const std::string text(reinterpret_cast<const char*>(data) + 1 + item_count,
                         size - 1 - item_count);
  std::size_t lines = 1;
  for (const char c : text) lines += c == '\n';

  std::istringstream in(text);
  FreeformReader reader(in);
  std::size_t calls = 0;
  int last_line = 0;
  if (whole_first_line) {
    std::string line;
    if (reader.read_line(line, 80) == Status::ok) {
      require(line.size() == 80);
      ++calls;
      last_line = reader.last_read_line();
      require(last_line == 1);
    }
  }
  for (;;) {
    targets.reset();
    const Status status = reader.read(targets.items);
    ++calls;
    require(calls <= lines + 1);  // more calls than lines: a read that takes nothing
    // What the read took lies in the lines it has seen, first before last.
    if (!targets.items.empty()) {
      const FreeformReader::Span& span = reader.last_span();
      require(span.first_line <= span.last_line && span.last_line <= reader.line_number());
      require(status == Status::end_of_file || span.first_line >= 1);
      require(status != Status::ok || span.first_line == reader.last_read_line());
    }
    if (status == Status::end_of_file) {
      require(targets.unchanged());
      break;
    }
    if (status == Status::error) {
      require(targets.unchanged());
      continue;
    }
    targets.check_values();
    const int line = reader.last_read_line();
    require(line >= last_line && line >= 1 && static_cast<std::size_t>(line) <= lines);
    last_line = line;
  }
  return 0;
}
