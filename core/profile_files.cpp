/*
 * Turns profiles into JSON text and back, and moves that text to and from disk. There are two
 * layouts: a single scene, and the live settings together with ten scenes and their names. Both
 * use the same settings block, written by AddSettings and read by SettingsFromJson, so a change to
 * one needs the matching change in the other. Parsing works on copies and overwrites the caller's
 * records only after every check has passed. The parsers just return a result code, which the read
 * methods turn into a message box. Saving writes a temporary file beside the target and renames it
 * into place.
 */
#include "core/profile_files.h"

#include <cjson/cJSON.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/shell/log.h"
#include "core/base64.h"
#include "core/equalizer_manager.h"
#include "core/manager_hooks.h"
#include "platform/wstr.h"

namespace {

// Written for information only: reading compares the model number and does not look at this name.
constexpr char kModelName[] = "zivra dsp";
constexpr int kNameBytes = eqmodel::kSceneNameUnits * 2;  // 16
constexpr int kMaxSpeakerCode = 24;

// Deleting a root frees its whole tree. Items attached to a parent belong to it, so only roots are
// held in a JsonPtr, and attached items must not be deleted on their own.
struct JsonDeleter {
  void operator()(cJSON* j) const { cJSON_Delete(j); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

std::string FsPath(const char16_t* path) { return path ? wstr::WideToPath(path) : std::string(); }

// ---------------------------------------------------------------- writing

void AddInt(cJSON* obj, const char* key, int v) { cJSON_AddItemToObject(obj, key, cJSON_CreateNumber(v)); }
// Widening a float to double loses nothing. cJSON prints NaN and infinity as null, which GetReal
// then refuses as not being a number.
void AddReal(cJSON* obj, const char* key, float v) {
  cJSON_AddItemToObject(obj, key, cJSON_CreateNumber(static_cast<double>(v)));
}
void AddIntArray(cJSON* obj, const char* key, const std::int32_t* v, int n) {
  cJSON_AddItemToObject(obj, key, cJSON_CreateIntArray(v, n));
}

// Both eqSize and the length of eqArray come from this count; the reader accepts a channel only if
// the two agree and lie within 0..31.
int WrittenBandCount(const ChannelConfig& ch) {
  return ch.eqSize < 0 ? 0 : (ch.eqSize > eqmodel::kBands ? eqmodel::kBands : ch.eqSize);
}

// The settings members "channels" ... "lockMode" and, when asked, "inputThreshold".
void AddSettings(cJSON* obj, const DspProfile& p, bool withThreshold) {
  cJSON* channels = cJSON_CreateArray();
  for (int c = 0; c < eqmodel::kChannels; ++c) cJSON_AddItemToArray(channels, ProfileFile::ChannelToJson(p.channels[c]));
  cJSON_AddItemToObject(obj, "channels", channels);
  cJSON* inputs = cJSON_CreateArray();
  // One row per source with one number per output channel, so 7 rows of 6; the reader demands
  // exactly this shape.
  for (int s = 0; s < eqmodel::kSources; ++s) cJSON_AddItemToArray(inputs, cJSON_CreateIntArray(p.inputs[s], eqmodel::kChannels));
  cJSON_AddItemToObject(obj, "inputs", inputs);
  AddIntArray(obj, "outputs", p.outputs, eqmodel::kChannels);
  AddIntArray(obj, "linkOutputs", p.linkOutputs, eqmodel::kChannels);
  AddIntArray(obj, "showChEqualizer", p.showChEqualizer, eqmodel::kChannels);
  AddInt(obj, "currChannel", p.currChannel);
  AddInt(obj, "linkMode", p.linkMode);
  AddInt(obj, "lockMode", p.lockMode);
  // Scenes inside a whole file are written without the threshold, and reading them leaves the
  // threshold already in the scene record as it was.
  if (withThreshold) AddInt(obj, "inputThreshold", p.inputThreshold);
}

// Written once at the top level, so the volumes and the mute state of a whole file come from the
// live record and are not stored per scene.
void AddHead(cJSON* obj, const DspProfile& p) {
  AddInt(obj, "model", eqmodel::kModelCode);
  cJSON_AddItemToObject(obj, "model_name", cJSON_CreateString(kModelName));
  AddInt(obj, "mainVolume", p.mainVolume);
  AddInt(obj, "subVolume", p.subVolume);
  AddInt(obj, "mainVolumeMute", p.mainVolumeMute);
}

std::string Print(const cJSON* root) {
  // cJSON allocates this buffer and it must go back through cJSON_free, hence the copy into a
  // string. A failed print gives an empty string.
  char* text = cJSON_PrintUnformatted(root);
  if (text == nullptr) return {};
  std::string out(text);
  cJSON_free(text);
  return out;
}

// The file creation mask of this process, read without changing it (umask() would, for
// every thread at once).
mode_t CurrentUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  // Used when the status file or its Umask line is not available; new files then get mode 0644.
  return 022;
}

// ---------------------------------------------------------------- reading

// A number's integer value as cJSON keeps it (saturated to 32 bits).
bool GetInt(const cJSON* obj, const char* key, std::int32_t* out) {
  // A missing key yields null, which cJSON_IsNumber also rejects, so absent and wrongly typed
  // values fail alike and leave the output unchanged. A fraction is cut off: 2.7 reads as 2.
  const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
  if (!cJSON_IsNumber(item)) return false;
  *out = item->valueint;
  return true;
}

// A number that a 32-bit float can hold.
bool GetReal(const cJSON* obj, const char* key, float* out) {
  const cJSON* item = cJSON_GetObjectItemCaseSensitive(obj, key);
  if (!cJSON_IsNumber(item)) return false;
  const double v = item->valuedouble;
  // Checked before the cast, because converting a double beyond the float range is undefined. 1e39
  // is refused here, as is an overlong exponent that was parsed as infinity.
  if (!std::isfinite(v) || v > FLT_MAX || v < -FLT_MAX) return false;
  *out = static_cast<float>(v);
  return true;
}

bool InRange(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

bool GetIntArray(const cJSON* obj, const char* key, std::int32_t* out, int n) {
  const cJSON* arr = cJSON_GetObjectItemCaseSensitive(obj, key);
  // The length has to match exactly. A wrong element further on can still leave the output half
  // written, so callers pass a record they can throw away.
  if (!cJSON_IsArray(arr) || cJSON_GetArraySize(arr) != n) return false;
  for (int i = 0; i < n; ++i) {
    const cJSON* item = cJSON_GetArrayItem(arr, i);
    if (!cJSON_IsNumber(item)) return false;
    out[i] = item->valueint;
  }
  return true;
}

bool FilterFromJson(const cJSON* obj, FilterParam* f) {
  if (!cJSON_IsObject(obj)) return false;
  // All four values are read into locals first, so a filter with one bad member leaves the target
  // unchanged.
  std::int32_t fs, type, slope, bypass;
  if (!GetInt(obj, "fs", &fs) || !InRange(fs, eqmodel::kMinFreq, eqmodel::kMaxFreq)) return false;
  if (!GetInt(obj, "type", &type) || !InRange(type, 1, 3)) return false;
  if (!GetInt(obj, "slope", &slope) || !InRange(slope, 0, eqmodel::kMaxSlope)) return false;
  if (!GetInt(obj, "bypass", &bypass)) return false;
  f->fs = fs;
  f->type = type;
  f->slope = slope;
  f->bypass = bypass;
  return true;
}

bool BandFromJson(const cJSON* obj, EqBand* b) {
  if (!cJSON_IsObject(obj)) return false;
  std::int32_t freq;
  float q, gain;
  if (!GetInt(obj, "freq", &freq) || !InRange(freq, eqmodel::kMinFreq, eqmodel::kMaxFreq)) return false;
  if (!GetReal(obj, "eqFactor", &q) || q < eqmodel::kMinQ || q > eqmodel::kMaxQ) return false;
  if (!GetReal(obj, "eqGain", &gain)) return false;
  // On for any number but 0, a fraction such as 0.5 included.
  const cJSON* enable = cJSON_GetObjectItemCaseSensitive(obj, "enable");
  if (!cJSON_IsNumber(enable)) return false;
  b->freq = freq;
  b->q = q;
  b->gain = gain;
  // Taken from the double, since the integer form of 0.5 would be 0 and switch the band off.
  b->enable = enable->valuedouble != 0.0;
  return true;
}

bool ChannelFromJson(const cJSON* obj, ChannelConfig* ch) {
  // The band table must already exist, as the bands are copied into it at the end. Everything is
  // first read into locals, so a refused channel keeps its old values.
  if (!cJSON_IsObject(obj) || ch->eqArray == nullptr) return false;
  std::int32_t eqSize, mute, phase, bypass, bpType;
  float gain, delay;
  if (!GetInt(obj, "eqSize", &eqSize) || !InRange(eqSize, 0, eqmodel::kBands)) return false;
  if (!GetReal(obj, "gain", &gain)) return false;
  if (!GetInt(obj, "mute", &mute)) return false;
  if (!GetReal(obj, "delay", &delay) || !(delay >= 0.0f && delay <= eqmodel::kMaxDelayMs)) return false;
  if (!GetInt(obj, "phase", &phase)) return false;
  if (!GetInt(obj, "bypass", &bypass)) return false;
  const cJSON* xo = cJSON_GetObjectItemCaseSensitive(obj, "crossover");
  if (!cJSON_IsObject(xo) || !GetInt(xo, "bpType", &bpType)) return false;
  FilterParam hp, lp;
  if (!FilterFromJson(cJSON_GetObjectItemCaseSensitive(xo, "hp"), &hp) || !FilterFromJson(cJSON_GetObjectItemCaseSensitive(xo, "lp"), &lp))
    return false;
  const cJSON* bands = cJSON_GetObjectItemCaseSensitive(obj, "eqArray");
  // eqSize was limited to 31 above, so this equality also keeps the loop below within the local
  // array.
  if (!cJSON_IsArray(bands) || cJSON_GetArraySize(bands) != eqSize) return false;
  EqBand read[eqmodel::kBands];
  for (int b = 0; b < eqSize; ++b) {
    if (!BandFromJson(cJSON_GetArrayItem(bands, b), &read[b])) return false;
  }
  ch->eqSize = eqSize;
  ch->gain = gain;
  ch->mute = mute;
  ch->delay = delay;
  ch->phase = phase;
  // Only the low byte counts: 1 and -1 read as bypassed, while 256 has a low byte of 0 and reads
  // as not bypassed.
  ch->bypass = static_cast<std::uint8_t>(bypass) != 0;  // kept as one byte
  ch->crossover.bpType = bpType;
  ch->crossover.hp = hp;
  ch->crossover.lp = lp;
  // Entries from eqSize upwards keep their previous contents; they are outside the count and not
  // in use.
  for (int b = 0; b < eqSize; ++b) ch->eqArray[b] = read[b];
  return true;
}

// "inputs" ... "lockMode" (and "inputThreshold" when asked) and "channels" of `obj`.
bool SettingsFromJson(const cJSON* obj, DspProfile* p, bool withThreshold) {
  // Also catches a missing block, which arrives here as null. The members are written straight
  // into p and a later one may still fail, so p has to be a scratch copy.
  if (!cJSON_IsObject(obj)) return false;
  const cJSON* inputs = cJSON_GetObjectItemCaseSensitive(obj, "inputs");
  if (!cJSON_IsArray(inputs) || cJSON_GetArraySize(inputs) != eqmodel::kSources) return false;
  for (int s = 0; s < eqmodel::kSources; ++s) {
    const cJSON* row = cJSON_GetArrayItem(inputs, s);
    if (!cJSON_IsArray(row) || cJSON_GetArraySize(row) != eqmodel::kChannels) return false;
    for (int c = 0; c < eqmodel::kChannels; ++c) {
      const cJSON* item = cJSON_GetArrayItem(row, c);
      if (!cJSON_IsNumber(item)) return false;
      p->inputs[s][c] = item->valueint;
    }
  }
  if (!GetIntArray(obj, "outputs", p->outputs, eqmodel::kChannels)) return false;
  if (!GetIntArray(obj, "linkOutputs", p->linkOutputs, eqmodel::kChannels)) return false;
  if (!GetIntArray(obj, "showChEqualizer", p->showChEqualizer, eqmodel::kChannels)) return false;
  // Ranges are checked once all arrays are in. A link entry runs from -1, which stands for no
  // partner, to 5, the last channel.
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    if (!InRange(p->outputs[c], 0, kMaxSpeakerCode)) return false;
    if (!InRange(p->linkOutputs[c], -1, eqmodel::kChannels - 1)) return false;
  }
  if (!GetInt(obj, "currChannel", &p->currChannel) || !InRange(p->currChannel, 0, eqmodel::kChannels - 1))
    return false;
  if (!GetInt(obj, "linkMode", &p->linkMode)) return false;
  if (!GetInt(obj, "lockMode", &p->lockMode)) return false;
  if (withThreshold && !GetInt(obj, "inputThreshold", &p->inputThreshold)) return false;
  // The channels come last, after the cheaper checks on the smaller members.
  return ProfileFile::ChannelsFromJson(cJSON_GetObjectItemCaseSensitive(obj, "channels"), p);
}

// "model": absent or not a number is a damaged file, another number a different device.
ProfileResult CheckModel(const cJSON* root) {
  const cJSON* model = cJSON_GetObjectItemCaseSensitive(root, "model");
  if (!cJSON_IsNumber(model)) return ProfileResult::kInvalid;
  if (model->valueint != eqmodel::kModelCode) return ProfileResult::kModelMismatch;
  return ProfileResult::kOk;
}

bool HeadFromJson(const cJSON* root, DspProfile* p) {
  return GetInt(root, "mainVolume", &p->mainVolume) && GetInt(root, "subVolume", &p->subVolume) &&
         GetInt(root, "mainVolumeMute", &p->mainVolumeMute);
}

JsonPtr Parse(const char* text, std::size_t length) {
  if (text == nullptr) return nullptr;
  // The text ends at its first NUL byte, as a NUL-terminated text does; anything after
  // that byte makes the file no valid profile.
  if (const void* nul = std::memchr(text, 0, length)) {
    const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(nul) - text);
    // One NUL as the very last byte is accepted: "{}" followed by it has length 3, at is 2, and
    // the two characters before it are parsed. With one more byte after the NUL the text is
    // refused.
    if (at + 1 < length) return nullptr;
    length = at;
  }
  // The length form needs no terminator behind the text. A null result means the text is not JSON,
  // which callers report as kNotJson.
  return JsonPtr(cJSON_ParseWithLength(text, length));
}

// Tells the user why a load failed, with the log lines of each case.
void TellFailure(HWND owner, ProfileResult r) {
  switch (r) {
    case ProfileResult::kOk:
      return;
    case ProfileResult::kOpenError:
      ManagerMsgBoxEx(owner, u"${tips}", u"${profile_open_error}");
      return;
    case ProfileResult::kNotJson:
    // Both cases show the same message and only kInvalid is logged. Scene files do not arrive with
    // kNotJson, because ReadSceneFile turns it into kOpenError first.
    case ProfileResult::kInvalid:
      if (r == ProfileResult::kInvalid) WriteLog(u"read profile file error! error\n");
      ManagerMsgBoxEx(owner, u"${tips}", u"${profile_load_error}");
      if (r == ProfileResult::kInvalid) WriteLog(u"read profile file error! error1\n");
      return;
    case ProfileResult::kModelMismatch:
      ManagerMsgBoxEx(owner, u"${tips}", u"${software_not_match}");
      WriteLog(u"read profile file error! error1\n");
      return;
  }
}

}  // namespace

