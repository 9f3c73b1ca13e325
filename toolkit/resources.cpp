/*
 * Serves skin bytes and the images and texts built on them. LoadSkinFile is the common entry: it
 * asks the archive in the shared res::State first, then, if the resource type permits, a loose
 * file. CResourceManager parses registries loaded that way into id-to-path maps, and CImageCache
 * looks up those maps before it loads, decodes and stores an image. The shared state, the registry
 * and the cache each have their own mutex, held for short stretches so that one part can call
 * another without nesting its own lock.
 */
#include "toolkit/resources.h"

#include <zip.h>

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>

#include "platform/wstr.h"
#include "toolkit/resources_internal.h"
#include "stb_image.h"

namespace DuiLib {

// ---------------------------------------------------------------- archive

struct CSkinArchive::Impl {
  zip_t* za = nullptr;
  std::string password;
  std::map<std::string, zip_uint64_t> index;  // normalised name → entry
  // zip_discard closes the handle without trying to write anything back, which suits an archive
  // opened read-only.
  ~Impl() {
    if (za) zip_discard(za);
  }
};

namespace res {
// Index keys and lookups must both pass through here or they won't match. "\Skin\Btn.PNG" becomes
// "skin/btn.png": separators unified, leading slashes dropped, ASCII letters lowered. Bytes of
// multi-byte UTF-8 characters lie outside A-Z, so they stay as they are and other alphabets remain
// case-sensitive.
std::string NormalisePath(DuiStr path) {
  std::string s = wstr::WideToUtf8(path);
  for (char& c : s) {
    if (c == '\\') c = '/';
    else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  while (!s.empty() && s.front() == '/') s.erase(s.begin());
  return s;
}
}  // namespace res

// Defaulted here and not in the header because unique_ptr needs the complete Impl to delete it.
CSkinArchive::~CSkinArchive() = default;

std::unique_ptr<CSkinArchive> CSkinArchive::OpenMemory(const void* data, size_t size, const std::string& password) {
  if (!data || size == 0) return nullptr;
  zip_error_t err;
  zip_error_init(&err);
  // The 0 (freep) tells libzip not to free the block. It isn't copied either, so later reads go
  // straight to the caller's memory.
  zip_source_t* src = zip_source_buffer_create(data, size, 0, &err);
  if (!src) {
    zip_error_fini(&err);
    return nullptr;
  }
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
  zip_error_fini(&err);
  if (!za) {
    // A successful open hands src over to the archive, so it is freed here only when the open
    // failed.
    zip_source_free(src);
    return nullptr;
  }
  std::unique_ptr<CSkinArchive> a(new CSkinArchive);
  // From here on Impl owns za, and every later exit closes it through the destructor.
  a->impl_ = std::make_unique<Impl>();
  a->impl_->za = za;
  a->impl_->password = password;
  zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < n; ++i) {
    const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!name) continue;
    std::u16string w = wstr::Utf8ToWide(name);
    // emplace keeps the first entry when two names normalise to the same key, for example "A.png"
    // and "a.png".
    a->impl_->index.emplace(res::NormalisePath(w), static_cast<zip_uint64_t>(i));
  }
  return a;
}

bool CSkinArchive::Contains(DuiStr path) const { return impl_->index.count(res::NormalisePath(path)) != 0; }

// Names come back in normalised form and in the map's sorted order, not as spelled or ordered in
// the archive.
std::vector<std::string> CSkinArchive::Names() const {
  std::vector<std::string> v;
  for (auto& [k, i] : impl_->index) v.push_back(k);
  return v;
}

