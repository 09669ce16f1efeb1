/*
 * Checks that text, coordinates and nested elements come out as valid SVG. The first two tests
 * call the helpers directly on byte strings and numbers. The last builds a document and parses it
 * back, so it judges structure and decoded text, not the exact markup.
 */
#include "plot/svg.h"

#include <gtest/gtest.h>

#include "mini_xml.h"

namespace lumora {
namespace {

TEST(XmlText, MakesAnyBytesIntoSafeCharacterData) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  // Bytes that do not form valid UTF-8 are read one by one as Latin-1, so \xc0\xaf gives U+00C0
  // and U+00AF.
  const Case cases[] = {
      {"Tidal flat (MODE 10)", "Tidal flat (MODE 10)"},
      {"a & b < c > d \"e\" 'f'", "a &amp; b &lt; c &gt; d &quot;e&quot; 'f'"},
      {"two\twords\r\x01\x7f", "two words   "},  // control characters
      {"caf\xc3\xa9 \xe2\x80\x93 kg/m\xc2\xb3", "caf\xc3\xa9 \xe2\x80\x93 kg/m\xc2\xb3"},  // UTF-8
      {"caf\xe9", "caf\xc3\xa9"},                    // Latin-1
      {"\xc0\xaf", "\xc3\x80\xc2\xaf"},              // overlong form
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},  // a surrogate
      {"\xef\xbf\xbf", "\xc3\xaf\xc2\xbf\xc2\xbf"},  // U+FFFF
      {"\xe2\x80", "\xc3\xa2\xc2\x80"},              // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(xml_text(c.bytes), c.text) << c.bytes;
}

TEST(Px, WritesOneDecimal) {
  EXPECT_EQ(px(12), "12");
  EXPECT_EQ(px(12.34), "12.3");
  // Rounding gives a negative zero here, which must lose both its sign and its decimal.
  EXPECT_EQ(px(-0.04), "0");
  // 3.25 is exact in binary, so this is a true tie and goes to the even digit.
  EXPECT_EQ(px(-3.25), "-3.2");
  EXPECT_EQ(px(0.96), "1");
}

TEST(Svg, NestsAndEscapesIntoWellFormedXml) {
  Svg svg(200, 100);
  svg.text_element("title", {}, "a <b> & \xff");
  svg.open("g", {{"class", "panel"}, {"id", "x\"y"}});
  svg.empty("rect", {{"width", "10"}});
  svg.open("g");
  svg.text_element("text", {{"x", "1"}}, "inner");
  const test::XmlElement root = test::parse_xml(svg.finish());  // closes what is open
  EXPECT_EQ(root.name, "svg");
  EXPECT_EQ(root.attr("xmlns"), "http://www.w3.org/2000/svg");
  EXPECT_EQ(root.attr("width"), "200");
  EXPECT_EQ(root.attr("viewBox"), "0 0 200 100");
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].text, "a <b> & \xc3\xbf");
  EXPECT_EQ(root.children[1].attr("id"), "x\"y");
  // The unnamed g was opened inside the panel, so it counts beside the rect.
  EXPECT_EQ(root.children[1].children.size(), 2u);
}

}  // namespace
}  // namespace lumora
