// Every attribute of every layout in the real skin archive is written in the form the
// control that reads it parses: a colour as "#AARRGGBB", a list of curve colours joined
// by " #", rectangles and sizes as comma-separated integers, flags as "true"/"false",
// image descriptions as a file of the archive or key='value' pairs the image loader
// knows. The parsers are lenient (a wrong form reads as 0 or as one value and no error
// shows), so a value in the wrong form only shows as a wrong picture.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "tests/skin/archive_reader.h"

namespace {

// FormOf picks one of these for an attribute, and LayoutChecker::Check switches on it to choose
// the test. AttributeList leads back into Check for each pair inside the value, while Free accepts
// any text.
enum class Form { Colour, ColourList, Rect, Size, Int, Bool, Align, VAlign, Image, AttributeList, Free };

// "#AARRGGBB" (`hash` false: without the "#").
bool IsColour(const std::string& v, bool hash = true) {
  const size_t from = hash ? 1 : 0;
  // The length is tested first, so v[0] is never read from an empty string. "#FF102030" passes
  // with 1 + 8 characters.
  if (v.size() != from + 8 || (hash && v[0] != '#')) return false;
  return std::all_of(v.begin() + static_cast<std::ptrdiff_t>(from), v.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}
// Colours joined by " #", the first with or without its "#".
bool IsColourList(const std::string& v) {
  size_t pos = 0;
  bool first = true;
  for (;;) {
    // The separator includes the "#" of the next colour, so every part after the first is tested
    // without one. In "#FF000000 #FFFFFFFF" the separator is at 9, and the second part starts at
    // 11 as "FFFFFFFF". An empty value fails on its first part.
    const size_t sep = v.find(" #", pos);
    const std::string part = v.substr(pos, sep == std::string::npos ? std::string::npos : sep - pos);
    if (first ? !(IsColour(part) || IsColour(part, false)) : !IsColour(part, false)) return false;
    if (sep == std::string::npos) return true;
    pos = sep + 2;
    first = false;
  }
}
// Accepts one optional leading minus followed by digits only. An empty text, a lone "-", a "+" or
// a space is refused; the size of the number is not checked.
bool IsInt(const std::string& v) {
  const size_t from = !v.empty() && v[0] == '-' ? 1 : 0;
  return v.size() > from && std::all_of(v.begin() + static_cast<std::ptrdiff_t>(from), v.end(),
                                        [](char c) { return c >= '0' && c <= '9'; });
}
// `n` integers separated by commas.
bool IsInts(const std::string& v, int n) {
  size_t pos = 0;
  for (int i = 0; i < n; ++i) {
    const size_t comma = v.find(',', pos);
    // Requires a comma after every number but the last, and none after the last. For n = 4,
    // "1,2,3" fails at i = 2 for lack of a comma, and "1,2,3,4,5" fails at i = 3 because one is
    // still found.
    if ((i + 1 < n) != (comma != std::string::npos)) return false;
    if (!IsInt(v.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos))) return false;
    // On the last number comma is npos and this wraps to 0, which does no harm because the loop
    // ends there.
    pos = comma + 1;
  }
  return true;
}
bool IsBool(const std::string& v) { return v == "true" || v == "false"; }

// The form of an attribute by its name (and, for the few names two tags read
// differently, by the tag). Names no control reads are reported as unknown.
bool FormOf(const std::string& tag, const std::string& name, Form& out) {
  // The rules below run from special to general, and the first match wins. The sets are static, so
  // they are built once rather than for each attribute.
  static const std::set<std::string> ints = {
      "width",     "height", "minwidth", "maxwidth", "minheight", "maxheight",  "bordersize", "childpadding",
      "font",      "min",    "max",      "step",     "maxchar",   "itemheight", "cursel",     "statecount",
      "bypassfont", "itemfont", "id", "steps", "interval"};
  static const std::set<std::string> bools = {
      "float",  "visible",  "enabled",  "mouse",       "keyboard", "selected",      "sendmove", "hor",
      "readonly", "endellipsis", "wordbreak", "multiline", "noprefix", "showhtml", "autocalcwidth", "bold",
      "default", "line",    "vscrollbar", "password",  "numberonly", "italic",      "underline", "checked",
      "menu",   "hidden",   "isstretchfore", "showtext", "mousechild"};
  static const std::set<std::string> rects = {"pos", "padding", "inset", "textpadding", "caption", "sizebox"};
  static const std::set<std::string> sizes = {"borderround", "roundcorner", "thumbsize", "iconsize", "mininfo",
                                              "maxinfo"};
  static const std::set<std::string> free = {"name", "text", "tooltip", "userdata", "group", "tipvalue", "path"};
  // "size" has no general rule: it is a pair on Window, a single integer on Font and unknown on
  // other tags. The comma expression stores the form and then returns true.
  if (tag == "Window" && name == "size") return out = Form::Size, true;
  if (tag == "Font" && name == "size") return out = Form::Int, true;
  if (tag == "Font" && name == "name") return out = Form::Free, true;
  if (tag == "Default" && name == "value") return out = Form::AttributeList, true;
  if ((tag == "Slider" || tag == "Progress") && name == "value") return out = Form::Int, true;
  // Has to stand before the "color" suffix rule, which would otherwise take this name and demand a
  // single colour.
  if (name == "curvecolor") return out = Form::ColourList, true;
  // The name must be longer than the suffix, so "bkcolor" matches but a bare "color" does not.
  if (name.size() > 5 && name.compare(name.size() - 5, 5, "color") == 0) return out = Form::Colour, true;
  if (name.size() > 5 && name.compare(name.size() - 5, 5, "image") == 0) return out = Form::Image, true;
  if (name == "curvelogo") return out = Form::Image, true;
  if (name == "align") return out = Form::Align, true;
  if (name == "valign") return out = Form::VAlign, true;
  if (ints.count(name)) return out = Form::Int, true;
  if (bools.count(name)) return out = Form::Bool, true;
  if (rects.count(name)) return out = Form::Rect, true;
  if (sizes.count(name)) return out = Form::Size, true;
  if (free.count(name)) return out = Form::Free, true;
  // Leaves out untouched, so a caller may read it only after a true result.
  return false;
}

// key="value" or key='value' pairs separated by spaces; false when the text is not such a
// list.
bool SplitPairs(const std::string& s, char quote, std::vector<std::pair<std::string, std::string>>& out) {
  // For file='a.png' dest='0,0,4,4', the first pass finds "=" at 4 and the closing quote at 11,
  // stores (file, a.png) and goes on at 12. An empty text gives true with no pairs. On false, out
  // may already hold the pairs read before the bad one.
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size()) break;
    const size_t eq = s.find('=', i);
    if (eq == std::string::npos || eq + 1 >= s.size() || s[eq + 1] != quote) return false;
    const size_t end = s.find(quote, eq + 2);
    if (end == std::string::npos) return false;
    out.emplace_back(s.substr(i, eq - i), s.substr(eq + 2, end - eq - 2));
    i = end + 1;
    // Pairs that touch, such as a='1'b='2', are refused.
    if (i < s.size() && s[i] != ' ') return false;
  }
  return true;
}