// ---------------------------------------------------------------- tree builders

cJSON* ProfileFile::FilterToJson(const FilterParam& f) {
  // The caller owns the returned object until it attaches it to a tree. The keys have to stay the
  // same as those in FilterFromJson.
  cJSON* o = cJSON_CreateObject();
  AddInt(o, "fs", f.fs);
  AddInt(o, "type", f.type);
  AddInt(o, "slope", f.slope);
  AddInt(o, "bypass", f.bypass);
  return o;
}

cJSON* ProfileFile::CrossoverToJson(const Crossover& x) {
  cJSON* o = cJSON_CreateObject();
  AddInt(o, "bpType", x.bpType);
  cJSON_AddItemToObject(o, "hp", FilterToJson(x.hp));
  cJSON_AddItemToObject(o, "lp", FilterToJson(x.lp));
  return o;
}

cJSON* ProfileFile::EqArrayToJson(const EqBand* bands, int count) {
  cJSON* arr = cJSON_CreateArray();
  // A null table gives an empty array instead of a null item, so the member is still written as an
  // array.
  for (int b = 0; bands != nullptr && b < count; ++b) {
    cJSON* o = cJSON_CreateObject();
    AddInt(o, "freq", bands[b].freq);
    AddReal(o, "eqFactor", bands[b].q);
    AddReal(o, "eqGain", bands[b].gain);
    AddInt(o, "enable", bands[b].enable ? 1 : 0);
    cJSON_AddItemToArray(arr, o);
  }
  return arr;
}

