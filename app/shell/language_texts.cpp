/*
 * Holds the texts of up to two languages and answers key lookups from the current one.
 * LoadLanguage parses XML into the next slot, SetLanguage picks a slot, and GetText resolves a key
 * against it, asking an optional hook on a miss. The lock is recursive because LoadLanguage calls
 * ReloadText while holding it; the reader and the hook also run under it. The skin reader has to
 * be set before LoadStartupLanguages, since without one a file path cannot be loaded.
 */
#include "app/shell/language_texts.h"

#include <cstdio>

#include <pugixml.hpp>

#include <filesystem>

#include "app/shell/log.h"
#include "platform/ini.h"
#include "platform/wstr.h"

namespace {

bool NameIs(const char* name, std::u16string_view want) {
  return wstr::EqualsNoCase(wstr::Utf8ToWide(name), want);
}

// Copies the stretches between marks and puts one line feed for each four-unit mark: in
// "one{\n}two" the mark is found at 3, the search resumes at 7, and 10 units become 7.
void ReplaceLineBreaks(std::u16string* s) {
  static constexpr std::u16string_view kBreak = u"{\\n}";
  if (s->find(kBreak) == std::u16string::npos) return;
  std::u16string out;
  out.reserve(s->size());
  size_t from = 0, pos;
  while ((pos = s->find(kBreak, from)) != std::u16string::npos) {
    out.append(*s, from, pos - from);
    out += u'\n';
    from = pos + kBreak.size();
  }
  out.append(*s, from, std::u16string::npos);
  *s = std::move(out);
}

}  // namespace

LanguageTexts& LanguageTexts::Instance() {
  static LanguageTexts* instance = new LanguageTexts();  // lives until the process ends
  return *instance;
}

void LanguageTexts::SetSkinReader(SkinReader reader) {
  std::lock_guard lock(mu_);
  reader_ = std::move(reader);
}

void LanguageTexts::SetQueryHook(QueryHook hook) {
  std::lock_guard lock(mu_);
  hook_ = std::move(hook);
}

bool LanguageTexts::ReadSource(std::u16string_view source, std::string* xml) const {
  if (!source.empty() && source.front() == u'<') {
    *xml = wstr::WideToUtf8(source);
    return true;
  }
  if (!reader_ || source.empty()) return false;
  std::u16string path(source);
  for (auto& c : path)
    if (c == u'\\') c = u'/';
  return reader_(path, xml);
}

bool LanguageTexts::LoadLanguage(std::u16string_view source, std::u16string_view name) {
  std::lock_guard lock(mu_);
  std::string xml;
  if (!ReadSource(source, &xml)) return false;
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto)) return false;
  pugi::xml_node root = doc.document_element();
  if (!root) return false;
  // The last of the checks: no slot has been touched so far, so a failure leaves the current
  // language as it was.
  if (loaded_ >= 2) return false;

  const int slot = loaded_;
  current_ = slot;
  ++loaded_;
  Slot& s = slots_[slot];
  s.name = std::u16string(name);
  for (pugi::xml_node e = root.first_child(); e; e = e.next_sibling()) {
    // Only direct children of the root count; comments, other elements and entries lacking an id
    // or a value are passed over.
    if (e.type() != pugi::node_element || !NameIs(e.name(), u"Text") || !e.first_attribute()) continue;
    const char* id = nullptr;
    const char* value = nullptr;
    for (pugi::xml_attribute a = e.first_attribute(); a; a = a.next_attribute()) {
      if (NameIs(a.name(), u"id")) id = a.value();
      else if (NameIs(a.name(), u"value")) value = a.value();
    }
    if (!id || !value) continue;
    // The id is the full key, "${" included, since GetText searches for its argument unstripped.
    s.table[wstr::Utf8ToWide(id)] = wstr::Utf8ToWide(value);  // a later duplicate wins
  }
  ReloadText();
  return true;
}

void LanguageTexts::SetLanguage(std::u16string_view name) {
  std::lock_guard lock(mu_);
  for (int i = 0; i < loaded_; ++i)
    if (wstr::EqualsNoCase(slots_[i].name, name)) current_ = i;
}

std::u16string LanguageTexts::GetCurrentLanguage() const {
  std::lock_guard lock(mu_);
  return slots_[current_].name;
}

int LanguageTexts::GetLoadedCount() const {
  std::lock_guard lock(mu_);
  return loaded_;
}

