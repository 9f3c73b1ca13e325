// Feeds arbitrary bytes to the whole-device-file reader; as for scene files, a refused
// text changes nothing and an accepted one writes and reads back to the same records.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/profile_files.h"
#include "profile_compare.h"

namespace {

// The targets of one ParseWholeText call. The names start zeroed so that two fresh records compare
// equal byte for byte.
struct Records {
  DspProfile current;
  DspProfile scenes[eqmodel::kScenes];
  char16_t names[eqmodel::kScenes][eqmodel::kSceneNameUnits] = {};
};

bool Same(const Records& a, const Records& b) {
  // Whole name buffers are compared, so units after a name's end must match as well.
  if (std::memcmp(a.names, b.names, sizeof a.names) || !SameFileFields(a.current, b.current)) return false;
  for (int i = 0; i < eqmodel::kScenes; ++i)
    if (!SameFileFields(a.scenes[i], b.scenes[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto fresh = std::make_unique<Records>();
  // The records are allocated once and reset from fresh for each input, so nothing from an earlier
  // input can hide a change.
  static const auto rec = std::make_unique<Records>();
  *rec = *fresh;
  const ProfileResult r = ProfileFile::ParseWholeText(reinterpret_cast<const char*>(data), size, &rec->current,
                                                      rec->scenes, rec->names);
  if (r != ProfileResult::kOk) {
    if (!Same(*rec, *fresh)) std::abort();
    return 0;
  }
  const std::string text = ProfileFile::WholeFileText(rec->current, rec->scenes, rec->names);
  static const auto again = std::make_unique<Records>();
  *again = *fresh;
  // The second record also starts from fresh, so a value that the writer left out shows up as a
  // difference unless it equals the default.
  if (ProfileFile::ParseWholeText(text.data(), text.size(), &again->current, again->scenes, again->names) !=
      ProfileResult::kOk)
    std::abort();
  if (!Same(*again, *rec)) std::abort();
  return 0;
}