cJSON* ProfileFile::ChannelToJson(const ChannelConfig& ch) {
  // Without a band table the count is 0, so that eqSize still agrees with the empty eqArray
  // written below.
  const int count = ch.eqArray ? WrittenBandCount(ch) : 0;
  cJSON* o = cJSON_CreateObject();
  AddInt(o, "eqSize", count);
  AddReal(o, "gain", ch.gain);
  AddInt(o, "mute", ch.mute);
  AddReal(o, "delay", ch.delay);
  AddInt(o, "phase", ch.phase);
  AddInt(o, "bypass", ch.bypass ? 1 : 0);
  cJSON_AddItemToObject(o, "crossover", CrossoverToJson(ch.crossover));
  cJSON_AddItemToObject(o, "eqArray", EqArrayToJson(ch.eqArray, count));
  return o;
}

// Needs exactly six entries. Channels before a refused one have already been replaced by then, so
// a caller that must keep its record on failure passes a copy.
bool ProfileFile::ChannelsFromJson(const cJSON* array, DspProfile* record) {
  if (!cJSON_IsArray(array) || cJSON_GetArraySize(array) != eqmodel::kChannels) return false;
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    if (!ChannelFromJson(cJSON_GetArrayItem(array, c), &record->channels[c])) return false;
  }
  return true;
}

