// Skin resources: the encrypted skin archive read from memory, loose skin folders, the
// registry of image and layout ids, the text hook that resolves "${key}" texts, and the
// process-wide image cache.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/render.h"
#include "toolkit/uidefs.h"

namespace DuiLib {

// A ZIP archive opened from a memory block (the block must outlive the archive).
// Entries are found by path with either separator and without regard to case;
// encrypted entries are decrypted with the password and their CRC-32 is checked.
class CSkinArchive {
 public:
  ~CSkinArchive();
  static std::unique_ptr<CSkinArchive> OpenMemory(const void* data, size_t size, const std::string& password);
  // The entry's bytes, or nothing when it is missing, cannot be decrypted or fails its CRC.
  std::optional<std::vector<unsigned char>> Read(DuiStr path) const;
  bool Contains(DuiStr path) const;
  std::vector<std::string> Names() const;

 private:
  CSkinArchive() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

enum UILIB_RESTYPE {
  UILIB_FILE = 1,       // loose files under the resource path
  UILIB_ZIP = 2,        // a ZIP file under the resource path
  UILIB_RESOURCE = 3,   // a plain program resource
  UILIB_ZIPRESOURCE = 4 // a ZIP archive held in memory
};

// Reads a skin file by path (either separator) from whatever resource source is active.
std::optional<std::vector<unsigned char>> LoadSkinFile(DuiStr path);

// The registry of image and layout ids ("xml\res.xml"), and the text hook.
class CResourceManager {
 public:
  static CResourceManager* GetInstance();

  // Loads a registry: XML text when it starts with '<', else a skin file.
  bool LoadResource(DuiStr xmlOrFile);
  // Path for an id, or empty when unknown.
  CDuiString GetImagePath(DuiStr id) const;
  CDuiString GetXmlPath(DuiStr id) const;
  void ResetResourceMap();

  // Text resolution: every control text and tooltip goes through GetText before it is
  // shown. The program installs the resolver (its language tables); without one a text
  // is shown as it stands.
  using TextResolver = std::function<CDuiString(DuiStr id, int type)>;
  void SetTextResolver(TextResolver resolver);
  CDuiString GetText(DuiStr id, int type = 0) const;
  void SetTextQueryInterface(IQueryControlText* q) { query_ = q; }
  IQueryControlText* GetTextQueryInterface() const { return query_; }

 private:
  mutable std::mutex mu_;
  std::map<CDuiString, CDuiString> images_;
  std::map<CDuiString, CDuiString> xmls_;
  TextResolver resolver_;
  IQueryControlText* query_ = nullptr;
};

// Process-wide image cache. Images are decoded with stb_image; for a scale other than
// 100 the variant "name@<scale>.ext" is preferred when the skin holds it.
class CImageCache {
 public:
  static CImageCache* GetInstance();
  // Loaded (and cached) image, or null when it cannot be found or decoded.
  const TImageInfo* GetImage(DuiStr name, DuiStr resType, DWORD mask, int scale);
  // Adds an image from encoded bytes (PNG, BMP, JPEG...) under a name.
  const TImageInfo* AddImage(DuiStr name, const unsigned char* data, size_t size, DWORD mask);
  void RemoveImage(DuiStr name);
  void Clear();
  size_t Count() const;

 private:
  mutable std::mutex mu_;
  std::map<CDuiString, std::unique_ptr<TImageInfo>> cache_;
};

}  // namespace DuiLib
