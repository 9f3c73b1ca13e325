// Feeds arbitrary bytes to the scene-file reader. A refused text leaves the record as it
// was; an accepted one prints back to a file that reads again into the same record (the
// reader never takes a value that the writer cannot write back). The same bytes, read as
// reply values, fill a record the way a device's answers can (outside the model's
// ranges too): its file must be accepted and read back into the same record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/profile_files.h"
#include "device_range_values.h"
#include "profile_compare.h"

namespace {

void CheckDeviceValuesRoundTrip(const std::uint8_t* data, std::size_t size, const DspProfile& fresh) {
  EqualizerManager& m = DeviceValuesManager();
  m.currentProfile.Reset();
  ReplyBytes in(data, size);
  ApplyDeviceValues(in, m, 0);
  const std::string text = ProfileFile::SceneFileText(m.currentProfile);
  static DspProfile back;
  back = fresh;
  if (ProfileFile::ParseSceneText(text.data(), text.size(), &back) != ProfileResult::kOk) std::abort();
  if (!SameFileFields(back, m.currentProfile)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const DspProfile fresh;
  static DspProfile record;
  CheckDeviceValuesRoundTrip(data, size, fresh);
  record = fresh;
  const ProfileResult r = ProfileFile::ParseSceneText(reinterpret_cast<const char*>(data), size, &record);
  if (r != ProfileResult::kOk) {
    if (!SameFileFields(record, fresh)) std::abort();
    return 0;
  }
  const std::string text = ProfileFile::SceneFileText(record);
  static DspProfile again;
  again = fresh;
  if (ProfileFile::ParseSceneText(text.data(), text.size(), &again) != ProfileResult::kOk) std::abort();
  if (!SameFileFields(again, record)) std::abort();
  return 0;
}
