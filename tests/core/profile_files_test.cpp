// Scene and whole-device profile files: exact bytes against files written by hand, round
// trips, damaged files (each refused with its message, the records left as they were) and
// saving into a folder that cannot take a new file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/base64.h"
#include "core/manager_hooks.h"
#include "core/profile_files.h"
#include "platform/wstr.h"

namespace fs = std::filesystem;

namespace {

// Every message box the readers and writers show, by text.
class Notices {
 public:
  // The hook ends up in a static function, which finds this object through current_. Keep one
  // Notices alive at a time: the destructor of a second one would set current_ to null, and the
  // first would then record nothing more.
  Notices() {
    current_ = this;
    saved_ = GetManagerHooks().msgBoxEx;
    GetManagerHooks().msgBoxEx = &Record;
  }
  ~Notices() {
    GetManagerHooks().msgBoxEx = saved_;
    current_ = nullptr;
  }
  std::vector<std::string> texts;

 private:
  // Checks the fixed parts of a box (title, a single confirm caption) as it comes up and keeps
  // just the text, so tests compare the texts alone. The return value 1 is the answer the caller
  // gets.
  static int Record(HWND, const char16_t* title, const char16_t* text, const char16_t* const captions[3], int count) {
    EXPECT_EQ(std::u16string(title), u"${tips}");
    EXPECT_EQ(count, 1);
    EXPECT_EQ(std::u16string(captions[0]), u"${confirm}");
    if (current_) current_->texts.push_back(wstr::WideToUtf8(text));
    return 1;
  }
  static inline Notices* current_ = nullptr;
  decltype(ManagerHooks::msgBoxEx) saved_ = nullptr;
};

// A fresh folder for one test, deleted with its contents when the test's scope ends, even if an
// ASSERT leaves early.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/profile_files_XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() {
    std::error_code ec;
    // Entries can't be removed from a folder without write permission, so the mode comes back
    // first. This does not lift the immutable flag; MakeWritable has to have done that. The
    // error_code overloads keep the destructor from throwing.
    fs::permissions(path, fs::perms::owner_all, ec);
    fs::remove_all(path, ec);
  }
  std::u16string File(const std::string& name) const { return wstr::Utf8ToWide((fs::path(path) / name).string()); }
  std::string path;
};

