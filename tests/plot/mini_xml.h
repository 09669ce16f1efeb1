// A small, strict XML parser for the tests: it checks that a document is
// well-formed (one root, nested and matching tags, quoted and unique
// attributes, known entity references, valid UTF-8, no forbidden control
// characters) and returns its element tree. Enough for the pages the plot
// writes; no DTDs, no CDATA, no namespaces beyond plain names.
#pragma once

#include <cctype>
#include <cstddef>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::test {

// Children are held by value, so the root owns the whole tree. The searches return pointers into
// it, good only while the root lives and its children are left unchanged.
struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attrs;
  std::vector<XmlElement> children;
  // Pieces on both sides of a child run together: "a<b/>c" gives "ac".
  std::string text;  // character data directly inside, entities resolved

  // A missing attribute and an empty one both give an empty string.
  std::string attr(const std::string& key) const {
    const auto found = attrs.find(key);
    return found == attrs.end() ? std::string() : found->second;
  }
  // Compares whole words, so "axis-x" does not count as "axis". Only blanks separate them. For "a
  // bc" the pieces start at 0 and 2; the last one ends at the size, 4, which moves start to 5 and
  // ends the loop.
  bool has_class(std::string_view wanted) const {
    const std::string classes = attr("class");
    std::size_t start = 0;
    while (start <= classes.size()) {
      std::size_t end = classes.find(' ', start);
      if (end == std::string::npos) end = classes.size();
      if (std::string_view(classes).substr(start, end - start) == wanted) return true;
      start = end + 1;
    }
    return false;
  }
  // Every element below this one (not itself) that satisfies keep, in document order.
  std::vector<const XmlElement*> find_all(
      const std::function<bool(const XmlElement&)>& keep) const {
    std::vector<const XmlElement*> found;
    collect(keep, found);
    return found;
  }
  std::vector<const XmlElement*> by_class(std::string_view css_class) const {
    return find_all([&](const XmlElement& e) { return e.has_class(css_class); });
  }
  std::vector<const XmlElement*> by_name(std::string_view element_name) const {
    return find_all([&](const XmlElement& e) { return e.name == element_name; });
  }
  // Gives the first match in document order, or null when there is none. A repeated id goes
  // unnoticed, and an empty id matches elements that have none.
  const XmlElement* by_id(const std::string& id) const {
    const auto found = find_all([&](const XmlElement& e) { return e.attr("id") == id; });
    return found.empty() ? nullptr : found.front();
  }

 private:
  void collect(const std::function<bool(const XmlElement&)>& keep,
               std::vector<const XmlElement*>& found) const {
    for (const XmlElement& child : children) {
      // An element is added before those inside it, which gives the document order.
      if (keep(child)) found.push_back(&child);
      child.collect(keep, found);
    }
  }
};

class XmlParser {
 public:
  // Keeps only a view, so the text must outlive the parser. The tree copies its strings and does
  // not need the text afterwards.
  explicit XmlParser(std::string_view doc) : doc_(doc) {}