// Checks attributes one at a time, counting the values that pass and reporting each one that does
// not, without stopping. It keeps a reference to the archive, which must outlive it.
class LayoutChecker {
 public:
  explicit LayoutChecker(const ArchiveReader& zip) : zip_(zip) {}

  // Entry point for plain attributes and, through CheckDefault, for each pair inside a Default's
  // value. It fails a name that FormOf does not know.
  void Check(const std::string& where, const std::string& tag, const std::string& name, const std::string& value) {
    // Has no value until FormOf returns true, which is why the failing branch must return before
    // the switch.
    Form form;
    if (!FormOf(tag, name, form)) {
      Fail(where, tag, name, value, "no control reads this attribute");
      return;
    }
    switch (form) {
      case Form::Colour: Expect(IsColour(value), where, tag, name, value, "#AARRGGBB"); break;
      case Form::ColourList:
        Expect(IsColourList(value), where, tag, name, value, "#AARRGGBB joined by \" #\"");
        break;
      case Form::Rect: Expect(IsInts(value, 4), where, tag, name, value, "l,t,r,b"); break;
      case Form::Size: Expect(IsInts(value, 2), where, tag, name, value, "cx,cy"); break;
      case Form::Int: Expect(IsInt(value), where, tag, name, value, "an integer"); break;
      case Form::Bool: Expect(IsBool(value), where, tag, name, value, "true or false"); break;
      case Form::Align:
        Expect(value == "left" || value == "center" || value == "right", where, tag, name, value, "left/center/right");
        break;
      case Form::VAlign:
        Expect(value == "top" || value == "vcenter" || value == "bottom", where, tag, name, value, "top/vcenter/bottom");
        break;
      case Form::Image: CheckImage(where, tag, name, value); break;
      case Form::AttributeList: CheckDefault(where, value); break;
      // Free text has nothing to test and does not add to the count.
      case Form::Free: break;
    }
  }

  void CheckElement(const std::string& file, const pugi::xml_node& n) {
    std::string control = n.name();
    // A Default needs its own path because the pairs in its value belong to another tag, which
    // must be known before they are checked.
    if (control == "Default") return CheckDefaultNode(file, n);
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
      Check(file, control, a.name(), a.value());
  }