// A file that can't be opened reads as an empty string, without an error of its own.
std::string ReadBytes(const std::u16string& path) {
  std::ifstream in(wstr::WideToUtf8(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The string is written by its length, so NUL bytes inside it reach
// the file, which the NUL cases below depend on. The stream closes on return, so the file can be
// read right after the call.
void WriteBytes(const std::u16string& path, const std::string& bytes) {
  std::ofstream out(wstr::WideToUtf8(path), std::ios::binary);
  out << bytes;
}

// The small record of the hand-written files: one band per channel, values that print
// exactly.
void FillSmall(DspProfile* p) {
  // Values set here and the text in kHead, kChannel and SmallSettings describe the same record
  // twice; change them together.
  p->mainVolume = -12;
  p->subVolume = 3;
  p->mainVolumeMute = 1;
  for (int c = 0; c < 6; ++c) {
    ChannelConfig& ch = p->channels[c];
    ch.eqSize = 1;
    // EqBand takes gain, Q, frequency and the on/off flag in that order. The file holds the same
    // four as eqGain -6, eqFactor 2.5, freq 1000 and enable 1, with the frequency first.
    ch.eqArray[0] = EqBand(-6.0f, 2.5f, 1000, true);
    ch.gain = -3.5f;
    ch.mute = 0;
    ch.delay = 0.5f;
    ch.phase = 1;
    ch.bypass = false;
    ch.crossover.bpType = 3;
    // The bypass flags are not assigned directly anywhere here, yet the expected text has 0 for hp
    // and 1 for lp, so the byte comparison pins those as well.
    ch.crossover.hp = FilterParam();
    ch.crossover.hp.Set(80, 2, 4);
    ch.crossover.lp.Set(20000, 1, 0);
  }
  for (int s = 0; s < 7; ++s) {
    const std::int32_t row[6] = {1, 2, 1, 2, 3, 3};
    std::memcpy(p->inputs[s], row, sizeof row);
  }
  const std::int32_t outputs[6] = {6, 12, 15, 18, 22, 23};
  std::memcpy(p->outputs, outputs, sizeof outputs);
  for (int c = 0; c < 6; ++c) p->linkOutputs[c] = -1;
  for (int c = 0; c < 6; ++c) p->showChEqualizer[c] = c == 0 ? 1 : 0;
  p->currChannel = 2;
  p->linkMode = 0;
  p->lockMode = 1;
  p->inputThreshold = -40;
}

// Key order, number format and the absence of blanks all count, because this is compared byte for
// byte: -6.0f prints as -6, booleans print as 0 or 1, and eqArray lists only the eqSize bands in
// use, here one.
const std::string kChannel =
    R"({"eqSize":1,"gain":-3.5,"mute":0,"delay":0.5,"phase":1,"bypass":0,)"
    R"("crossover":{"bpType":3,"hp":{"fs":80,"type":2,"slope":4,"bypass":0},"lp":{"fs":20000,"type":1,"slope":0,"bypass":1}},)"
    R"("eqArray":[{"freq":1000,"eqFactor":2.5,"eqGain":-6,"enable":1}]})";

// The part that a scene file, the live record and the scene entries of a whole-device file have in
// common, without the enclosing braces. Scene entries are built with withThreshold false, as they
// carry no inputThreshold.
std::string SmallSettings(bool withThreshold) {
  std::string s = R"("channels":[)";
  for (int c = 0; c < 6; ++c) s += (c ? "," : "") + kChannel;
  s += R"(],"inputs":[)";
  // The separator must be a std::string here: both operands would otherwise be character pointers,
  // which can't be added. In the channel loop kChannel is already a std::string.
  for (int i = 0; i < 7; ++i) s += std::string(i ? "," : "") + "[1,2,1,2,3,3]";
  s += R"(],"outputs":[6,12,15,18,22,23],"linkOutputs":[-1,-1,-1,-1,-1,-1],"showChEqualizer":[1,0,0,0,0,0],)"
       R"("currChannel":2,"linkMode":0,"lockMode":1)";
  if (withThreshold) s += R"(,"inputThreshold":-40)";
  return s;
}

// Left open on purpose of joining: it starts the object and ends in a comma, so the caller must
// append at least one more member and the closing brace. The volumes live here, at the top level,
// for both kinds of file.
const std::string kHead = R"({"model":19,"model_name":"zivra dsp","mainVolume":-12,"subVolume":3,"mainVolumeMute":1,)";

std::string SmallSceneFile() { return kHead + SmallSettings(true) + "}"; }

std::string SmallWholeFile() {
  // Ten names of eight UTF-16 units each. One name is 16 bytes, which makes six Base64 groups, so
  // 24 characters ending in two pads. The loop adds the eight empty names between the first and
  // the last.
  std::string s = kHead + R"("sceneName":["UgBvAGMAawAAAAAAAAAAAA==")";
  for (int i = 1; i < 9; ++i) s += R"(,"AAAAAAAAAAAAAAAAAAAAAA==")";
  s += R"(,"QQBCAEMARABFAEYARwBIAA=="],"currentProfile":{)" + SmallSettings(true) + R"(},"sceneArray":[)";
  for (int i = 0; i < 10; ++i) s += std::string(i ? "," : "") + "{" + SmallSettings(false) + "}";
  return s + "]}";
}

// Everything a whole-device file covers, in the shape the reader and writer take it. The names
// start out as zeros, so a name shorter than eight units is zero-filled and whole name tables can
// be compared with memcmp.
struct Whole {
  DspProfile current;
  DspProfile scenes[10];
  char16_t names[10][8] = {};
  // Doubles as a snapshot: the damaged-file test takes the text before a read and compares it
  // afterwards.
  std::string Text() const { return ProfileFile::WholeFileText(current, scenes, names); }
};

// Every field the files carry, compared one by one, plus those they do not carry.
// `withThreshold` false: a scene entry of a whole-device file, without the volumes and
// the threshold.
void ExpectSameRecord(const DspProfile& a, const DspProfile& b, bool withThreshold = true) {
  if (withThreshold) {
    EXPECT_EQ(a.mainVolume, b.mainVolume);
    EXPECT_EQ(a.subVolume, b.subVolume);
    EXPECT_EQ(a.mainVolumeMute, b.mainVolumeMute);
  }
  for (int c = 0; c < 6; ++c) {
    SCOPED_TRACE(c);
    const ChannelConfig& x = a.channels[c];
    const ChannelConfig& y = b.channels[c];
    EXPECT_EQ(x.eqSize, y.eqSize);
    // Floats are compared for exact equality, here and for the bands, so the text must carry
    // enough digits to give back the same float.
    EXPECT_EQ(x.gain, y.gain);
    EXPECT_EQ(x.mute, y.mute);
    EXPECT_EQ(x.delay, y.delay);
    EXPECT_EQ(x.phase, y.phase);
    EXPECT_EQ(x.bypass, y.bypass);
    EXPECT_EQ(x.crossover.bpType, y.crossover.bpType);
    // Pairs of pointers let one body check both filters without copying them.
    for (const auto& [f, g] : {std::pair(&x.crossover.hp, &y.crossover.hp), std::pair(&x.crossover.lp, &y.crossover.lp)}) {
      EXPECT_EQ(f->fs, g->fs);
      EXPECT_EQ(f->type, g->type);
      EXPECT_EQ(f->slope, g->slope);
      EXPECT_EQ(f->bypass, g->bypass);
    }
    // Bands from eqSize on are not in the file, so they are not compared. With seed 5, FillVaried
    // gives channel 5 an eqSize of 31 - 2 = 29, and bands 29 and 30 are skipped. The limit of 31
    // keeps a wrong eqSize from running past the array.
    for (int k = 0; k < x.eqSize && k < 31; ++k) {
      EXPECT_EQ(x.eqArray[k].freq, y.eqArray[k].freq);
      EXPECT_EQ(x.eqArray[k].q, y.eqArray[k].q);
      EXPECT_EQ(x.eqArray[k].gain, y.eqArray[k].gain);
      EXPECT_EQ(x.eqArray[k].enable, y.eqArray[k].enable);
    }
  }
  EXPECT_EQ(0, std::memcmp(a.inputs, b.inputs, sizeof a.inputs));
  EXPECT_EQ(0, std::memcmp(a.outputs, b.outputs, sizeof a.outputs));
  EXPECT_EQ(0, std::memcmp(a.linkOutputs, b.linkOutputs, sizeof a.linkOutputs));
  EXPECT_EQ(0, std::memcmp(a.showChEqualizer, b.showChEqualizer, sizeof a.showChEqualizer));
  EXPECT_EQ(a.currChannel, b.currChannel);
  EXPECT_EQ(a.linkMode, b.linkMode);
  EXPECT_EQ(a.lockMode, b.lockMode);
  if (withThreshold) {
    EXPECT_EQ(a.inputThreshold, b.inputThreshold);
  }
  // Neither FillSmall nor FillVaried sets these three, so both records should still hold the
  // values they were constructed with.
  EXPECT_EQ(a.model, b.model);
  EXPECT_EQ(a.inputSource, b.inputSource);
  EXPECT_EQ(0, std::memcmp(a.mixTrims, b.mixTrims, sizeof a.mixTrims));
}

// A record that differs from the defaults in every field the file carries.
void FillVaried(DspProfile* p, int seed) {
  // The record must stay loadable for the seeds in use, 0 to 12, so formulas below wrap or stay
  // inside the limits that SceneBadCases probes. Different seeds give different records, which
  // exposes a scene stored under the wrong index.
  p->mainVolume = -20 + seed;
  p->subVolume = seed % 7;
  p->mainVolumeMute = seed & 1;
  for (int c = 0; c < 6; ++c) {
    ChannelConfig& ch = p->channels[c];
    // Channel 5 alone varies its band count, between 29 and 31, so full and partly used band lists
    // both occur. The loop after it still fills all 31 bands.
    ch.eqSize = 31 - (c == 5 ? seed % 3 : 0);
    for (int k = 0; k < 31; ++k)
      ch.eqArray[k] = EqBand(-12.3f + 0.7f * k + seed, 0.5f + 0.27f * ((k + c) % 31), 20 + 613 * k + c, (k + seed) % 3 != 0);
    // Multiples of 0.1 and 1.37 have no exact binary form, which makes them a real test of the
    // printed digits. The longest delay is 0.5 + 1.37 * 5 = 7.35, well below the refused 15.5.
    ch.gain = -0.1f * (c + 1) - seed;
    ch.mute = c % 2;
    ch.delay = 0.5f + 1.37f * c;
    ch.phase = (c + seed) % 2;
    ch.bypass = c == 3;
    ch.crossover.bpType = c % 4;
    // Types stay in 1 to 3 and slopes in 0 to 8; type 4 and slope 9 are refused on reading. For
    // channel 5 the low-pass slope wraps: (5 + 4) % 9 = 0.
    ch.crossover.hp.Set(31 + c * 10, 1 + c % 3, c % 9);
    ch.crossover.lp.Set(19000 - c * 100, 1 + (c + 1) % 3, (c + 4) % 9);
  }
  for (int s = 0; s < 7; ++s)
    for (int c = 0; c < 6; ++c) p->inputs[s][c] = (s * 6 + c + seed) % 16;
  for (int c = 0; c < 6; ++c) {
    // The remainder keeps codes in 0 to 24, as 25 is refused. With seed 2 the row is 2, 7, 12, 17,
    // 22, 2, so a code may occur twice.
    p->outputs[c] = (c * 5 + seed) % 25;
    // Odd channels link to the even one before them (1 to 0, 3 to 2, 5 to 4); the even ones hold
    // -1.
    p->linkOutputs[c] = c % 2 ? c - 1 : -1;
    p->showChEqualizer[c] = (c + seed) % 2;
  }
  p->currChannel = (seed + 4) % 6;
  p->linkMode = seed % 2;
  // Alternates with the seed, so neighbouring scenes of a whole-device file differ in their lock.
  // A reader that took one lock for all scenes would be caught.
  p->lockMode = (seed + 1) % 2;
  p->inputThreshold = -70 + seed;
}

TEST(ProfileFileBytes, SceneFileMatchesTheHandWrittenLayout) {
  DspProfile record;
  FillSmall(&record);
  // The text is checked on its own first; the file check that follows then tells a formatting
  // error from a writing error.
  EXPECT_EQ(ProfileFile::SceneFileText(record), SmallSceneFile());

  TempDir dir;
  Notices notices;
  ProfileFile file;
  ASSERT_TRUE(file.WriteSceneFile(record, dir.File("small.spf").c_str()));
  EXPECT_EQ(ReadBytes(dir.File("small.spf")), SmallSceneFile());  // no BOM, no line end
  // Checked before the read, so this covers the write alone: one box, the success message.
  EXPECT_EQ(notices.texts, std::vector<std::string>{"${profile_save_ok}"});

  DspProfile read;
  ASSERT_TRUE(file.ReadSceneFile(dir.File("small.spf").c_str(), &read));
  ExpectSameRecord(read, record);
  EXPECT_EQ(fs::directory_iterator(dir.path)->path().filename(), "small.spf");  // no temporary left
}

TEST(ProfileFileBytes, WholeFileMatchesTheHandWrittenLayout) {
  auto w = std::make_unique<Whole>();
  FillSmall(&w->current);
  for (auto& s : w->scenes) FillSmall(&s);
  // Copies four units without a terminator; the zeros already in the row end the name.
  std::memcpy(w->names[0], u"Rock", 8);
  std::memcpy(w->names[9], u"ABCDEFGH", 16);  // eight units, no terminator
  EXPECT_EQ(w->Text(), SmallWholeFile());

  TempDir dir;
  ProfileFile file;
  ASSERT_TRUE(file.WriteWholeFile(w->current, w->scenes, w->names, dir.File("small.wpf").c_str()));
  EXPECT_EQ(ReadBytes(dir.File("small.wpf")), SmallWholeFile());

  auto r = std::make_unique<Whole>();
  ASSERT_TRUE(file.ReadWholeFile(dir.File("small.wpf").c_str(), &r->current, r->scenes, r->names));
  EXPECT_EQ(0, std::memcmp(r->names, w->names, sizeof r->names));
  ExpectSameRecord(r->current, w->current);
  // False, because scene entries in the file have no volumes and no threshold: the scenes read
  // back can't have received the values FillSmall put in the originals.
  for (int i = 0; i < 10; ++i) ExpectSameRecord(r->scenes[i], w->scenes[i], false);
}

TEST(ProfileFileRoundTrip, SceneFileKeepsEveryValueFractionsIncluded) {
  DspProfile record;
  FillVaried(&record, 2);
  TempDir dir;
  Notices notices;
  ProfileFile file;
  ASSERT_TRUE(file.WriteSceneFile(record, dir.File("a.spf").c_str()));
  DspProfile read;
  ASSERT_TRUE(file.ReadSceneFile(dir.File("a.spf").c_str(), &read));
  ExpectSameRecord(read, record);
  // Compared with a literal as well, so a fraction lost on both sides would not go unnoticed.
  // Channel 0 has 0.5 + 1.37 * 0.
  EXPECT_EQ(read.channels[0].delay, 0.5f);
  // Writing what was read gives the same bytes again.
  EXPECT_EQ(ProfileFile::SceneFileText(read), ReadBytes(dir.File("a.spf")));
}

// The text ends at a NUL byte, as a NUL-terminated text does: one that closes the file
// is no damage (a file with anything after its NUL is refused, see the damaged cases).
TEST(ProfileFileRoundTrip, ASceneFileEndingInOneNulByteLoads) {
  DspProfile record;
  FillVaried(&record, 3);
  TempDir dir;
  // The NUL is built by count because a "\0" literal would be taken as an empty C string and
  // append nothing.
  WriteBytes(dir.File("nul.spf"), ProfileFile::SceneFileText(record) + std::string(1, '\0'));
  Notices notices;
  ProfileFile file;
  DspProfile read;
  ASSERT_TRUE(file.ReadSceneFile(dir.File("nul.spf").c_str(), &read));
  ExpectSameRecord(read, record);
  // Unlike a write, a successful read shows no box.
  EXPECT_TRUE(notices.texts.empty());
}

TEST(ProfileFileRoundTrip, WholeFileKeepsScenesNamesAndEachScenesOwnLock) {
  auto w = std::make_unique<Whole>();
  FillVaried(&w->current, 1);
  // Seeds 3 to 12 keep each scene different from the others and from the live record, which uses
  // seed 1.
  for (int i = 0; i < 10; ++i) FillVaried(&w->scenes[i], i + 3);
  std::memcpy(w->names[2], u"演唱会", 6);
  std::memcpy(w->names[4], u"12345678", 16);
  TempDir dir;
  ProfileFile file;
  ASSERT_TRUE(file.WriteWholeFile(w->current, w->scenes, w->names, dir.File("w.wpf").c_str()));
  auto r = std::make_unique<Whole>();
  ASSERT_TRUE(file.ReadWholeFile(dir.File("w.wpf").c_str(), &r->current, r->scenes, r->names));
  EXPECT_EQ(0, std::memcmp(r->names, w->names, sizeof r->names));
  ExpectSameRecord(r->current, w->current);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(i);
    ExpectSameRecord(r->scenes[i], w->scenes[i], false);
    EXPECT_EQ(r->scenes[i].lockMode, w->scenes[i].lockMode);
  }
  EXPECT_EQ(r->Text(), ReadBytes(dir.File("w.wpf")));
}

TEST(ProfileFileRoundTrip, NameTextsWithBlanksInsideDecodeAsIfTheyWereAbsent) {
  std::string text = SmallWholeFile();
  const std::string rock = "UgBvAGMAawAAAAAAAAAAAA==";
  // The doubled backslashes put JSON escapes into the text, which the JSON parser turns into line
  // breaks before the Base64 decoder sees them. Raw line breaks inside a JSON string would not be
  // valid JSON.
  text.replace(text.find(rock), rock.size(), "UgBv AGMA\\nawAA AAAA\\r\\nAAAA AA==");
  auto r = std::make_unique<Whole>();
  ASSERT_EQ(ProfileFile::ParseWholeText(text.data(), text.size(), &r->current, r->scenes, r->names),
            ProfileResult::kOk);
  EXPECT_EQ(std::u16string(r->names[0]), u"Rock");
}

// ---------------------------------------------------------------- damaged files

struct BadCase {
  // One damaged file: a label for the failure trace, a function that builds its contents, and the
  // exact text of the box expected. The contents are built inside the case's trace, so a failed
  // search in Replace is reported under the right label.
  const char* what;
  std::function<std::string()> text;
  const char* message;
};

// Changes the first match only: of the six equal channels, an edit to a channel key damages
// channel 0. A text that isn't found fails the test, since the file would otherwise go in
// undamaged and the case would prove nothing.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  const auto at = s.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

TEST(ProfileFileRoundTrip, ABandIsOnForEveryNumberButZero) {
  const struct {
    const char* value;
    bool on;
  } table[] = {{"0", false}, {"1", true}, {"0.5", true}, {"-2", true}, {"0.0", false}};
  for (const auto& t : table) {
    SCOPED_TRACE(t.value);
    const std::string text = Replace(SmallSceneFile(), "\"enable\":1", std::string("\"enable\":") + t.value);
    DspProfile read;
    // Starts at the opposite of the expected value, so the check passes only if the parser really
    // wrote the flag.
    read.channels[0].eqArray[0].enable = !t.on;
    ASSERT_EQ(ProfileFile::ParseSceneText(text.data(), text.size(), &read), ProfileResult::kOk);
    EXPECT_EQ(read.channels[0].eqArray[0].enable, t.on);
  }
}

// For scene files the message depends on how far reading gets: text that is no JSON, too long or
// continued after a NUL gives the open error, another model number gives the mismatch, and JSON
// with a missing, mistyped or out-of-range member gives the load error.
const std::vector<BadCase>& SceneBadCases() {
  static const std::vector<BadCase> cases = {
      {"empty", [] { return std::string(); }, "${profile_open_error}"},
      {"not JSON", [] { return std::string("model=19"); }, "${profile_open_error}"},
      {"truncated", [] { return SmallSceneFile().substr(0, 700); }, "${profile_open_error}"},
      {"other model", [] { return Replace(SmallSceneFile(), "\"model\":19", "\"model\":20"); }, "${software_not_match}"},
      {"model missing", [] { return Replace(SmallSceneFile(), "\"model\":19,", ""); }, "${profile_load_error}"},
      {"model a string", [] { return Replace(SmallSceneFile(), "\"model\":19", "\"model\":\"19\""); }, "${profile_load_error}"},
      {"top level an array", [] { return std::string("[19]"); }, "${profile_load_error}"},
      {"mainVolume a string", [] { return Replace(SmallSceneFile(), "\"mainVolume\":-12", "\"mainVolume\":\"-12\""); }, "${profile_load_error}"},
      {"inputs short", [] { return Replace(SmallSceneFile(), "[1,2,1,2,3,3],", ""); }, "${profile_load_error}"},
      {"outputs short", [] { return Replace(SmallSceneFile(), "[6,12,15,18,22,23]", "[6,12,15,18,22]"); }, "${profile_load_error}"},
      {"output code 25", [] { return Replace(SmallSceneFile(), "[6,12,15,18,22,23]", "[6,12,15,18,22,25]"); }, "${profile_load_error}"},
      {"link to channel 6", [] { return Replace(SmallSceneFile(), "[-1,-1,-1,-1,-1,-1]", "[6,-1,-1,-1,-1,-1]"); }, "${profile_load_error}"},
      {"current channel 6", [] { return Replace(SmallSceneFile(), "\"currChannel\":2", "\"currChannel\":6"); }, "${profile_load_error}"},
      {"current channel -1", [] { return Replace(SmallSceneFile(), "\"currChannel\":2", "\"currChannel\":-1"); }, "${profile_load_error}"},
      {"threshold missing", [] { return Replace(SmallSceneFile(), ",\"inputThreshold\":-40", ""); }, "${profile_load_error}"},
      {"five channels", [] { return Replace(SmallSceneFile(), kChannel + ",", ""); }, "${profile_load_error}"},
      {"band list shorter than eqSize", [] { return Replace(SmallSceneFile(), "\"eqSize\":1", "\"eqSize\":2"); }, "${profile_load_error}"},
      {"eqSize 32", [] { return Replace(SmallSceneFile(), "\"eqSize\":1", "\"eqSize\":32"); }, "${profile_load_error}"},
      {"filter type 4", [] { return Replace(SmallSceneFile(), "\"type\":2", "\"type\":4"); }, "${profile_load_error}"},
      {"filter slope 9", [] { return Replace(SmallSceneFile(), "\"slope\":4", "\"slope\":9"); }, "${profile_load_error}"},
      {"filter at 19 Hz", [] { return Replace(SmallSceneFile(), "\"fs\":80", "\"fs\":19"); }, "${profile_load_error}"},
      {"band at 20001 Hz", [] { return Replace(SmallSceneFile(), "\"freq\":1000", "\"freq\":20001"); }, "${profile_load_error}"},
      {"Q 0.4", [] { return Replace(SmallSceneFile(), "\"eqFactor\":2.5", "\"eqFactor\":0.4"); }, "${profile_load_error}"},
      {"delay 15.5", [] { return Replace(SmallSceneFile(), "\"delay\":0.5", "\"delay\":15.5"); }, "${profile_load_error}"},
      {"delay negative", [] { return Replace(SmallSceneFile(), "\"delay\":0.5", "\"delay\":-1"); }, "${profile_load_error}"},
      {"gain beyond a float", [] { return Replace(SmallSceneFile(), "\"gain\":-3.5", "\"gain\":1e300"); }, "${profile_load_error}"},
      {"crossover missing", [] { return Replace(SmallSceneFile(), "\"crossover\":", "\"crossOver\":"); }, "${profile_load_error}"},
      {"band an array", [] { return Replace(SmallSceneFile(), "[{\"freq\":1000,\"eqFactor\":2.5,\"eqGain\":-6,\"enable\":1}]", "[[1000,2.5,-6,1]]"); }, "${profile_load_error}"},
      {"huge", [] { return SmallSceneFile() + std::string(kMaxProfileFileBytes, ' '); }, "${profile_open_error}"},
      {"a NUL byte and more after the text", [] { return SmallSceneFile() + std::string(1, '\0') + "{}"; },
       "${profile_open_error}"},
      {"a NUL byte inside the text", [] {
         std::string s = SmallSceneFile();
         // Overwrites the opening quote of the key, so the length stays the same and the NUL has
         // text on both sides.
         return s.replace(s.find("\"lockMode\""), 1, std::string(1, '\0'));
       }, "${profile_open_error}"},
  };
  return cases;
}

TEST(ProfileFileDamaged, SceneFilesAreRefusedAndLeaveTheRecordAsItWas) {
  TempDir dir;
  for (const BadCase& c : SceneBadCases()) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir.File("bad.spf"), c.text());
    DspProfile live;
    // Filled with values unlike those in the damaged file, so a reader that stores some fields
    // before it finds the damage is noticed.
    FillVaried(&live, 5);
    const DspProfile before = live;
    // New for each case, so the comparison below demands exactly one box per refused file.
    Notices notices;
    ProfileFile file;
    EXPECT_FALSE(file.ReadSceneFile(dir.File("bad.spf").c_str(), &live));
    EXPECT_EQ(notices.texts, std::vector<std::string>{c.message});
    ExpectSameRecord(live, before);
    EXPECT_EQ(ProfileFile::SceneFileText(live), ProfileFile::SceneFileText(before));
  }
}

