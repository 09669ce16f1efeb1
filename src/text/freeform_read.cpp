#include "text/freeform_read.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string_view>
#include <system_error>

namespace lumora {
namespace {

// Exponents beyond this magnitude are read errors, not overflows.
constexpr std::int64_t kMaxExponent = 99999999;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Whether the text at `pos` begins like a number: a digit, or a sign or a
// point followed by a digit.
bool begins_like_number(std::string_view text, std::size_t pos) {
  if (pos >= text.size()) return false;
  if (is_digit(text[pos])) return true;
  const char c = text[pos];
  return (c == '+' || c == '-' || c == '.') && pos + 1 < text.size() && is_digit(text[pos + 1]);
}

// The characters that end a bare value: blank, tab, comma and slash.
bool ends_value(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

// The magnitude of an exponent: one or more digits filling all of `digits`,
// at most kMaxExponent.
std::optional<std::int64_t> parse_exponent(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : digits) {
    if (!is_digit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > kMaxExponent) return std::nullopt;
  }
  return value;
}

// Reads an optional exponent sign and its digits, which must fill `rest`.
std::optional<std::int64_t> parse_signed_exponent(std::string_view rest) {
  bool negative = false;
  if (!rest.empty() && (rest[0] == '+' || rest[0] == '-')) {
    negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  const std::optional<std::int64_t> magnitude = parse_exponent(rest);
  if (!magnitude) return std::nullopt;
  return negative ? -*magnitude : *magnitude;
}

std::size_t digits_end(std::string_view text, std::size_t from) {
  while (from < text.size() && is_digit(text[from])) ++from;
  return from;
}

// An integer value: sign, digits, and an exponent written as a sign and digits
// (the value truncated towards zero). Nothing when the text is not one or the
// value is outside the 32-bit range.
std::optional<std::int32_t> parse_integer(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t mantissa_end = digits_end(text, i);
  if (mantissa_end == i) return std::nullopt;
  std::string_view significant = text.substr(i, mantissa_end - i);
  std::int64_t exponent = 0;
  if (mantissa_end < text.size()) {
    // Only a sign may start the exponent of an integer; a letter or a decimal
    // point makes it a real.
    if (text[mantissa_end] != '+' && text[mantissa_end] != '-') return std::nullopt;
    const std::optional<std::int64_t> e = parse_signed_exponent(text.substr(mantissa_end));
    if (!e) return std::nullopt;
    exponent = *e;
  }

  const std::size_t first = significant.find_first_not_of('0');
  if (first == std::string_view::npos) return 0;
  significant.remove_prefix(first);
  if (exponent < 0) {
    // Truncation towards zero drops the digits behind the decimal point.
    const auto dropped = static_cast<std::size_t>(-exponent);
    if (dropped >= significant.size()) return 0;
    significant.remove_suffix(dropped);
    exponent = 0;
  }
  // Ten digits fit the 64-bit sum below and cover the whole 32-bit range.
  if (static_cast<std::int64_t>(significant.size()) + exponent > 10) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : significant) value = value * 10 + (c - '0');
  for (std::int64_t k = 0; k < exponent; ++k) value *= 10;
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

// A real value: sign, digits with an optional decimal point, optional
// exponent (E, e, D, d or a bare sign, then an optionally signed integer).
// Correctly rounded; +-infinity on overflow, zero or a subnormal on underflow.
std::optional<double> parse_real(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::size_t number_start = i;
  const std::size_t whole_end = digits_end(text, i);
  const std::string_view whole = text.substr(i, whole_end - i);
  i = whole_end;
  std::string_view fraction;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction_end = digits_end(text, i + 1);
    fraction = text.substr(i + 1, fraction_end - i - 1);
    i = fraction_end;
  }
  if (whole.empty() && fraction.empty()) return std::nullopt;
  std::int64_t exponent = 0;
  if (i < text.size()) {
    const char c = text[i];
    const bool letter = c == 'E' || c == 'e' || c == 'D' || c == 'd';
    if (!letter && c != '+' && c != '-') return std::nullopt;
    const std::optional<std::int64_t> e = parse_signed_exponent(text.substr(letter ? i + 1 : i));
    if (!e) return std::nullopt;
    exponent = *e;
  }

  double value = 0.0;
  const char* end = text.data() + text.size();
  std::from_chars_result converted{};
  std::string normalised;
  if (i == text.size()) {
    // No exponent: the number as written ("5." and ".5" too) is the decimal
    // of the normalised form below, so it converts to the same double
    // without building that text.
    converted = std::from_chars(text.data() + number_start, end, value);
  } else {
    normalised.assign(whole.empty() ? std::string_view("0") : whole);
    if (!fraction.empty()) {
      normalised += '.';
      normalised += fraction;
    }
    normalised += 'e';
    normalised += std::to_string(exponent);
    end = normalised.data() + normalised.size();
    converted = std::from_chars(normalised.data(), end, value);
  }
  const auto [stop, ec] = converted;
  if (ec == std::errc::result_out_of_range) {
    // Out of range either way; the decimal exponent of the first significant
    // digit tells which (it is never zero here).
    std::int64_t leading = 0;
    const std::size_t in_whole = whole.find_first_not_of('0');
    if (in_whole != std::string_view::npos) {
      leading = static_cast<std::int64_t>(whole.size() - 1 - in_whole);
    } else {
      leading = -1 - static_cast<std::int64_t>(fraction.find_first_not_of('0'));
    }
    value = leading + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (ec != std::errc() || stop != end) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

void cut_or_pad(std::string& target, std::string_view value, std::size_t length) {
  target.assign(value.substr(0, length));
  target.resize(length, ' ');
}

}  // namespace

FreeformReader::FreeformReader(std::istream& in) : in_(in) {}

bool FreeformReader::next_line() {
  has_line_ = false;
  if (too_long_) return false;
  // Taken in pieces, so that a line too long is seen before it is all read.
  // A carriage return before the line end belongs to the line end, so the
  // text may hold one character more than the limit until the end is seen.
  constexpr std::size_t kPiece = 4096;
  char piece[kPiece];
  line_.clear();
  bool any = false;
  for (;;) {
    in_.getline(piece, kPiece);
    const auto got = static_cast<std::size_t>(in_.gcount());
    if (got == 0 && in_.fail()) {
      if (!any) return false;  // the end of the input
      break;                   // a last line without line end
    }
    any = true;
    const bool ended = !in_.fail() || in_.eof();  // a line end, or the input's end
    const std::size_t text = !in_.fail() && !in_.eof() ? got - 1 : got;
    line_.append(piece, text);
    if (line_.size() > kMaxLineLength + 1) {
      too_long_ = true;
      ++line_number_;
      return false;
    }
    if (ended) break;
    in_.clear(in_.rdstate() & ~std::ios::failbit);  // the piece was full: the line goes on
  }
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  ++line_number_;
  if (line_.size() > kMaxLineLength) {
    too_long_ = true;
    return false;
  }
  pos_ = 0;
  has_line_ = true;
  return true;
}

FreeformReader::Next FreeformReader::find_next(After& after) {
  for (;;) {
    if (!has_line_ && !next_line()) return Next::end_of_file;  // or a line too long
    // A plain loop, as in scan_single.
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
    if (pos_ >= line_.size()) {
      has_line_ = false;  // a line end is one more blank
      continue;
    }
    const char c = line_[pos_];
    if (c == ',') {
      ++pos_;
      // The one comma a separator may hold follows a value; any other comma
      // closes an empty value.
      const bool separator = after == After::value;
      after = After::comma;
      if (separator) continue;
      return Next::empty;
    }
    if (c == '/') {
      ++pos_;
      return Next::slash;
    }
    return Next::value;
  }
}

FreeformReader::Scan FreeformReader::scan_value(const Item& item, std::size_t& repeat,
                                                bool& empty_repeat) {
  repeat = 0;
  empty_repeat = false;
  const std::size_t count_end = digits_end(line_, pos_);
  if (count_end > pos_ && count_end < line_.size() && line_[count_end] == '*') {
    const std::string_view count = std::string_view(line_).substr(pos_, count_end - pos_);
    const std::optional<std::int32_t> n = parse_integer(count);
    if (!n || *n <= 0) return Scan::error;
    repeat = static_cast<std::size_t>(*n);
    pos_ = count_end + 1;
    if (pos_ == line_.size() || ends_value(line_[pos_])) {
      empty_repeat = true;
      return Scan::ok;
    }
  }
  return scan_single(item);
}

FreeformReader::Scan FreeformReader::scan_single(const Item& item) {
  const char c = line_[pos_];
  // A quoted string is only looked for where a text is read, so that a quote
  // where a number is expected fails on its own line.
  if (item.kind == Item::Kind::text && (c == '\'' || c == '"')) return scan_quoted();
  // A plain loop: find_first_of would look each character up in the set of
  // value ends with a call of its own.
  std::size_t end = pos_;
  while (end < line_.size() && !ends_value(line_[end])) ++end;
  token_ = std::string_view(line_).substr(pos_, end - pos_);
  token_quoted_ = false;
  pos_ = end;
  return Scan::ok;
}

FreeformReader::Scan FreeformReader::scan_quoted() {
  const char quote = line_[pos_++];
  quoted_.clear();
  token_quoted_ = true;
  for (;;) {
    const std::size_t close = line_.find(quote, pos_);
    if (close == std::string::npos) {
      // The string goes on after the line end, which adds nothing to it.
      quoted_.append(line_, pos_);
      if (!next_line()) return Scan::end_of_file;
      continue;
    }
    quoted_.append(line_, pos_, close - pos_);
    pos_ = close + 1;
    if (pos_ < line_.size() && line_[pos_] == quote) {
      quoted_ += quote;  // the doubled mark stands for itself
      ++pos_;
      continue;
    }
    break;
  }
  token_ = quoted_;
  if (pos_ < line_.size() && !ends_value(line_[pos_])) return Scan::error;
  return Scan::ok;
}

bool FreeformReader::store(const Item& item, std::size_t index) {
  Pending& pending = pending_[index];
  switch (item.kind) {
    case Item::Kind::integer: {
      if (token_quoted_) return false;
      const std::optional<std::int32_t> value = parse_integer(token_);
      if (!value) return false;
      pending.integer = *value;
      break;
    }
    case Item::Kind::real: {
      if (token_quoted_) return false;
      const std::optional<double> value = parse_real(token_);
      if (!value) return false;
      pending.real = *value;
      if (item.written_target != nullptr) pending.written.assign(token_);
      break;
    }
    case Item::Kind::text:
      cut_or_pad(pending.text, token_, item.text_length);
      break;
  }
  pending.set = true;
  return true;
}

FreeformReader::Status FreeformReader::read(std::span<const Item> items) {
  if (items.empty()) {
    if (!has_line_ && !next_line()) return end_status();
    last_read_line_ = line_number_;
    has_line_ = false;
    return Status::ok;
  }

  // Only the items a read reaches are touched, so that a failing line costs
  // the items it filled, not the length of the list.
  if (pending_.size() < items.size()) pending_.resize(items.size());
  After after = After::start;
  std::size_t repeat = 0;
  bool empty_repeat = false;
  int start_line = 0;
  std::size_t reached = 0;
  bool on_number = false;  // the value being scanned begins like a number
  const auto fail = [&](Status status) {
    if (status == Status::error) has_line_ = false;  // skip the rest of the line
    const bool took = reached > 0 || (status != Status::error && start_line != 0);
    span_ = Span{took ? start_line : line_number_, line_number_, took,
                 status == Status::error && on_number, false};
    return status;
  };
  bool slash = false;
  for (; reached < items.size(); ++reached) {
    const std::size_t i = reached;
    pending_[i].set = false;
    if (repeat == 0) {
      const Next next = find_next(after);
      if (next == Next::end_of_file) return fail(end_status());
      if (start_line == 0) start_line = line_number_;
      if (next == Next::slash) {
        slash = true;
        break;
      }
      if (next == Next::empty) continue;
      on_number = begins_like_number(line_, pos_);
      const Scan scan = scan_value(items[i], repeat, empty_repeat);
      after = After::value;
      if (scan == Scan::error) return fail(Status::error);
      if (scan == Scan::end_of_file) return fail(end_status());
      if (repeat == 0) {
        if (!store(items[i], i)) return fail(Status::error);
        continue;
      }
    }
    --repeat;
    if (!empty_repeat && !store(items[i], i)) return fail(Status::error);
  }
  has_line_ = false;  // the rest of the line where the read ended

  bool any_set = false;
  for (std::size_t i = 0; i < reached; ++i) {
    const Pending& pending = pending_[i];
    if (!pending.set) continue;
    any_set = true;
    const Item& item = items[i];
    switch (item.kind) {
      case Item::Kind::integer:
        *item.integer_target = pending.integer;
        break;
      case Item::Kind::real:
        *item.real_target = pending.real;
        if (item.written_target != nullptr) *item.written_target = pending.written;
        break;
      case Item::Kind::text:
        *item.text_target = pending.text;
        break;
    }
  }
  last_read_line_ = start_line;
  span_ = Span{start_line, line_number_, true, false, slash && !any_set};
  return Status::ok;
}

FreeformReader::Status FreeformReader::read_line(std::string& line, std::size_t length) {
  if (!has_line_ && !next_line()) return end_status();
  cut_or_pad(line, std::string_view(line_).substr(pos_), length);
  last_read_line_ = line_number_;
  has_line_ = false;
  return Status::ok;
}

}  // namespace lumora