  int checked() const { return checked_; }

 private:
  void CheckDefaultNode(const std::string& file, const pugi::xml_node& n) {
    // Set before the loop, whatever the order of the attributes, because checking "value" relies
    // on it to choose rules and to word failures.
    defaultTag_ = n.attribute("name").value();
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
      Check(file, "Default", a.name(), a.value());
  }

  // A Default's value is the attribute list its controls start with.
  void CheckDefault(const std::string& where, const std::string& value) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!SplitPairs(value, '"', pairs)) {
      Fail(where, "Default", "value", value, "key=\"value\" pairs");
      return;
    }
    // Uses the tag the Default is for, so tag-specific rules hold: value="5" inside a Default for
    // Slider is checked as an integer.
    for (const auto& [k, v] : pairs) Check(where + " (Default " + defaultTag_ + ")", defaultTag_, k, v);
  }

  void CheckImage(const std::string& where, const std::string& tag, const std::string& name, const std::string& v) {
    // An empty image value is accepted and counted as a pass.
    if (v.empty()) return Count();
    // Without "=" the whole value is taken as the path of a file in the archive.
    if (v.find('=') == std::string::npos) return CheckFile(where, tag, name, v);
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!SplitPairs(v, '\'', pairs)) return Fail(where, tag, name, v, "key='value' pairs");
    // Tracks whether "file" or "res" occurred. Each good pair counts by itself, so file='a.png'
    // corner='2,2,2,2' adds 2 to the count when the file exists.
    bool hasFile = false;
    for (const auto& [k, val] : pairs) {
      if (k == "file" || k == "res") {
        hasFile = true;
        CheckFile(where, tag, name, val);
      } else if (k == "dest" || k == "source" || k == "corner") {
        Expect(IsInts(val, 4), where, tag, name, v, k + "='l,t,r,b'");
      } else if (k == "fade") {
        Expect(IsInt(val), where, tag, name, v, "fade='an integer'");
      } else if (k == "mask") {
        Expect(IsColour(val), where, tag, name, v, "mask='#AARRGGBB'");
      } else if (k == "hole" || k == "xtiled" || k == "ytiled") {
        Expect(IsBool(val), where, tag, name, v, k + "='true' or 'false'");
      } else {
        Fail(where, tag, name, v, "the image loader does not read '" + k + "'");
      }
    }
    // Reported even when every other pair is well formed, since a rectangle or mask alone names no
    // picture.
    if (!hasFile) Fail(where, tag, name, v, "an image description names its file");
  }

  void CheckFile(const std::string& where, const std::string& tag, const std::string& name, const std::string& file) {
    // Tests only that the archive can supply the entry; the image data is not decoded.
    Expect(zip_.Read(file).has_value(), where, tag, name, file, "a file of the skin archive");
  }

  void Expect(bool ok, const std::string& where, const std::string& tag, const std::string& name,
              const std::string& value, const std::string& form) {
    if (ok) Count();
    else Fail(where, tag, name, value, "expected " + form);
  }
  void Fail(const std::string& where, const std::string& tag, const std::string& name, const std::string& value,
            const std::string& why) {
    // ADD_FAILURE is non-fatal, so one run lists every bad attribute in all the layouts.
    ADD_FAILURE() << where << ": <" << tag << " " << name << "=\"" << value << "\">: " << why;
  }
  void Count() { ++checked_; }

  const ArchiveReader& zip_;
  std::string defaultTag_;
  int checked_ = 0;
};

TEST(SkinLayouts, EveryAttributeIsInTheFormItsControlParses) {
  ArchiveReader zip;
  ASSERT_TRUE(zip.ok());
  LayoutChecker checker(zip);
  int layouts = 0;
  for (const std::string& file : zip.Names()) {
    // rfind with position 0 is a prefix test: only entries under "xml/" are taken, apart from
    // res.xml.
    if (file.rfind("xml/", 0) != 0 || file == "xml/res.xml") continue;
    auto bytes = zip.Read(file);
    ASSERT_TRUE(bytes) << file;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(bytes->data(), bytes->size())) << file;
    // The XPath selects every element at any depth, in each layout file.
    for (pugi::xpath_node x : doc.select_nodes("//*")) checker.CheckElement(file, x.node());
    ++layouts;
  }
  // These lower bounds keep the test from passing on little or nothing, for example if no archive
  // name began with "xml/" and the loop skipped them all.
  EXPECT_GE(layouts, 20);
  EXPECT_GT(checker.checked(), 3000);
}

}  // namespace
