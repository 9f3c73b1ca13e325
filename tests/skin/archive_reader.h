// Reads entries of the embedded skin archive with libzip, for the skin tests.
#pragma once

#include <zip.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/resources.h"

// As the default argument of Read(), it is called anew each time a caller passes no password.
std::string SkinArchivePassword();

class ArchiveReader {
 public:
  // A failure at any step leaves za_ null; ok() reports it, and Names() and Read() then return
  // nothing.
  ArchiveReader() {
    auto blob = resources::Find(u"IDR_ZIPRES", u"ZIPRES");
    if (!blob) return;
    zip_error_t err;
    zip_error_init(&err);
    // The 0 tells libzip not to free the buffer. It is not copied either, so the resource data
    // must stay valid as long as the reader.
    zip_source_t* src = zip_source_buffer_create(blob->data, blob->size, 0, &err);
    if (src) za_ = zip_open_from_source(src, ZIP_RDONLY, &err);
    // An opened archive owns its source; after a failed open it still belongs to the caller.
    if (src && !za_) zip_source_free(src);
    zip_error_fini(&err);
  }
  ~ArchiveReader() {
    // Closes without writing anything back and releases the source with it.
    if (za_) zip_discard(za_);
  }
  bool ok() const { return za_ != nullptr; }
  zip_t* get() const { return za_; }

  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (zip_int64_t i = 0; za_ && i < zip_get_num_entries(za_, 0); ++i) out.emplace_back(zip_get_name(za_, i, 0));
    return out;
  }

  // The entry's bytes, or nothing when it is missing, the password is wrong or the CRC fails.
  std::optional<std::string> Read(const std::string& name, const std::string& password = SkinArchivePassword()) const {
    if (!za_) return std::nullopt;
    zip_int64_t idx = zip_name_locate(za_, name.c_str(), 0);
    if (idx < 0) return std::nullopt;
    zip_file_t* f = zip_fopen_index_encrypted(za_, static_cast<zip_uint64_t>(idx), 0, password.c_str());
    if (!f) return std::nullopt;
    std::string out;
    char buf[4096];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    zip_fclose(f);
    // The loop ends with 0 at the end of the entry and a negative value on an error. A failed
    // entry yields nothing, not the part read so far.
    if (n < 0) return std::nullopt;
    return out;
  }

 private:
  zip_t* za_ = nullptr;
};
