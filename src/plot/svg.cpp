/*
 * Builds an XML document in one growing string, next to a stack of the open element names. The
 * stack's depth sets the indentation and its top names the next end tag. A shared helper writes a
 * start tag up to, but not including, its final bracket, which lets the callers end it as an open,
 * an empty or a text element. Attribute values and text are escaped on the way in, but names are
 * written as given. Finishing moves the string out, so it must be the last call.
 */
#include "plot/svg.h"

#include <cstdio>

namespace lumora {
namespace {

// Length of the valid UTF-8 sequence at bytes[i], or 0 when there is none.
// Overlong forms, surrogates, code points beyond U+10FFFF and the two
// non-characters that XML forbids (U+FFFE, U+FFFF) do not count as valid.
std::size_t utf8_length(std::string_view bytes, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  char32_t code = 0;
  // 0xC0 and 0xC1 could only start overlong two-byte forms, so they are left out here and the
  // overlong test below needs no two-byte case.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return 0;
  }
  if (i + length > bytes.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Six more bits per continuation byte: E2 82 AC goes 0x2, 0x82, 0x20AC.
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF || code == 0xFFFE || code == 0xFFFF) return 0;
  return length;
}

// For bytes from 0x80 up, whose Latin-1 value is also their code point: 0xE9 becomes C3 A9.
void append_latin1(std::string& out, unsigned char byte) {
  out += static_cast<char>(0xC0 | (byte >> 6));
  out += static_cast<char>(0x80 | (byte & 0x3F));
}

}  // namespace

std::string xml_text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      switch (byte) {
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        default:
          out += (byte < 0x20 || byte == 0x7F) ? ' ' : static_cast<char>(byte);
      }
      ++i;
      continue;
    }
    const std::size_t length = utf8_length(bytes, i);
    // Only this one byte is converted; the next may still start a valid sequence.
    if (length == 0) {
      append_latin1(out, byte);
      ++i;
    } else {
      out.append(bytes.substr(i, length));
      i += length;
    }
  }
  return out;
}

std::string px(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  const std::string_view written(text);
  // Small negatives such as -0.04 round to this and would otherwise come out as "-0" below.
  if (written == "-0.0") return "0";
  // "12.0" reads better and shorter as "12".
  if (written.size() > 2 && written.substr(written.size() - 2) == ".0") {
    return std::string(written.substr(0, written.size() - 2));
  }
  return std::string(written);
}

Svg::Svg(double width, double height) {
  out_ = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // An image to screen readers, described by its <title> and <desc>.
  start_tag("svg", {{"xmlns", "http://www.w3.org/2000/svg"},
                    {"role", "img"},
                    {"width", px(width)},
                    {"height", px(height)},
                    {"viewBox", "0 0 " + px(width) + " " + px(height)}});
  out_ += ">\n";
  open_.emplace_back("svg");
}

void Svg::start_tag(std::string_view name, std::initializer_list<Attr> attrs) {
  out_.append(2 * open_.size(), ' ');
  out_ += '<';
  out_ += name;
  for (const Attr& attr : attrs) {
    out_ += ' ';
    out_ += attr.name;
    out_ += "=\"";
    out_ += xml_text(attr.value);
    out_ += '"';
  }
}

void Svg::open(std::string_view name, std::initializer_list<Attr> attrs) {
  start_tag(name, attrs);
  out_ += ">\n";
  open_.emplace_back(name);
}

void Svg::close() {
  if (open_.empty()) return;
  // Copied before the pop destroys it; popping before indenting lines the end tag up with its
  // start tag.
  const std::string name = open_.back();
  open_.pop_back();
  out_.append(2 * open_.size(), ' ');
  out_ += "</" + name + ">\n";
}

void Svg::empty(std::string_view name, std::initializer_list<Attr> attrs) {
  start_tag(name, attrs);
  out_ += "/>\n";
}

void Svg::text_element(std::string_view name, std::initializer_list<Attr> attrs,
                       std::string_view text) {
  start_tag(name, attrs);
  // No line break around the text, since it would become part of the element's content.
  out_ += '>';
  out_ += xml_text(text);
  out_ += "</";
  out_ += name;
  out_ += ">\n";
}

std::string Svg::finish() {
  while (!open_.empty()) close();
  return std::move(out_);
}

}  // namespace lumora