// ---------------------------------------------------------------- texts

std::string ProfileFile::SceneFileText(const DspProfile& record) {
  JsonPtr root(cJSON_CreateObject());
  AddHead(root.get(), record);
  // Head and settings share the root object here, whereas a whole file nests the settings under
  // "currentProfile".
  AddSettings(root.get(), record, true);
  return Print(root.get());
}

std::string ProfileFile::WholeFileText(const DspProfile& current, const DspProfile (&scenes)[eqmodel::kScenes],
                                       const SceneNameTable& names) {
  JsonPtr root(cJSON_CreateObject());
  AddHead(root.get(), current);
  cJSON* nameArray = cJSON_CreateArray();
  for (int i = 0; i < eqmodel::kScenes; ++i) {
    unsigned char bytes[kNameBytes] = {};
    for (int u = 0; u < eqmodel::kSceneNameUnits; ++u) {
      // The low byte goes first whatever the machine's byte order: the letter A, 0x0041, is stored
      // as 0x41, 0x00.
      bytes[2 * u] = static_cast<unsigned char>(names[i][u] & 0xFF);
      bytes[2 * u + 1] = static_cast<unsigned char>(names[i][u] >> 8);
    }
    // Sixteen bytes become 24 Base64 characters, so the zeroed buffer of 32 has room for them and
    // for the terminating NUL.
    char text[32] = {};
    std::size_t capacity = sizeof text;
    Base64EncodeBuf(bytes, sizeof bytes, text, &capacity);
    cJSON_AddItemToArray(nameArray, cJSON_CreateString(text));
  }
  cJSON_AddItemToObject(root.get(), "sceneName", nameArray);
  cJSON* live = cJSON_CreateObject();
  AddSettings(live, current, true);
  cJSON_AddItemToObject(root.get(), "currentProfile", live);
  cJSON* sceneList = cJSON_CreateArray();
  for (int i = 0; i < eqmodel::kScenes; ++i) {
    cJSON* entry = cJSON_CreateObject();
    AddSettings(entry, scenes[i], false);
    cJSON_AddItemToArray(sceneList, entry);
  }
  cJSON_AddItemToObject(root.get(), "sceneArray", sceneList);
  return Print(root.get());
}