std::u16string LanguageTexts::GetText(const char16_t* id, int type) {
  if (!id) return {};
  return GetText(std::u16string_view(id), type);
}

std::u16string LanguageTexts::GetText(std::u16string_view id, int type) {
  if (id.empty()) return {};
  if (id.size() < 2 || id[0] != u'$' || id[1] != u'{') return std::u16string(id);
  std::lock_guard lock(mu_);
  auto& table = slots_[current_].table;
  const std::u16string key(id);
  std::u16string result;
  auto it = table.find(key);
  // An entry without a value is an earlier miss and is treated like an absent key, so the hook is
  // asked again at each lookup; its answer serves this call only and is not stored in the table.
  if (it != table.end() && it->second) {
    result = *it->second;
  } else {
    result = key;
    if (hook_) {
      std::u16string answer;
      if (hook_(key, type, &answer)) result = answer;
    }
    table.try_emplace(key, std::nullopt);  // record the miss; an entry stays as it is
  }
  ReplaceLineBreaks(&result);
  return result;
}

std::vector<std::u16string> LanguageTexts::TextsInEveryLanguage(std::u16string_view id) const {
  std::vector<std::u16string> texts;
  std::lock_guard lock(mu_);
  const std::u16string key(id);
  for (int i = 0; i < loaded_; ++i) {
    auto it = slots_[i].table.find(key);
    if (it == slots_[i].table.end() || !it->second) continue;
    std::u16string text = *it->second;
    ReplaceLineBreaks(&text);
    texts.push_back(std::move(text));
  }
  return texts;
}

void LanguageTexts::ReloadText() {
  std::lock_guard lock(mu_);
  if (!hook_) return;
  // The tables keep their own texts: the hook is only told about every key.
  std::u16string ignored;
  for (const auto& [key, text] : slots_[current_].table) hook_(key, 0, &ignored);
}

void LanguageTexts::ResetTextMap() {
  std::lock_guard lock(mu_);
  // The names and the loaded count stay, so the slots remain taken and key lookups fall back to
  // the hook or the key itself.
  for (auto& s : slots_) s.table.clear();
}

void LanguageTexts::ResetForTest() {
  std::lock_guard lock(mu_);
  for (auto& s : slots_) s = Slot{};
  current_ = 0;
  loaded_ = 0;
  reader_ = nullptr;
  hook_ = nullptr;
}

std::u16string LanguageConfigPath() {
  std::error_code ec;
  // On failure current_path gives an empty path, and the result is then the relative name
  // "config.ini".
  std::filesystem::path dir = std::filesystem::current_path(ec);
  return wstr::PathToWide((dir / "config.ini").native());
}

bool ConfigSaysChinese(const std::u16string& configPath) {
  return GetPrivateProfileIntW(u"config", u"lan", 0, configPath.c_str()) != 0;
}

void LoadStartupLanguages() {
  LanguageTexts& t = LanguageTexts::Instance();
  t.LoadLanguage(u"lan/lan_cn.xml", u"cn_zh");
  t.LoadLanguage(u"lan/lan_en.xml", u"en");
  // If the wanted language did not load, SetLanguage finds no match and the table loaded last
  // stays current.
  t.SetLanguage(ConfigSaysChinese(LanguageConfigPath()) ? u"cn_zh" : u"en");
}

std::u16string ToggleLanguage(const std::function<void()>& repaint, const std::function<void()>& refreshEdits) {
  LanguageTexts& t = LanguageTexts::Instance();
  const std::u16string path = LanguageConfigPath();
  const char16_t* value;
  if (wstr::EqualsNoCase(t.GetCurrentLanguage(), u"cn_zh")) {
    WriteLog(u"change language to en\n");
    t.SetLanguage(u"en");
    value = u"0";
  } else {
    WriteLog(u"change language to cn\n");
    t.SetLanguage(u"cn_zh");
    value = u"1";
  }
  // A failed save is only said on standard error; the switch still applies to this run.
  if (!WritePrivateProfileStringW(u"config", u"lan", value, path.c_str()))
    std::fprintf(stderr, "config.ini: cannot save the language choice in %s\n", wstr::WideToUtf8(path).c_str());
  // The language is switched before the callbacks run, so texts they look up come from the new
  // table.
  if (repaint) repaint();
  WriteLog(u"change language finish\n");
  if (refreshEdits) refreshEdits();
  // Read back rather than assumed: if the wanted language was never loaded, the old name is
  // returned.
  return t.GetCurrentLanguage();
}