// Reads the whole entry or returns nothing; a partial result never leaves this method. The size
// has to be known beforehand because the buffer is allocated from it. An empty entry skips the
// loop and still goes through the end-of-data check, giving an empty vector, which differs from
// nullopt.
std::optional<std::vector<unsigned char>> CSkinArchive::Read(DuiStr path) const {
  auto it = impl_->index.find(res::NormalisePath(path));
  if (it == impl_->index.end()) return std::nullopt;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(impl_->za, it->second, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
  zip_file_t* f = impl_->password.empty()
                      ? zip_fopen_index(impl_->za, it->second, 0)
                      : zip_fopen_index_encrypted(impl_->za, it->second, 0, impl_->password.c_str());
  if (!f) return std::nullopt;
  std::vector<unsigned char> out(static_cast<size_t>(st.size));
  zip_uint64_t got = 0;
  bool ok = true;
  // zip_fread may deliver fewer bytes than asked for, so the loop continues until the declared
  // size is reached. An error or an early end stops it and fails the read.
  while (got < st.size) {
    zip_int64_t r = zip_fread(f, out.data() + got, st.size - got);
    if (r <= 0) {
      ok = r == 0 && got == st.size;
      break;
    }
    got += static_cast<zip_uint64_t>(r);
  }
  // Reading past the end makes libzip compare the CRC-32.
  if (ok) {
    unsigned char extra;
    // Exactly 0 is wanted: a positive count means more data than the declared size, a negative one
    // an error such as a checksum mismatch.
    if (zip_fread(f, &extra, 1) != 0) ok = false;
  }
  if (zip_fclose(f) != 0) ok = false;
  if (!ok || got != st.size) return std::nullopt;
  return out;
}

// ---------------------------------------------------------------- resource source

namespace res {
State& GetState() {
  static State s;
  return s;
}
}  // namespace res

std::optional<std::vector<unsigned char>> LoadSkinFile(DuiStr path) {
  if (path.empty()) return std::nullopt;
  res::State& st = res::GetState();
  std::string base;
  {
    // The lock covers the archive read too, since one libzip handle must not be used from two
    // threads at once. It is released before the file access below, which works on the copied
    // base.
    std::lock_guard<std::mutex> lock(st.mu);
    if (st.archive) {
      auto r = st.archive->Read(path);
      if (r) return r;
    }
    // With an archive resource type the skin comes from the archive alone: no folder (the
    // program's or the one it was started in) can stand in for a missing entry or archive.
    if (st.type == UILIB_ZIPRESOURCE || st.type == UILIB_ZIP) return std::nullopt;
    base = wstr::WideToPath(st.resourcePath);
  }
  // Loose files: only under the resource path (or a path given in full).
  std::string rel = wstr::WideToPath(path);
  std::replace(rel.begin(), rel.end(), '\\', '/');
  std::replace(base.begin(), base.end(), '\\', '/');
  std::vector<std::string> candidates;
  // With path "xml\main.xml" and resource path "/app/skin" the one candidate is
  // "/app/skin/xml/main.xml". A relative path with an empty resource path yields no candidate, so
  // the current directory isn't searched.
  if (!rel.empty() && rel[0] == '/') candidates.push_back(rel);
  else if (!base.empty()) {
    if (base.back() != '/') base += '/';
    candidates.push_back(base + rel);
  }
  for (const std::string& p : candidates) {
    std::ifstream in(p, std::ios::binary);
    if (!in) continue;
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return data;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------- registry

CResourceManager* CResourceManager::GetInstance() {
  static CResourceManager m;
  return &m;
}

// Adds to the maps without clearing them, so ids from an earlier load win over later ones until
// ResetResourceMap runs. Text or files that fail to parse leave the maps as they were. The skin
// file is read before mu_ is taken.
bool CResourceManager::LoadResource(DuiStr xmlOrFile) {
  pugi::xml_document doc;
  pugi::xml_parse_result ok;
  if (!xmlOrFile.empty() && xmlOrFile[0] == u'<') {
    std::string u8 = wstr::WideToUtf8(xmlOrFile);
    ok = doc.load_buffer(u8.data(), u8.size());
  } else {
    auto data = LoadSkinFile(xmlOrFile);
    if (!data) return false;
    ok = doc.load_buffer(data->data(), data->size());
  }
  if (!ok) return false;
  pugi::xml_node root = doc.document_element();
  if (!root) return false;
  std::lock_guard<std::mutex> lock(mu_);
  // Leaf elements named Image or Xml are entries; elements with children are descended.
  std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node parent) {
    for (pugi::xml_node n = parent.first_child(); n; n = n.next_sibling()) {
      if (n.type() != pugi::node_element) continue;
      // Any element with element children is treated as a group whatever its name, so an Image
      // that wraps other elements is not an entry itself.
      if (n.first_child() && n.find_child([](pugi::xml_node c) { return c.type() == pugi::node_element; })) {
        walk(n);
        continue;
      }
      std::u16string tag = wstr::Utf8ToWide(n.name());
      bool isImage = wstr::EqualsNoCase(tag, u"Image");
      bool isXml = wstr::EqualsNoCase(tag, u"Xml");
      if (!isImage && !isXml) continue;
      std::optional<std::u16string> id, path;
      for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
        std::u16string an = wstr::Utf8ToWide(a.name());
        if (wstr::EqualsNoCase(an, u"id")) id = wstr::Utf8ToWide(a.value());
        else if (wstr::EqualsNoCase(an, u"path")) path = wstr::Utf8ToWide(a.value());
      }
      if (!id || !path) continue;
      auto& map = isImage ? images_ : xmls_;
      map.emplace(*id, *path);  // first entry wins
    }
  };
  walk(root);
  return true;
}

CDuiString CResourceManager::GetImagePath(DuiStr id) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = images_.find(CDuiString(id));
  return it == images_.end() ? CDuiString() : it->second;
}

CDuiString CResourceManager::GetXmlPath(DuiStr id) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = xmls_.find(CDuiString(id));
  return it == xmls_.end() ? CDuiString() : it->second;
}

void CResourceManager::ResetResourceMap() {
  std::lock_guard<std::mutex> lock(mu_);
  images_.clear();
  xmls_.clear();
}

void CResourceManager::SetTextResolver(TextResolver resolver) {
  std::lock_guard<std::mutex> lock(mu_);
  resolver_ = std::move(resolver);
}

// The resolver is copied and then called with the lock released. mu_ isn't recursive, so a
// resolver that calls back into this manager would otherwise deadlock.
CDuiString CResourceManager::GetText(DuiStr id, int type) const {
  TextResolver r;
  {
    std::lock_guard<std::mutex> lock(mu_);
    r = resolver_;
  }
  if (r) return r(id, type);
  return CDuiString(id);
}