TEST(ProfileFileDamaged, WholeFilesAreRefusedAndLeaveScenesNamesAndLiveRecordAsTheyWere) {
  // The messages differ from the scene cases: here an empty, unparsable or truncated text, or one
  // that goes on after a NUL, gives the load error, and the oversized file the open error.
  const std::vector<BadCase> cases = {
      {"empty", [] { return std::string(); }, "${profile_load_error}"},
      {"not JSON", [] { return std::string("{\"model\":19,"); }, "${profile_load_error}"},
      {"other model", [] { return Replace(SmallWholeFile(), "\"model\":19", "\"model\":7"); }, "${software_not_match}"},
      {"nine names", [] { return Replace(SmallWholeFile(), "\"AAAAAAAAAAAAAAAAAAAAAA==\",", ""); }, "${profile_load_error}"},
      {"a name a number", [] { return Replace(SmallWholeFile(), "\"QQBCAEMARABFAEYARwBIAA==\"", "7"); }, "${profile_load_error}"},
      {"live record missing", [] { return Replace(SmallWholeFile(), "\"currentProfile\"", "\"current\""); }, "${profile_load_error}"},
      {"nine scenes", [] { return Replace(SmallWholeFile(), "{" + SmallSettings(false) + "},", ""); }, "${profile_load_error}"},
      {"last scene bad channel", [] {
         std::string s = SmallWholeFile();
         // Searches from the end to hit the tenth scene. Everything before it is valid, so this
         // shows that nothing is stored until the whole file has passed. The 15 is the length of
         // the text searched for.
         const auto at = s.rfind("\"currChannel\":2");
         return s.replace(at, 15, "\"currChannel\":9");
       }, "${profile_load_error}"},
      {"truncated", [] { return SmallWholeFile().substr(0, SmallWholeFile().size() - 3); }, "${profile_load_error}"},
      {"huge", [] { return std::string(kMaxProfileFileBytes + 1, '{'); }, "${profile_open_error}"},
      {"a NUL byte and more after the text", [] { return SmallWholeFile() + std::string(1, '\0') + " "; },
       "${profile_load_error}"},
  };
  TempDir dir;
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir.File("bad.wpf"), c.text());
    auto w = std::make_unique<Whole>();
    FillVaried(&w->current, 1);
    for (int i = 0; i < 10; ++i) FillVaried(&w->scenes[i], i);
    std::memcpy(w->names[1], u"Jazz", 8);
    const std::string before = w->Text();
    Notices notices;
    ProfileFile file;
    EXPECT_FALSE(file.ReadWholeFile(dir.File("bad.wpf").c_str(), &w->current, w->scenes, w->names));
    EXPECT_EQ(notices.texts, std::vector<std::string>{c.message});
    EXPECT_EQ(w->Text(), before);
  }
}

