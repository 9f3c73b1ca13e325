// Feeds arbitrary bytes to the whole-device-file reader; as for scene files, a refused
// text changes nothing and an accepted one writes and reads back to the same records.
// The same bytes, read as reply values, fill the live record, the ten scenes and their
// names the way a device's answers can: the file must be accepted and read back the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/profile_files.h"
#include "device_range_values.h"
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

void CheckDeviceValuesRoundTrip(const std::uint8_t* data, std::size_t size, const Records& fresh) {
  EqualizerManager& m = DeviceValuesManager();
  m.currentProfile.Reset();
  for (DspProfile& scene : m.sceneArray) scene.Reset();
  std::memset(m.sceneName, 0, sizeof m.sceneName);
  ReplyBytes in(data, size);
  for (int scene = 0; scene <= eqmodel::kScenes; ++scene) ApplyDeviceValues(in, m, scene);
  const std::string text = ProfileFile::WholeFileText(m.currentProfile, m.sceneArray, m.sceneName);
  static const auto back = std::make_unique<Records>();
  *back = fresh;
  if (ProfileFile::ParseWholeText(text.data(), text.size(), &back->current, back->scenes, back->names) !=
      ProfileResult::kOk)
    std::abort();
  if (std::memcmp(back->names, m.sceneName, sizeof back->names) || !SameFileFields(back->current, m.currentProfile))
    std::abort();
  for (int i = 0; i < eqmodel::kScenes; ++i)
    if (!SameFileFields(back->scenes[i], m.sceneArray[i])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto fresh = std::make_unique<Records>();
  static const auto rec = std::make_unique<Records>();
  CheckDeviceValuesRoundTrip(data, size, *fresh);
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
  if (ProfileFile::ParseWholeText(text.data(), text.size(), &again->current, again->scenes, again->names) !=
      ProfileResult::kOk)
    std::abort();
  if (!Same(*again, *rec)) std::abort();
  return 0;
}
