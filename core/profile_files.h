// The profile files: a scene file (".spf") holds one settings set, a whole-device file
// (".wpf") the live settings, the ten stored scenes and their names. Both are one JSON
// object printed by cJSON without whitespace, keys in a fixed order.
//
// Reading never changes a record unless the whole file is valid: the file is parsed into
// scratch records, checked field by field (indices, frequencies, Q, delays and band
// counts within their ranges) and only then copied over the caller's records. Writing
// goes to a temporary file beside the target, which is renamed over it only once every
// byte is on disk, so a failed save leaves the old file as it was.
#pragma once

#include <cstddef>
#include <string>

#include "core/dsp_profile.h"
#include "core/model_constants.h"
#include "platform/winmsg.h"

struct cJSON;
class EqualizerManager;

// Largest profile file that is read at all; a whole-device file of eleven full records
// is well below 1 MiB.
inline constexpr std::size_t kMaxProfileFileBytes = 4u * 1024u * 1024u;

using SceneNameTable = char16_t[eqmodel::kScenes][eqmodel::kSceneNameUnits];

enum class ProfileResult {
  kOk,
  kOpenError,      // cannot be opened or read, or too large
  kNotJson,        // not a JSON text
  kModelMismatch,  // "model" is a number other than this processor's
  kInvalid,        // a key missing, of the wrong type or size, or a value out of range
};

class ProfileFile {
 public:
  // Owner window of the message boxes.
  void SetOwner(HWND owner) { mOwner = owner; }

  // Writes a scene file of `record` and tells the user the outcome. True when written.
  bool WriteSceneFile(const DspProfile& record, const char16_t* path);
  // Writes a whole-device file; the caller tells the user. True when written.
  bool WriteWholeFile(const DspProfile& current, const DspProfile (&scenes)[eqmodel::kScenes],
                      const SceneNameTable& names, const char16_t* path);

  // Read a file into the records; on any failure the user is told and the records are
  // left exactly as they were.
  bool ReadSceneFile(const char16_t* path, DspProfile* record);
  bool ReadWholeFile(const char16_t* path, EqualizerManager* manager);
  bool ReadWholeFile(const char16_t* path, DspProfile* current, DspProfile (&scenes)[eqmodel::kScenes],
                     SceneNameTable& names);

  // The printed texts (cJSON's unformatted printing) of the two files.
  static std::string SceneFileText(const DspProfile& record);
  static std::string WholeFileText(const DspProfile& current, const DspProfile (&scenes)[eqmodel::kScenes],
                                   const SceneNameTable& names);
  // Parse and check a text; the records change only when the result is kOk.
  static ProfileResult ParseSceneText(const char* text, std::size_t length, DspProfile* record);
  static ProfileResult ParseWholeText(const char* text, std::size_t length, DspProfile* current,
                                      DspProfile (&scenes)[eqmodel::kScenes], SceneNameTable& names);

  // Tree builders and the channel reader of both formats.
  static cJSON* ChannelToJson(const ChannelConfig& channel);
  static cJSON* CrossoverToJson(const Crossover& crossover);
  static cJSON* EqArrayToJson(const EqBand* bands, int count);
  static cJSON* FilterToJson(const FilterParam& filter);
  // Reads the array of six channel objects into `record`; false on the first violation.
  static bool ChannelsFromJson(const cJSON* array, DspProfile* record);

 private:
  HWND mOwner = nullptr;
};

// Reads a whole file of at most kMaxProfileFileBytes into `text` (a zero byte follows
// the contents). False, with the file closed, when it cannot be opened or read, is not
// a regular file, or is larger.
bool LoadFileText(const char16_t* path, std::string* text);

// Writes `data` to a temporary file in the folder of `path`, flushes it to disk and
// renames it over `path` (over the file a symbolic link points to, the link kept).
// False, with the temporary file removed and the old file untouched, when any step
// fails. A new file gets the permissions the process's creation mask allows.
bool SaveFileReplacing(const char16_t* path, const std::string& data);