// ---------------------------------------------------------------- images

CImageCache* CImageCache::GetInstance() {
  static CImageCache c;
  return &c;
}

namespace {
// Expands every image to RGBA and stores it as premultiplied ARGB. A non-zero mask is a colour key
// compared on its low 24 bits: 0xFFFF00FF makes pixels with r=255, g=0, b=255 transparent, and
// 0xFF000000 keys out black, while 0 means no key. bAlpha is set once any pixel ends up below full
// opacity.
std::unique_ptr<TImageInfo> Decode(const unsigned char* data, size_t size, DWORD mask) {
  int w = 0, h = 0, comp = 0;
  unsigned char* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &comp, 4);
  if (!px) return nullptr;
  auto img = std::make_shared<QImage>(w, h, QImage::Format_ARGB32_Premultiplied);
  bool alpha = false;
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(img->scanLine(y));
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 4;
      unsigned r = p[0], g = p[1], b = p[2], a = p[3];
      if (mask && ((r << 16) | (g << 8) | b) == (mask & 0x00FFFFFF)) a = 0;
      if (a < 255) alpha = true;
      // Premultiplying comes after the key test, so keyed pixels become fully zero and leave no
      // coloured fringe when scaled.
      line[x] = qPremultiply(qRgba(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), static_cast<int>(a)));
    }
  }
  stbi_image_free(px);
  auto info = std::make_unique<TImageInfo>();
  info->nX = w;
  info->nY = h;
  info->bAlpha = alpha;
  info->dwMask = mask;
  info->image = std::static_pointer_cast<void>(img);
  return info;
}

std::u16string VariantName(DuiStr name, int scale) {
  std::u16string s(name);
  size_t dot = s.find_last_of(u'.');
  size_t slash = s.find_last_of(u"/\\");
  if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash)) dot = s.size();
  std::string n = "@" + std::to_string(scale);
  s.insert(dot, std::u16string(n.begin(), n.end()));
  return s;
}
}  // namespace

// The name may be a registry id or a path; an unknown id is used as the path itself. The returned
// pointer belongs to the cache and is valid only until its entry is replaced, removed or cleared.
const TImageInfo* CImageCache::GetImage(DuiStr name, DuiStr resType, DWORD mask, int scale) {
  if (name.empty()) return nullptr;
  CDuiString path(name);
  CDuiString mapped = CResourceManager::GetInstance()->GetImagePath(name);
  if (!mapped.empty()) path = mapped;
  // The scaled variant is tried first and the plain name second; nScale records which one was
  // found, so a plain image returned for scale 150 still says 100.
  std::vector<std::pair<CDuiString, int>> tries;
  if (scale != 100) tries.emplace_back(VariantName(path, scale), scale);
  tries.emplace_back(path, 100);
  for (auto& [p, s] : tries) {
    CDuiString key = p + u"|" + CDuiString(resType);
    {
      std::lock_guard<std::mutex> lock(mu_);
      auto it = cache_.find(key);
      if (it != cache_.end()) {
        if (it->second) return it->second.get();
        continue;  // a recorded miss
      }
    }
    auto data = LoadSkinFile(p);
    std::unique_ptr<TImageInfo> info;
    if (data) info = Decode(data->data(), data->size(), mask);
    if (info) {
      info->sResType = CDuiString(resType);
      info->nScale = s;
    }
    std::lock_guard<std::mutex> lock(mu_);
    // A failed load stores a null entry, so the next request skips the file access. The miss stays
    // until that key is added, removed or the cache is cleared.
    auto& slot = cache_[key];
    slot = std::move(info);
    if (slot) return slot.get();
  }
  return nullptr;
}

const TImageInfo* CImageCache::AddImage(DuiStr name, const unsigned char* data, size_t size, DWORD mask) {
  auto info = Decode(data, size, mask);
  if (!info) return nullptr;
  std::lock_guard<std::mutex> lock(mu_);
  // The key ends in an empty resource type, so GetImage finds this image only when asked with an
  // empty resType. An existing entry is replaced, which frees the old image.
  auto& slot = cache_[CDuiString(name) + u"|"];
  slot = std::move(info);
  return slot.get();
}

void CImageCache::RemoveImage(DuiStr name) {
  std::lock_guard<std::mutex> lock(mu_);
  for (auto it = cache_.begin(); it != cache_.end();) {
    // Matches the name under every resource type. Requiring '|' right after it keeps "a.png" from
    // also removing "a.png2".
    if (it->first.compare(0, name.size(), name) == 0 && it->first.size() > name.size() && it->first[name.size()] == u'|')
      it = cache_.erase(it);
    else
      ++it;
  }
}

void CImageCache::Clear() {
  std::lock_guard<std::mutex> lock(mu_);
  cache_.clear();
}

size_t CImageCache::Count() const {
  std::lock_guard<std::mutex> lock(mu_);
  size_t n = 0;
  // Recorded misses are null entries and are left out.
  for (auto& [k, v] : cache_) n += v ? 1 : 0;
  return n;
}

}  // namespace DuiLib