ProfileResult ProfileFile::ParseSceneText(const char* text, std::size_t length, DspProfile* record) {
  JsonPtr root = Parse(text, length);
  if (!root) return ProfileResult::kNotJson;
  if (!cJSON_IsObject(root.get())) return ProfileResult::kInvalid;
  // The model comes before the contents, so a file for another device is reported as a mismatch
  // even if its settings would not pass the checks here.
  const ProfileResult model = CheckModel(root.get());
  if (model != ProfileResult::kOk) return model;
  // Starts from the caller's record, so fields the file does not carry, such as the firmware
  // version, keep their values when the copy is written back.
  auto scratch = std::make_unique<DspProfile>(*record);
  if (!HeadFromJson(root.get(), scratch.get()) || !SettingsFromJson(root.get(), scratch.get(), true))
    return ProfileResult::kInvalid;
  *record = *scratch;
  return ProfileResult::kOk;
}

ProfileResult ProfileFile::ParseWholeText(const char* text, std::size_t length, DspProfile* current,
                                          DspProfile (&scenes)[eqmodel::kScenes], SceneNameTable& names) {
  JsonPtr root = Parse(text, length);
  if (!root) return ProfileResult::kNotJson;
  if (!cJSON_IsObject(root.get())) return ProfileResult::kInvalid;
  const ProfileResult model = CheckModel(root.get());
  if (model != ProfileResult::kOk) return model;

  // The live settings, the names and the scenes are each read into their own copy, so a fault in
  // the last scene still leaves the caller's data as it was.
  auto live = std::make_unique<DspProfile>(*current);
  if (!HeadFromJson(root.get(), live.get())) return ProfileResult::kInvalid;

  char16_t readNames[eqmodel::kScenes][eqmodel::kSceneNameUnits] = {};
  const cJSON* nameArray = cJSON_GetObjectItemCaseSensitive(root.get(), "sceneName");
  if (!cJSON_IsArray(nameArray) || cJSON_GetArraySize(nameArray) != eqmodel::kScenes) return ProfileResult::kInvalid;
  for (int i = 0; i < eqmodel::kScenes; ++i) {
    const cJSON* item = cJSON_GetArrayItem(nameArray, i);
    if (!cJSON_IsString(item)) return ProfileResult::kInvalid;
    // Cleared for each name, so a shorter text leaves the remaining units 0 and takes nothing from
    // the name before it.
    unsigned char bytes[kNameBytes] = {};
    std::size_t capacity = sizeof bytes;
    Base64Decode(item->valuestring, bytes, &capacity);  // a longer text keeps its first 16 bytes
    // Reverses the byte split done when writing: 0x41, 0x00 gives 0x0041 again.
    for (int u = 0; u < eqmodel::kSceneNameUnits; ++u)
      readNames[i][u] = static_cast<char16_t>(bytes[2 * u] | (bytes[2 * u + 1] << 8));
  }

  if (!SettingsFromJson(cJSON_GetObjectItemCaseSensitive(root.get(), "currentProfile"), live.get(), true))
    return ProfileResult::kInvalid;

  const cJSON* sceneList = cJSON_GetObjectItemCaseSensitive(root.get(), "sceneArray");
  if (!cJSON_IsArray(sceneList) || cJSON_GetArraySize(sceneList) != eqmodel::kScenes) return ProfileResult::kInvalid;
  // The copies start from the existing scenes, because a scene entry lacks some fields, the
  // threshold and the volumes among them.
  std::vector<DspProfile> read(scenes, scenes + eqmodel::kScenes);
  for (int i = 0; i < eqmodel::kScenes; ++i) {
    if (!SettingsFromJson(cJSON_GetArrayItem(sceneList, i), &read[i], false)) return ProfileResult::kInvalid;
  }

  *current = *live;
  // No check is left at this point, so the live record, scenes and names change together.
  for (int i = 0; i < eqmodel::kScenes; ++i) scenes[i] = read[i];
  // Copies 10 rows of 8 units, 160 bytes; SceneNameTable has to keep the same layout as readNames.
  std::memcpy(names, readNames, sizeof readNames);
  return ProfileResult::kOk;
}