TEST(ProfileFileDamaged, MissingFileFolderAndPipeAreOpenErrors) {
  TempDir dir;
  // A named pipe nobody writes to: refused at once, not waited on.
  ASSERT_EQ(mkfifo(wstr::WideToUtf8(dir.File("pipe.wpf")).c_str(), 0600), 0);
  Notices notices;
  ProfileFile file;
  DspProfile live;
  EXPECT_FALSE(file.ReadSceneFile(dir.File("none.spf").c_str(), &live));
  // Linux lets a folder be opened for reading, and only reading its bytes fails, so this takes
  // another route than the missing file but must end in the same message.
  EXPECT_FALSE(file.ReadSceneFile(wstr::Utf8ToWide(dir.path).c_str(), &live));
  auto w = std::make_unique<Whole>();
  EXPECT_FALSE(file.ReadWholeFile(dir.File("pipe.wpf").c_str(), &w->current, w->scenes, w->names));
  EXPECT_EQ(notices.texts,
            (std::vector<std::string>{"${profile_open_error}", "${profile_open_error}", "${profile_open_error}"}));
}

// ---------------------------------------------------------------- saving

// Makes a folder refuse new files, for root too (which ignores the mode bits).
bool MakeUnwritable(const std::string& path) {
  // Mode 0555 is enough for an ordinary user. Root gets the immutable flag on top, and false comes
  // back if the file system does not support or allow it, so that the caller can skip the test.
  chmod(path.c_str(), 0555);
  if (geteuid() != 0) return true;
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  // The present flags are read first and one bit is added, because the set call replaces the whole
  // set. If reading fails, nothing is set.
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags |= FS_IMMUTABLE_FL;
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

// Undoes MakeUnwritable in reverse: the flag has to go before chmod, since an immutable folder
// refuses a mode change, even from root.
void MakeWritable(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    int flags = 0;
    if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_IMMUTABLE_FL)) {
      flags &= ~FS_IMMUTABLE_FL;
      ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    close(fd);
  }
  chmod(path.c_str(), 0755);
}

