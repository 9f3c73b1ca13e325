// Feeds arbitrary bytes to the scene-file reader. A refused text leaves the record as it
// was; an accepted one prints back to a file that reads again into the same record (the
// reader never takes a value that the writer cannot write back).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/profile_files.h"
#include "profile_compare.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const DspProfile fresh;
  static DspProfile record;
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
