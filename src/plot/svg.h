// A small writer of SVG text: elements with attributes, properly nested and
// escaped, so that the page is well-formed XML whatever a title holds.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

// Any bytes as XML character data: valid UTF-8 stays as it is; a byte that
// is not part of valid UTF-8 is taken as Latin-1; control characters
// (tabs included) become blanks; & < > " are escaped.
std::string xml_text(std::string_view bytes);

// A pixel coordinate or length with one decimal, "-0.0" written as "0".
std::string px(double value);

struct Attr {
  std::string_view name;
  std::string value;  // unescaped
};

class Svg {
 public:
  // Opens the <svg> root of width by height pixels.
  Svg(double width, double height);

  void open(std::string_view name, std::initializer_list<Attr> attrs = {});
  void close();  // the element opened last
  void empty(std::string_view name, std::initializer_list<Attr> attrs = {});
  // An element holding only text.
  void text_element(std::string_view name, std::initializer_list<Attr> attrs,
                    std::string_view text);

  // Closes every open element and returns the document.
  std::string finish();

 private:
  void start_tag(std::string_view name, std::initializer_list<Attr> attrs);

  std::string out_;
  std::vector<std::string> open_;
};

}  // namespace lumora
