// The program's two language tables and the "${...}" lookup behind every shown text.
//
// Two slots are filled at start-up (Chinese "cn_zh" from "lan/lan_cn.xml", then English
// "en" from "lan/lan_en.xml"); the current slot answers the lookup. A text is a key when
// it begins with "${"; a key's table text may hold "{\n}" for a line break. Keys that the
// table lacks are shown as the key itself. All access is serialised by one lock: the
// lookup is also called from worker threads (a worker may run its own message box).
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class LanguageTexts {
 public:
  // The one instance, created on first use and kept until the process ends.
  static LanguageTexts& Instance();

  // Reads a skin file (path with '/' separators) into `bytes`; false when it is missing.
  using SkinReader = std::function<bool(std::u16string_view path, std::string* bytes)>;
  // Asked for keys that the current table lacks; true and `out` filled when it knows one.
  using QueryHook = std::function<bool(std::u16string_view key, int type, std::u16string* out)>;

  void SetSkinReader(SkinReader reader);
  void SetQueryHook(QueryHook hook);  // an empty function removes the hook

  // Loads one language from XML text (first character '<') or a skin file into the next
  // free slot and makes it current. False, changing nothing, when the source cannot be
  // read or parsed, has no root element, or both slots are taken.
  bool LoadLanguage(std::u16string_view source, std::u16string_view name);
  // Selects the last loaded slot whose name equals `name` without regard to case; an
  // unknown name changes nothing.
  void SetLanguage(std::u16string_view name);
  std::u16string GetCurrentLanguage() const;
  int GetLoadedCount() const;

  // The lookup: null or empty gives ""; a text not beginning with "${" is returned as it
  // stands; a key gives its table text, or the key itself when the table lacks it (the
  // miss is recorded). In a key's result every "{\n}" becomes a line feed.
  std::u16string GetText(const char16_t* id, int type = 0);
  std::u16string GetText(std::u16string_view id, int type = 0);
  // The texts a key has in the loaded tables, each language's own (line breaks replaced);
  // a table without the key adds nothing. Records no miss and asks no hook.
  std::vector<std::u16string> TextsInEveryLanguage(std::u16string_view id) const;
  // Asks the hook (when one is installed) for every key of the current table.
  void ReloadText();
  // Frees the texts of both tables and empties them.
  void ResetTextMap();

  // Test support: forgets every slot, name, hook and reader.
  void ResetForTest();

 private:
  LanguageTexts() = default;
  bool ReadSource(std::u16string_view source, std::string* xml) const;

  struct Slot {
    std::u16string name;
    // key -> text; a key without a text is a recorded miss.
    std::unordered_map<std::u16string, std::optional<std::u16string>> table;
  };

  mutable std::recursive_mutex mu_;
  int current_ = 0;
  int loaded_ = 0;
  Slot slots_[2];
  SkinReader reader_;
  QueryHook hook_;
};

// The "config.ini" of the working directory that keeps the language choice.
std::u16string LanguageConfigPath();
// Reads "lan" of section "config": true for Chinese (any nonzero integer), false for
// English (0, absent or unreadable).
bool ConfigSaysChinese(const std::u16string& configPath);

// Start-up choice: loads the Chinese then the English table and selects "cn_zh" when
// "config.ini" says so, else "en".
void LoadStartupLanguages();

// The option-menu language toggle: switches between "cn_zh" and "en" (from any other
// name to "cn_zh"), writes the choice as "lan" of section "config" in "config.ini" (a
// failed write is not reported), then calls `repaint` (the main window invalidates itself
// and flags a new layout) and, after the "finish" log line, `refreshEdits` (the volume
// edits, whose texts were resolved when they were written). Returns the new language.
std::u16string ToggleLanguage(const std::function<void()>& repaint = {},
                              const std::function<void()>& refreshEdits = {});