TEST(ProfileFileSave, ReadOnlyFolderFailsAndKeepsTheOldFile) {
  TempDir dir;
  const std::u16string spf = dir.File("keep.spf");
  const std::u16string wpf = dir.File("keep.wpf");
  WriteBytes(spf, "old scene");
  WriteBytes(wpf, "old whole");
  // Skipping here leaves the folder at mode 0555, which TempDir's destructor puts right before it
  // deletes.
  if (!MakeUnwritable(dir.path)) GTEST_SKIP() << "this file system cannot make a folder read-only for root";
  DspProfile record;
  FillVaried(&record, 1);
  auto w = std::make_unique<Whole>();
  bool scene, whole;
  Notices notices;
  {
    // One ProfileFile makes both attempts, and the results are kept in variables so that no check
    // can leave the test while the folder is still locked.
    ProfileFile file;
    scene = file.WriteSceneFile(record, spf.c_str());
    whole = file.WriteWholeFile(w->current, w->scenes, w->names, wpf.c_str());
  }
  MakeWritable(dir.path);
  EXPECT_FALSE(scene);
  EXPECT_FALSE(whole);
  // Two failed writes, but one box in all.
  EXPECT_EQ(notices.texts, std::vector<std::string>{"${profile_create_error}"});
  EXPECT_EQ(ReadBytes(spf), "old scene");
  EXPECT_EQ(ReadBytes(wpf), "old whole");
  // Just the two old files: no temporary was left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
}