// ---------------------------------------------------------------- files

bool ProfileFile::WriteSceneFile(const DspProfile& record, const char16_t* path) {
  // The box follows the save and reports success as well as failure, unlike WriteWholeFile, which
  // shows nothing and leaves the result to its caller.
  const bool ok = SaveFileReplacing(path, SceneFileText(record));
  ManagerMsgBoxEx(mOwner, u"${tips}", ok ? u"${profile_save_ok}" : u"${profile_create_error}");
  return ok;
}

bool ProfileFile::WriteWholeFile(const DspProfile& current, const DspProfile (&scenes)[eqmodel::kScenes],
                                 const SceneNameTable& names, const char16_t* path) {
  return SaveFileReplacing(path, WholeFileText(current, scenes, names));
}

bool ProfileFile::ReadSceneFile(const char16_t* path, DspProfile* record) {
  std::string text;
  // Preset to the open error, so a null record and a file that cannot be loaded end in the same
  // message.
  ProfileResult r = ProfileResult::kOpenError;
  if (record != nullptr && LoadFileText(path, &text)) {
    r = ParseSceneText(text.data(), text.size(), record);
    // A scene file that is no JSON at all is reported as one that cannot be opened.
    if (r == ProfileResult::kNotJson) r = ProfileResult::kOpenError;
  }
  if (r != ProfileResult::kOk) {
    TellFailure(mOwner, r);
    return false;
  }
  WriteLog(u"read profile file ok\n");
  return true;
}

