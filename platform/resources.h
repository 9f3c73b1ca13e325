// Program resources: blobs embedded in the executable at build time and looked up by
// name and type (both compared without regard to ASCII case), with the Windows-shaped
// calls that find, load, size and lock one. The bytes live for the whole process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace resources {

struct Blob {
  const unsigned char* data = nullptr;
  std::size_t size = 0;
};

std::optional<Blob> Find(std::u16string_view name, std::u16string_view type);

// Generated sources register their blob with a static object of this class.
class Registration {
 public:
  Registration(const char16_t* name, const char16_t* type, const unsigned char* data, std::size_t size);
};

}  // namespace resources

using HMODULE = void*;
struct HRSRC__;
using HRSRC = HRSRC__*;
using HGLOBAL = void*;

// The resource of that name and type in the program, or null.
HRSRC FindResourceW(HMODULE module, const char16_t* name, const char16_t* type);
HGLOBAL LoadResource(HMODULE module, HRSRC res);
std::uint32_t SizeofResource(HMODULE module, HRSRC res);
void* LockResource(HGLOBAL mem);