TEST(ProfileFileSave, ReplacesAnExistingFileWholeAndKeepsItsPermissions) {
  TempDir dir;
  const std::u16string spf = dir.File("x.spf");
  WriteBytes(spf, std::string(100000, 'x'));  // longer than the new contents
  // A mode that a new file would not get under the usual creation mask, so finding it afterwards
  // shows it was carried over.
  chmod(wstr::WideToUtf8(spf).c_str(), 0640);
  DspProfile record;
  FillSmall(&record);
  ASSERT_TRUE(SaveFileReplacing(spf.c_str(), ProfileFile::SceneFileText(record)));
  EXPECT_EQ(ReadBytes(spf), SmallSceneFile());
  EXPECT_EQ(fs::status(wstr::WideToUtf8(spf)).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_FALSE(SaveFileReplacing(dir.File("no/such/folder.spf").c_str(), "x"));
}

TEST(ProfileFileSave, ALinkStaysALinkAndANewFileFollowsTheCreationMask) {
  TempDir dir;
  const std::string real = dir.path + "/real.spf";
  const std::string link = dir.path + "/link.spf";
  // The temporary stream closes at the end of the statement, so the old contents are on disk
  // before the save.
  std::ofstream(real, std::ios::binary) << "old";
  // The target is relative and resolves against the link's own folder. Renaming a new file over
  // the link itself would turn it into a plain file and leave real.spf old, which the checks below
  // rule out.
  fs::create_symlink("real.spf", link);
  ASSERT_TRUE(SaveFileReplacing(wstr::Utf8ToWide(link).c_str(), "new"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadBytes(wstr::Utf8ToWide(real)), "new");

  // The mask belongs to the whole process, so it is put back before any assertion can return. A
  // mask of 077 leaves the owner's bits alone, giving 0600.
  const mode_t old = umask(077);
  const bool saved = SaveFileReplacing(dir.File("private.spf").c_str(), "x");
  umask(old);
  ASSERT_TRUE(saved);
  EXPECT_EQ(fs::status(dir.path + "/private.spf").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// ---------------------------------------------------------------- Base64

TEST(Base64, EncodesPaddedAndChecksTheCapacity) {
  const unsigned char zeros[16] = {};
  char out[32];
  // Goes in as the size of the buffer and comes back as the number of characters written, without
  // the terminator: 32 in, 24 out. It must therefore be set again before each call.
  std::size_t cap = sizeof out;
  ASSERT_TRUE(Base64EncodeBuf(zeros, 16, out, &cap));
  EXPECT_STREQ(out, "AAAAAAAAAAAAAAAAAAAAAA==");
  EXPECT_EQ(cap, 24u);
  const struct {
    const char* in;
    const char* out;
  } table[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}};
  for (const auto& t : table) {
    cap = sizeof out;
    ASSERT_TRUE(Base64EncodeBuf(reinterpret_cast<const unsigned char*>(t.in), std::strlen(t.in), out, &cap));
    EXPECT_STREQ(out, t.out);
    std::string s;
    ASSERT_TRUE(Base64Encode(reinterpret_cast<const unsigned char*>(t.in), std::strlen(t.in), &s));
    EXPECT_EQ(s, t.out);
  }
  // 24 characters plus the terminator need 25.
  cap = 24;  // one short of the terminator
  EXPECT_FALSE(Base64EncodeBuf(zeros, 16, out, &cap));
  EXPECT_FALSE(Base64EncodeBuf(zeros, 16, nullptr, &cap));
}

TEST(Base64, DecodesSkippingForeignCharactersAndNeverOverruns) {
  const struct {
    const char* in;
    std::size_t capacity;
    bool ok;
    std::string out;
  } table[] = {
      {"Zm9vYmE=", 16, true, "fooba"},
      {"Zm9v\nYg==", 16, true, "foob"},
      {" Z m 9 v ", 16, true, "foo"},
      {"Zm9vYmFy", 4, false, "foob"},           // does not fit: what fitted is kept
      {"====AAAA====Zm9v", 16, true, ""},        // padding never makes a negative count
      {"Zm9", 16, true, ""},                     // an unfinished group gives nothing
  };
  // The capacity goes in and the number of decoded bytes comes out, on failure too: "Zm9vYmFy"
  // holds six bytes, so with room for 4 the call returns false and reports the 4 that fitted. An
  // unfinished group counts as success with no bytes.
  for (const auto& t : table) {
    SCOPED_TRACE(t.in);
    unsigned char buf[16] = {};
    std::size_t cap = t.capacity;
    EXPECT_EQ(Base64Decode(t.in, buf, &cap), t.ok);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), cap), t.out);
  }
}

}  // namespace