bool ProfileFile::ReadWholeFile(const char16_t* path, DspProfile* current, DspProfile (&scenes)[eqmodel::kScenes],
                                SceneNameTable& names) {
  std::string text;
  ProfileResult r = ProfileResult::kOpenError;
  // A text that is not JSON keeps its own result here and gives the load error message, not the
  // open error used for a scene file.
  if (current != nullptr && LoadFileText(path, &text)) r = ParseWholeText(text.data(), text.size(), current, scenes, names);
  if (r != ProfileResult::kOk) {
    TellFailure(mOwner, r);
    return false;
  }
  WriteLog(u"read profile file ok\n");
  return true;
}

bool ProfileFile::ReadWholeFile(const char16_t* path, EqualizerManager* manager) {
  // Returns without a message box, as no file has been tried.
  if (manager == nullptr) return false;
  // Reads directly into the manager's live data. Neither the controls nor the device are updated
  // here, so that is left to the caller.
  return ReadWholeFile(path, &manager->currentProfile, manager->sceneArray, manager->sceneName);
}

bool LoadFileText(const char16_t* path, std::string* text) {
  if (path == nullptr || text == nullptr) return false;
  const std::string fsPath = FsPath(path);
  // Opened without blocking so that a pipe or a device given as the path is refused by
  // the check below instead of holding the window until something writes to it.
  const int fd = open(fsPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Asks the open descriptor and not the path, so the file that is checked is the one that is
  // read, even if the name is replaced meanwhile.
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
            static_cast<unsigned long long>(st.st_size) <= kMaxProfileFileBytes;
  if (ok) {
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    // One byte more than measured: a file that grew since is refused too, it is read
    // whole or not at all.
    std::string buf(size + 1, '\0');
    std::size_t got = 0;
    // read may return less than asked for, so it repeats until the buffer is full or the file
    // ends; an interrupting signal only causes another try.
    while (got < buf.size()) {
      const ssize_t n = read(fd, buf.data() + got, buf.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) ok = false;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    // For a file measured at 100 bytes the buffer holds 101. Reading 100 passes, 101 means the
    // file grew and 90 that it shrank, and both are refused.
    ok = ok && got == size;
    if (ok) {
      // Drops the extra byte. The caller's string is assigned only on this path, so a failed load
      // leaves it alone.
      buf.resize(size);
      *text = std::move(buf);
    }
  }
  close(fd);
  return ok;
}

bool SaveFileReplacing(const char16_t* path, const std::string& data) {
  if (path == nullptr || *path == 0) return false;
  std::string target = FsPath(path);
  // A symbolic link stays a link: the file it points to is the one replaced.
  std::error_code ec;
  if (std::filesystem::is_symlink(target, ec)) {
    // Follows every link in the path. The weak form also accepts a final target that does not
    // exist yet.
    const std::filesystem::path real = std::filesystem::weakly_canonical(target, ec);
    if (ec) return false;
    target = real.string();
  }
  // The temporary file has to be in the target's folder, because rename works only within one file
  // system. mkstemp overwrites the six X characters in place, so temp then holds the real name.
  std::string temp = target + ".XXXXXX";
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    WriteLog(u"profile save: cannot create a file beside %s (errno %d)\n", path, errno);
    return false;
  }
  // The new file takes the old one's permissions, or those a new file of this process
  // gets (its creation mask applied).
  struct stat st {};
  // mkstemp creates the file with mode 0600, so the mode must be set explicitly. An existing 0640
  // file stays 0640; a new one under mask 022 gets 0666 & ~022 = 0644.
  const mode_t mode = stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~CurrentUmask());
  bool ok = fchmod(fd, mode) == 0;
  std::size_t done = 0;
  while (ok && done < data.size()) {
    // write may take only part of the data; done counts what was accepted and the next round
    // continues from there.
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // empty or partial file.
  if (ok && fsync(fd) != 0) ok = false;
  // Runs after a failure too, so the descriptor is released either way. close can also report a
  // delayed write error, which must stop the rename.
  if (close(fd) != 0) ok = false;
  // The rename replaces the old file in one step, so another program opening the path finds either
  // the old contents or the new.
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  // The target is still the old file here, as the rename is the last step that can fail; only the
  // temporary file has to go.
  if (!ok) {
    WriteLog(u"profile save: writing %s failed (errno %d)\n", path, errno);
    unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; a folder that cannot be synced still holds the file.
  const std::size_t slash = target.find_last_of('/');
  // "/a/b.json" gives "/a" and a bare "b.json" gives ".". For "/b.json" the slash is at 0 and
  // substr would return an empty name, hence the separate case.
  const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  const int dfd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    // The result is not checked, because the new file is already in place under its name.
    fsync(dfd);
    close(dfd);
  }
  return true;
}