  XmlElement parse_document() {
    // Runs over the whole text first, so the steps after it can copy bytes without looking at
    // their encoding.
    check_characters();
    // A declaration counts only at the very start. After a blank, "<?xml" would reach element()
    // and fail there for want of a name.
    if (doc_.substr(0, 5) == "<?xml") {
      const std::size_t end = doc_.find("?>");
      if (end == std::string_view::npos) fail("unterminated XML declaration");
      pos_ = end + 2;
    }
    skip_misc();
    if (!at('<')) fail("no root element");
    XmlElement root = element();
    skip_misc();
    if (pos_ != doc_.size()) fail("content after the root element");
    return root;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error("XML offset " + std::to_string(pos_) + ": " + what);
  }
  bool at(char c) const { return pos_ < doc_.size() && doc_[pos_] == c; }
  // Near the end substr gives a shorter piece, which compares unequal. pos_ may reach the size but
  // not pass it, or substr throws.
  bool starts(std::string_view text) const { return doc_.substr(pos_, text.size()) == text; }
  void skip_space() {
    while (pos_ < doc_.size() &&
           (doc_[pos_] == ' ' || doc_[pos_] == '\n' || doc_[pos_] == '\t' || doc_[pos_] == '\r')) {
      ++pos_;
    }
  }
  void skip_misc() {  // whitespace and comments outside the root
    while (true) {
      skip_space();
      if (starts("<!--")) {
        comment();
      } else {
        return;
      }
    }
  }
  void comment() {
    // The search starts behind the four opening characters, so "<!-->" does not close itself.
    const std::size_t end = doc_.find("-->", pos_ + 4);
    if (end == std::string_view::npos) fail("unterminated comment");
    if (doc_.substr(pos_ + 4, end - pos_ - 4).find("--") != std::string_view::npos) {
      fail("\"--\" inside a comment");
    }
    pos_ = end + 3;
  }
  static bool name_start(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
  }
  static bool name_char(char c) {
    return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
  }
  std::string name() {
    if (pos_ >= doc_.size() || !name_start(doc_[pos_])) fail("a name was expected");
    const std::size_t start = pos_;
    while (pos_ < doc_.size() && name_char(doc_[pos_])) ++pos_;
    return std::string(doc_.substr(start, pos_ - start));
  }
  // Leaves pos_ behind the semicolon. It needs no return at its end, because fail() does not come
  // back.
  std::string reference() {  // at '&'
    const std::size_t end = doc_.find(';', pos_);
    if (end == std::string_view::npos) fail("unterminated entity reference");
    const std::string_view ref = doc_.substr(pos_ + 1, end - pos_ - 1);
    pos_ = end + 1;
    if (ref == "amp") return "&";
    if (ref == "lt") return "<";
    if (ref == "gt") return ">";
    if (ref == "quot") return "\"";
    if (ref == "apos") return "'";
    if (ref.size() > 1 && ref[0] == '#') {
      const bool hex = ref[1] == 'x';
      const std::string digits(ref.substr(hex ? 2 : 1));
      if (digits.empty()) fail("empty character reference");
      // Checked one by one because stoul would also take a sign or leading blanks, and would stop
      // quietly at the first bad character. A capital X is refused here too, as XML allows only
      // "&#x".
      for (char c : digits) {
        if (!(hex ? std::isxdigit(static_cast<unsigned char>(c))
                  : std::isdigit(static_cast<unsigned char>(c)))) {
          fail("bad character reference");
        }
      }
      const unsigned long code = std::stoul(digits, nullptr, hex ? 16 : 10);
      if (code < 0x20 && code != 0x9 && code != 0xA && code != 0xD) fail("forbidden character");
      return "?";  // the value does not matter to the tests
    }
    fail("unknown entity &" + std::string(ref) + ";");
  }
  // Starts with pos_ at '<' and leaves it behind the end of the element, so the caller goes on
  // from there. Children are read by recursion, one call for each level of nesting.
  XmlElement element() {
    ++pos_;  // '<'
    XmlElement e;
    e.name = name();
    while (true) {
      // Shows whether any whitespace was skipped. In a tag like <a b="1"c="2"> none is, and the
      // second attribute is refused. The ends of the tag are tested first because they need no
      // blank before them.
      const std::size_t before = pos_;
      skip_space();
      if (starts("/>")) {
        pos_ += 2;
        return e;
      }
      if (at('>')) {
        ++pos_;
        break;
      }
      if (pos_ == before) fail("whitespace expected before an attribute");
      const std::string key = name();
      skip_space();
      if (!at('=')) fail("'=' expected after attribute " + key);
      ++pos_;
      skip_space();
      if (!at('"') && !at('\'')) fail("attribute value must be quoted");
      const char quote = doc_[pos_++];
      std::string value;
      while (!at(quote)) {
        // at() is false at the end of the text as well, so without this test the loop would read
        // past it.
        if (pos_ >= doc_.size()) fail("unterminated attribute value");
        if (at('<')) fail("'<' in an attribute value");
        if (at('&')) {
          value += reference();
        } else {
          value += doc_[pos_++];
        }
      }
      ++pos_;
      // emplace does not overwrite a key that is already there but reports it, which makes the
      // repeat an error.
      if (!e.attrs.emplace(key, value).second) fail("duplicate attribute " + key);
    }
    while (true) {
      if (pos_ >= doc_.size()) fail("unclosed element <" + e.name + ">");
      // End tags and comments also begin with '<', so they must be tested before the case that
      // opens a child.
      if (starts("</")) {
        pos_ += 2;
        // The innermost open element reads the end tag, so "<a><b></a>" fails in b.
        if (name() != e.name) fail("mismatched end tag for <" + e.name + ">");
        skip_space();
        if (!at('>')) fail("'>' expected");
        ++pos_;
        return e;
      }
      if (starts("<!--")) {
        comment();
      } else if (starts("<![CDATA[") || starts("<!") || starts("<?")) {
        fail("unsupported markup");
      } else if (at('<')) {
        e.children.push_back(element());
      } else if (at('&')) {
        e.text += reference();
      } else {
        if (starts("]]>")) fail("\"]]>\" in character data");
        e.text += doc_[pos_++];
      }
    }
  }
  void check_characters() {
    for (std::size_t i = 0; i < doc_.size();) {
      const auto byte = static_cast<unsigned char>(doc_[i]);
      // Follows the scan only so that fail() names the right offset.
      pos_ = i;
      if (byte < 0x80) {
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') fail("control character");
        ++i;
        continue;
      }
      std::size_t length = 0;
      // C0 and C1 could only begin over-long forms of ASCII, and bytes from F5 on lie beyond the
      // last Unicode character. These ranges leave them out, along with continuation bytes that
      // have no lead byte.
      if (byte >= 0xC2 && byte <= 0xDF) {
        length = 2;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        length = 3;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        length = 4;
      } else {
        fail("invalid UTF-8");
      }
      if (i + length > doc_.size()) fail("truncated UTF-8");
      for (std::size_t k = 1; k < length; ++k) {
        // Continuation bytes have 10 as their top bits. For C3 A9 the first byte gives length 2,
        // and A9 & C0 is 80.
        if ((static_cast<unsigned char>(doc_[i + k]) & 0xC0) != 0x80) fail("invalid UTF-8");
      }
      i += length;
    }
    // Parsing starts from the beginning again after the scan.
    pos_ = 0;
  }

  std::string_view doc_;
  std::size_t pos_ = 0;
};

inline XmlElement parse_xml(std::string_view doc) { return XmlParser(doc).parse_document(); }

}  // namespace lumora::test
