// Every command builder against the exact output report it writes, the read that follows
// it (time limit, or none) and, for queueable commands, the queued and dropped paths.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "device/protocol.h"
#include "device/reply_records.h"
#include "hid_standin.h"
#include "test_support.h"
#include "tests/support/wait.h"

using hidstub::Bytes;

namespace {

// Lies outside the real limits in the table, so a row marked with it takes its own branch in the
// first test, where the summed read time must be exactly 0.
constexpr int kNoRead = -1;

// One table row, filled by position, so the order of the fields is part of the table. The trailing
// defaults let most rows stop early. `timeout` has no default: a row that left it out would get 0,
// not kNoRead, and could not meet the first test's bounds of at most 0 and more than 0.
struct BuilderCase {
  const char* name;
  std::function<void(HidCmdChannel&, bool sync)> call;
  std::uint8_t mcmd, sub, op;
  // Just the bytes after the op byte. The expected header, length, checksum and padding come from
  // hidstub::Report.
  Bytes payload;
  int timeout;           // read time limit, or kNoRead
  // Set on the rows whose lambda passes the sync flag on to the builder. The other lambdas ignore
  // the flag, so the two queue tests skip their rows.
  bool queueable = false;
  // Changes the width of a Mix_Ch_Ctrl mask: with 4 inputs the mask 5 is sent as the byte 5, with
  // 12 inputs as 0, 5.
  int inputs = 4;        // device words for the case
  // With 1, Trim_Ctrl sends a second byte for the hundredths, so 3.25 becomes 3, 0x19 (25). With
  // 0, 12.0 is the single byte 0x0C.
  int trimHundredths = 0;
};

// Ten characters and six zeros. The scene name is sent at its full 16 bytes, zeros included. Being
// at namespace scope, the array can be used by a table lambda that captures nothing.
const std::uint8_t kName16[16] = {'S', 'c', 'e', 'n', 'e', ' ', 'f', 'o', 'u', 'r', 0, 0, 0, 0, 0, 0};

// Builds the table anew on each call. The rows that use the arrays below capture them by value, so
// each std::function owns its copies, and the spans made inside the lambda stay valid after this
// function has returned.
std::vector<BuilderCase> Cases() {
  using C = HidCmdChannel;
  // C++ has no zero-length arrays, so the empty range 3..2 takes a span of count 0 over this one
  // byte. Its report then holds the four range bytes and no values.
  const std::uint8_t none[1] = {0};
  const std::uint8_t b01[2] = {0, 1};
  const std::uint8_t six[6] = {1, 0, 1, 0, 1, 1};
  const std::uint8_t codes[6] = {1, 2, 3, 4, 22, 23};
  // Each delay takes three bytes: whole milliseconds, then thousandths with the high byte first.
  // 2.5 gives 2 and 500 (0x01F4), and 0.125 gives 0 and 125 (0x007D).
  const float delays[2] = {2.5f, 0.125f};
  const float delays_edge[2] = {0.0f, 15.0f};
  const float trims12[1] = {12.0f};
  const float trims325[1] = {3.25f};
  const std::int32_t masks[2] = {0x5, 0x3};
  // Twelve set bits need both mask bytes, high byte first: 0x0F, 0xFF.
  const std::int32_t masks12[1] = {0xFFF};
  // The trim and delay link rows pass all four bytes with a pair count of 1 and expect just 0, 1
  // in the report. The count decides how much is sent, not the size of the span.
  const std::uint8_t pairs[4] = {0, 1, 2, 3};
  // Remap_Ch_Ctrl is told that there are 3 entries, but that count is not part of its payload.
  // PEQ_Reset_Ctrl and the link commands do send theirs.
  const std::uint8_t remap[3] = {0, 2, 3};
  const std::uint8_t peq[2] = {4, 5};
  // These three arrays run in parallel, one entry per band, and Input_EQ_Ctrl interleaves them.
  // Band 0 is 0x03E8, then 5, 8 for the Q of 5.8, then 0x0E, 5 for the gain; band 1 follows with
  // 0x0064, 1, 0, 0x12, 0.
  const std::int32_t freqs[2] = {1000, 100};
  const float qs[2] = {5.8f, 1.0f};
  // A gain is sent with 18 added, as a whole part and a tenth, which keeps it unsigned: -3.5
  // becomes 14.5, sent as 0x0E, 5, and 0.0 becomes 0x12, 0.
  const float gains[2] = {-3.5f, 0.0f};
  // Signed bytes go out in two's complement, so -3 is expected as 0xFD while 100 stays 100.
  const std::int8_t mixtrims[2] = {100, -3};
  // Takes the array by reference, so the span points at the lambda's captured copy and not at a
  // temporary.
  const auto s = [](auto& a) { return std::span(a); };

  Bytes name16(kName16, kName16 + 16);
  // The scene number 4 and the name length 16 come before the characters.
  Bytes scene_name = {0x04, 0x10};
  scene_name.insert(scene_name.end(), name16.begin(), name16.end());

  // The expected bytes are literals, so an encoding change in a builder shows up here. Argument
  // order and wire order can differ: Filter_Ctrl takes frequency, slope, type but sends type,
  // frequency, slope, and the 4 given to DSP_Bypass_Ctrl does not appear in its payload. Two-byte
  // values go high byte first (5000 is 0x13, 0x88). EQ values clamp at both ends: a gain of -30 is
  // sent as 0, 0, and 300 as 0xFF, 9.
  return {
      // Single values.
      {"Source_Switch_Ctrl", [](C& c, bool y) { c.Source_Switch_Ctrl(5, y); }, 1, 0x01, OP_SET, {5}, 10000, true},
      {"Main_Volume_Ctrl", [](C& c, bool y) { c.Main_Volume_Ctrl(-6, y); }, 1, 0x02, OP_SET, {0xFA}, 10000, true},
      {"Subwoofer_Volume_Ctrl", [](C& c, bool y) { c.Subwoofer_Volume_Ctrl(7, y); }, 1, 0x03, OP_SET, {7}, 10000, true},
      {"Mute_Ctrl", [](C& c, bool y) { c.Mute_Ctrl(1, y); }, 1, 0x04, OP_SET, {1}, 10000, true},
      {"Input_Ch_Threshold_Ctrl", [](C& c, bool y) { c.Input_Ch_Threshold_Ctrl(-70, y); }, 1, 0x26, OP_SET, {0xBA},
       10000, true},
      // Per-channel bytes, including an empty range.
      {"Mute_Ch_Ctrl", [=](C& c, bool y) { c.Mute_Ch_Ctrl(0, 0, 0, 5, s(six), y); }, 1, 0x09, OP_SET,
       {0, 0, 0, 5, 1, 0, 1, 0, 1, 1}, 10000, true},
      {"Mute_Ch_Ctrl empty range", [=](C& c, bool y) { c.Mute_Ch_Ctrl(0, 0, 3, 2, std::span(none, 0), y); }, 1, 0x09,
       OP_SET, {0, 0, 3, 2}, 10000, true},
      {"Phase_Ctrl", [=](C& c, bool y) { c.Phase_Ctrl(2, 0, 4, 5, s(b01), y); }, 1, 0x0A, OP_SET, {2, 0, 4, 5, 0, 1},
       10000, true},
      {"CH_Type_Ctrl", [=](C& c, bool y) { c.CH_Type_Ctrl(0, 0, 0, 5, s(codes), y); }, 1, 0x0D, OP_SET,
       {0, 0, 0, 5, 1, 2, 3, 4, 22, 23}, 10000, true},
      {"PEQ_Bypass_Ctrl", [=](C& c, bool y) { c.PEQ_Bypass_Ctrl(0, 0, 1, 1, std::span(six, 1), y); }, 1, 0x12, OP_SET,
       {0, 0, 1, 1, 1}, 10000, true},
      {"Input_Trim_Ctrl", [=](C& c, bool y) { c.Input_Trim_Ctrl(0, 1, 0, 1, s(b01), y); }, 1, 0x20, OP_SET,
       {0, 1, 0, 1, 0, 1}, 10000, true},
      {"Mute_Input_Ch_Ctrl", [=](C& c, bool y) { c.Mute_Input_Ch_Ctrl(0, 2, 0, 1, s(b01), y); }, 1, 0x21, OP_SET,
       {0, 2, 0, 1, 0, 1}, 10000, true},
      {"Input_Phase_Ctrl", [=](C& c, bool y) { c.Input_Phase_Ctrl(0, 0, 0, 1, s(b01), y); }, 1, 0x22, OP_SET,
       {0, 0, 0, 1, 0, 1}, 10000, true},
      // Links.
      {"CH_Link_Ctrl no pairs", [=](C& c, bool y) { c.CH_Link_Ctrl(0, 1, 0, std::span(pairs, 0), y); }, 1, 0x0E,
       OP_SET, {0, 1, 0}, 10000, true},
      {"CH_Link_Ctrl", [=](C& c, bool y) { c.CH_Link_Ctrl(0, 1, 2, s(pairs), y); }, 1, 0x0E, OP_SET,
       {0, 1, 2, 0, 1, 2, 3}, 10000, true},
      {"CH_Trim_Link_Ctrl", [=](C& c, bool y) { c.CH_Trim_Link_Ctrl(1, 1, 1, s(pairs), y); }, 1, 0x30, OP_SET,
       {1, 1, 1, 0, 1}, 10000, true},
      {"CH_Delay_Link_Ctrl", [=](C& c, bool y) { c.CH_Delay_Link_Ctrl(1, 0, 1, s(pairs), y); }, 1, 0x31, OP_SET,
       {1, 0, 1, 0, 1}, 10000, true},
      // Own encodings.
      {"Filter_Ctrl", [](C& c, bool y) { c.Filter_Ctrl(0, 0, 1, 2, 80, 2, 1, y); }, 1, 0x05, OP_SET,
       {0, 0, 1, 2, 1, 0x00, 0x50, 2}, 10000, true},
      {"EQ_Ctrl", [](C& c, bool y) { c.EQ_Ctrl(0, 0, 2, 5, 1000, 5.8f, -3.5f, y); }, 1, 0x06, OP_SET,
       {0, 0, 2, 5, 0x03, 0xE8, 5, 8, 0x0E, 5}, 10000, true},
      {"EQ_Ctrl gain -18", [](C& c, bool y) { c.EQ_Ctrl(0, 0, 0, 0, 20, 1.0f, -18.0f, y); }, 1, 0x06, OP_SET,
       {0, 0, 0, 0, 0x00, 0x14, 1, 0, 0x00, 0x00}, 10000, true},
      {"EQ_Ctrl gain +12", [](C& c, bool y) { c.EQ_Ctrl(0, 0, 0, 30, 20000, 1.0f, 12.0f, y); }, 1, 0x06, OP_SET,
       {0, 0, 0, 30, 0x4E, 0x20, 1, 0, 0x1E, 0x00}, 10000, true},
      {"EQ_Ctrl gain -12.1 rounds to its tenth", [](C& c, bool y) { c.EQ_Ctrl(0, 0, 0, 0, 20, 0.7f, -12.1f, y); }, 1,
       0x06, OP_SET, {0, 0, 0, 0, 0x00, 0x14, 0, 7, 0x05, 0x09}, 10000, true},
      {"EQ_Ctrl below the range clamps", [](C& c, bool y) { c.EQ_Ctrl(0, 0, 0, 0, 20, -1.0f, -30.0f, y); }, 1, 0x06,
       OP_SET, {0, 0, 0, 0, 0x00, 0x14, 0, 0, 0, 0}, 10000, true},
      {"EQ_Ctrl above the range clamps", [](C& c, bool y) { c.EQ_Ctrl(0, 0, 0, 0, 20, 400.0f, 300.0f, y); }, 1, 0x06,
       OP_SET, {0, 0, 0, 0, 0x00, 0x14, 0xFF, 9, 0xFF, 9}, 10000, true},
      {"Delay_Ctrl", [=](C& c, bool y) { c.Delay_Ctrl(0, 0, 0, 1, s(delays), y); }, 1, 0x07, OP_SET,
       {0, 0, 0, 1, 0x02, 0x01, 0xF4, 0x00, 0x00, 0x7D}, 10000, true},
      {"Delay_Ctrl 0 and 15 ms", [=](C& c, bool y) { c.Delay_Ctrl(0, 0, 4, 5, s(delays_edge), y); }, 1, 0x07, OP_SET,
       {0, 0, 4, 5, 0, 0, 0, 0x0F, 0, 0}, 10000, true},
      {"Trim_Ctrl", [=](C& c, bool y) { c.Trim_Ctrl(0, 0, 3, 3, s(trims12), y); }, 1, 0x08, OP_SET, {0, 0, 3, 3, 0x0C},
       10000, true},
      {"Trim_Ctrl with hundredths", [=](C& c, bool y) { c.Trim_Ctrl(0, 0, 3, 3, s(trims325), y); }, 1, 0x08, OP_SET,
       {0, 0, 3, 3, 0x03, 0x19}, 10000, true, 4, 1},
      {"Mix_Ch_Ctrl 4 inputs", [=](C& c, bool y) { c.Mix_Ch_Ctrl(0, 2, 0, 1, s(masks), y); }, 1, 0x0B, OP_SET,
       {0, 2, 0, 1, 5, 3}, 10000, true},
      {"Mix_Ch_Ctrl 12 inputs", [=](C& c, bool y) { c.Mix_Ch_Ctrl(0, 2, 0, 1, s(masks), y); }, 1, 0x0B, OP_SET,
       {0, 2, 0, 1, 0, 5, 0, 3}, 10000, true, 12},
      {"Mix_Ch_Ctrl 12-input mask", [=](C& c, bool y) { c.Mix_Ch_Ctrl(0, 0, 5, 5, s(masks12), y); }, 1, 0x0B, OP_SET,
       {0, 0, 5, 5, 0x0F, 0xFF}, 10000, true, 12},
      {"Remap_Ch_Ctrl", [=](C& c, bool y) { c.Remap_Ch_Ctrl(0, 0, 2, s(remap), 3, y); }, 1, 0x0C, OP_SET,
       {0, 0, 2, 0, 2, 3}, 10000, true},
      {"CH_Lock_Ctrl", [](C& c, bool y) { c.CH_Lock_Ctrl(0, 1, y); }, 1, 0x0F, OP_SET, {0, 1}, 10000, true},
      {"DSP_Bypass_Ctrl", [](C& c, bool y) { c.DSP_Bypass_Ctrl(0, 1, 4, 1, y); }, 1, 0x10, OP_SET, {0, 1, 1}, 10000,
       true},
      {"PEQ_Reset_Ctrl", [=](C& c, bool y) { c.PEQ_Reset_Ctrl(0, 0, 2, s(peq), y); }, 1, 0x11, OP_SET, {0, 0, 2, 4, 5},
       10000, true},
      {"Input_EQ_Ctrl",
       [=](C& c, bool y) { c.Input_EQ_Ctrl(0, 5, 1, 0, 1, s(freqs), s(qs), s(gains), y); }, 1, 0x23, OP_SET,
       {0, 5, 1, 0, 1, 0x03, 0xE8, 5, 8, 0x0E, 5, 0x00, 0x64, 1, 0, 0x12, 0}, 10000, true},
      {"Input_Mix_Trim_Ctrl", [=](C& c, bool y) { c.Input_Mix_Trim_Ctrl(0, 5, 1, 2, 3, s(mixtrims), y); }, 1, 0x24,
       OP_SET, {0, 5, 1, 2, 3, 100, 0xFD}, 10000, true},
      // DSP gets.
      {"Get_Source_Config", [](C& c, bool) { c.Get_Source_Config(); }, 1, 0x00, OP_GET, {}, 500},
      {"Get_Source", [](C& c, bool) { c.Get_Source(); }, 1, 0x01, OP_GET, {}, 10000},
      {"Get_Main_Volume", [](C& c, bool) { c.Get_Main_Volume(); }, 1, 0x02, OP_GET, {}, 10000},
      {"Get_Subwoofer_Volume", [](C& c, bool) { c.Get_Subwoofer_Volume(); }, 1, 0x03, OP_GET, {}, 10000},
      {"Get_Mute", [](C& c, bool) { c.Get_Mute(); }, 1, 0x04, OP_GET, {}, 10000},
      {"Get_Filter", [](C& c, bool) { c.Get_Filter(0, 0, 4, 7); }, 1, 0x05, OP_GET, {0, 0, 4, 7}, 10000},
      {"Get_EQ", [](C& c, bool) { c.Get_EQ(0, 0, 3, 8, 15); }, 1, 0x06, OP_GET, {0, 0, 3, 8, 15}, 10000},
      {"Get_EQ last portion", [](C& c, bool) { c.Get_EQ(2, 0, 5, 24, 30); }, 1, 0x06, OP_GET, {2, 0, 5, 24, 30}, 10000},
      {"Get_Delay", [](C& c, bool) { c.Get_Delay(0, 0, 0, 5); }, 1, 0x07, OP_GET, {0, 0, 0, 5}, 10000},
      {"Get_Trim", [](C& c, bool) { c.Get_Trim(0, 0, 0, 5); }, 1, 0x08, OP_GET, {0, 0, 0, 5}, 10000},
      {"Get_Mute_Ch", [](C& c, bool) { c.Get_Mute_Ch(0, 0, 0, 5); }, 1, 0x09, OP_GET, {0, 0, 0, 5}, 10000},
      {"Get_Phase", [](C& c, bool) { c.Get_Phase(0, 0, 0, 5); }, 1, 0x0A, OP_GET, {0, 0, 0, 5}, 10000},
      {"Get_Mix_Ch", [](C& c, bool) { c.Get_Mix_Ch(0, 3, 0, 5); }, 1, 0x0B, OP_GET, {0, 3, 0, 5}, 10000},
      {"Get_Remap_Ch", [](C& c, bool) { c.Get_Remap_Ch(0, 0, 0, 5); }, 1, 0x0C, OP_GET, {0, 0, 0, 5}, 10000},
      {"Get_CH_Type", [](C& c, bool) { c.Get_CH_Type(0, 0, 0, 5); }, 1, 0x0D, OP_GET, {0, 0, 0, 5}, 10000},
      {"Get_CH_Link", [](C& c, bool) { c.Get_CH_Link(3); }, 1, 0x0E, OP_GET, {3}, 10000},
      {"Get_CH_Lock", [](C& c, bool) { c.Get_CH_Lock(3); }, 1, 0x0F, OP_GET, {3}, 10000},
      {"Get_All_Bypass", [](C& c, bool) { c.Get_All_Bypass(0, 0, 0, 5); }, 1, 0x10, OP_GET, {0, 0, 0, 5}, 10000},
      {"Get_PEQ_Reset", [](C& c, bool) { c.Get_PEQ_Reset(0, 0, 0, 5); }, 1, 0x11, OP_GET, {0, 0, 0, 5}, 10000},
      {"Get_PEQ_Bypass", [](C& c, bool) { c.Get_PEQ_Bypass(0, 0, 0, 5); }, 1, 0x12, OP_GET, {0, 0, 0, 5}, 10000},
      {"Get_Input_Trim", [](C& c, bool) { c.Get_Input_Trim(0, 0, 0, 3); }, 1, 0x20, OP_GET, {0, 0, 0, 3}, 10000},
      {"Get_Mute_Input_Ch", [](C& c, bool) { c.Get_Mute_Input_Ch(0, 0, 0, 3); }, 1, 0x21, OP_GET, {0, 0, 0, 3}, 10000},
      {"Get_Phase_Input_Ch", [](C& c, bool) { c.Get_Phase_Input_Ch(0, 0, 0, 3); }, 1, 0x22, OP_GET, {0, 0, 0, 3},
       10000},
      {"Get_Input_EQ", [](C& c, bool) { c.Get_Input_EQ(0, 0, 1, 0, 7); }, 1, 0x23, OP_GET, {0, 0, 1, 0, 7}, 10000},
      {"Get_Input_Mix_CH_Trim", [](C& c, bool) { c.Get_Input_Mix_CH_Trim(0, 5, 2, 0, 5); }, 1, 0x24, OP_GET,
       {0, 5, 2, 0, 5}, 10000},
      {"Get_Input_Threshold", [](C& c, bool y) { c.Get_Input_Threshold(0, 5, y); }, 1, 0x26, OP_GET, {0, 5}, 10000,
       true},
      {"Get_Input_Noise", [](C& c, bool y) { c.Get_Input_Noise(0, 3, y); }, 1, 0x27, OP_GET, {0, 3}, 10000, true},
      {"Get_CH_Trim_Link", [](C& c, bool) { c.Get_CH_Trim_Link(0); }, 1, 0x30, OP_GET, {0}, 10000},
      {"Get_CH_Delay_Link", [](C& c, bool) { c.Get_CH_Delay_Link(0); }, 1, 0x31, OP_GET, {0}, 10000},
      // Room correction.
      {"IRC_Ctrl start", [](C& c, bool y) { c.IRC_Ctrl(1, 0x003F, 2, y); }, 1, 0x13, OP_SET, {1, 0x00, 0x3F, 2}, 10000,
       true},
      {"IRC_Ctrl discard", [](C& c, bool y) { c.IRC_Ctrl(3, 0, 0, y); }, 1, 0x13, OP_SET, {3, 0, 0, 0}, 10000, true},
      {"IRC_Get", [](C& c, bool) { c.IRC_Get(); }, 1, 0x13, OP_GET, {}, 10000},
      {"IRC_Get_Distance", [](C& c, bool) { c.IRC_Get_Distance(0, 5); }, 1, 0x14, OP_GET, {0, 5}, 10000},
      {"IRC_Get_Trim", [](C& c, bool) { c.IRC_Get_Trim(0, 5); }, 1, 0x15, OP_GET, {0, 5}, 10000},
      {"IRC_Get_EQ", [](C& c, bool) { c.IRC_Get_EQ(2, 6, 10); }, 1, 0x16, OP_GET, {2, 6, 10}, 10000},
      {"IRC_Get_Spk_Size", [](C& c, bool) { c.IRC_Get_Spk_Size(0, 5); }, 1, 0x17, OP_GET, {0, 5}, 10000},
      {"IRC_Get_Spk_Phase", [](C& c, bool) { c.IRC_Get_Spk_Phase(0, 5); }, 1, 0x18, OP_GET, {0, 5}, 10000},
      {"IRC_Get_Spk_Level", [](C& c, bool) { c.IRC_Get_Spk_Level(0, 5); }, 1, 0x19, OP_GET, {0, 5}, 10000},
      {"IRC_Get_Spectrum", [](C& c, bool) { c.IRC_Get_Spectrum(4, 117, 120); }, 1, 0x1A, OP_GET, {4, 0x75, 0x78},
       10000},
      {"IRC_Get_Noise_Level", [](C& c, bool) { c.IRC_Get_Noise_Level(0, 5); }, 1, 0x1B, OP_GET, {0, 5}, 10000},
      {"IRC_Get_RTA", [](C& c, bool) { c.IRC_Get_RTA(); }, 1, 0x1C, OP_GET, {}, 10000},
      {"IRC_Set_Test_Mic", [](C& c, bool y) { c.IRC_Set_Test_Mic(1, y); }, 1, 0x1D, OP_SET, {1}, 10000, true},
      {"IRC_Sel_Test_Module", [](C& c, bool y) { c.IRC_Sel_Test_Module(2, y); }, 1, 0x1E, OP_SET, {2}, 10000, true},
      // Scenes.
      {"SaveScene", [](C& c, bool) { c.SaveScene(3, 0); }, 2, 0x08, OP_SET, {3, 0}, 10000},
      {"ReadScene", [](C& c, bool) { c.ReadScene(4, 255); }, 2, 0x09, OP_SET, {4, 255}, 10000},
      {"DeleteScene", [](C& c, bool) { c.DeleteScene(7); }, 2, 0x0A, OP_SET, {7}, 10000},
      {"SetSceneName", [](C& c, bool) { c.SetSceneName(4, kName16, 16); }, 2, 0x0B, OP_SET, scene_name, 10000},
      {"Get_Scene_Name", [](C& c, bool) { c.Get_Scene_Name(10); }, 2, 0x0B, OP_GET, {10}, 10000},
      {"SetSceneProfile", [](C& c, bool) {
         // Lives just for this call, which is enough because the command is sent before
         // SetSceneProfile returns. The payload holds the two-byte offset, high byte first, then
         // the count 3, then the data.
         const std::uint8_t d[3] = {9, 8, 7};
         c.SetSceneProfile(1, 0x0102, d, 3);
       }, 2, 0x0C, OP_SET, {1, 0x01, 0x02, 3, 9, 8, 7}, 10000},
      {"GetSceneProfile", [](C& c, bool) { c.GetSceneProfile(2, 0x0120, 32); }, 2, 0x0C, OP_GET, {2, 0x01, 0x20, 0x20},
       10000},
      {"GetSceneState", [](C& c, bool) { c.GetSceneState(1); }, 2, 0x0D, OP_GET, {1}, 10000},
      {"GetCurrentScene", [](C& c, bool) { c.GetCurrentScene(); }, 2, 0x0E, OP_GET, {}, 10000},
      // System.
      {"Hand_Connect", [](C& c, bool) { c.Hand_Connect(); }, 3, 0x08, OP_SET, {}, 10000},
      {"Get_Flash_Version", [](C& c, bool) { c.Get_Flash_Version(); }, 3, 0x0B, OP_GET, {}, 500},
      {"Get_Bootloader_Version", [](C& c, bool) { c.Get_Bootloader_Version(); }, 3, 0x0C, OP_GET, {}, 500},
      {"SetPWD", [](C& c, bool) { c.SetPWD("1234", 4); }, 3, 0x0D, OP_SET, {4, '1', '2', '3', '4'}, 10000},
      {"Get_PWD", [](C& c, bool) { c.Get_PWD(); }, 3, 0x0D, OP_GET, {}, 10000},
      {"PC_Connect", [](C& c, bool) { c.PC_Connect(1); }, 3, 0x1F, OP_SET, {1}, kNoRead},
      {"MCU_Factory_Default", [](C& c, bool) { c.MCU_Factory_Default(); }, 3, 0x90, OP_SET, {}, 30000},
      {"Set_Power_Off_Time", [](C& c, bool y) { c.Set_Power_Off_Time(5000, y); }, 3, 0x91, OP_SET, {0x13, 0x88}, 10000,
       true},
      {"Get_Delay_Power_Off_Time", [](C& c, bool) { c.Get_Delay_Power_Off_Time(); }, 3, 0x91, OP_GET, {}, 500},
      // Karaoke.
      {"KTV_Mic_Vol_Ctrl", [](C& c, bool y) { c.KTV_Mic_Vol_Ctrl(20, y); }, 7, 0x01, OP_SET, {20}, 10000, true},
      {"KTV_Music_Vol_Ctrl", [](C& c, bool y) { c.KTV_Music_Vol_Ctrl(30, y); }, 7, 0x02, OP_SET, {30}, 10000, true},
      {"KTV_Howling_Ctrl", [](C& c, bool y) { c.KTV_Howling_Ctrl(1, y); }, 7, 0x03, OP_SET, {1}, 10000, true},
      {"KTV_Echo_Level_Ctrl", [](C& c, bool y) { c.KTV_Echo_Level_Ctrl(9, y); }, 7, 0x04, OP_SET, {9}, 10000, true},
      {"KTV_Echo_Delay_Ctrl", [](C& c, bool y) { c.KTV_Echo_Delay_Ctrl(300, y); }, 7, 0x05, OP_SET, {0x01, 0x2C},
       10000, true},
      {"KTV_Reverb_Level_Ctrl", [](C& c, bool y) { c.KTV_Reverb_Level_Ctrl(4, y); }, 7, 0x06, OP_SET, {4}, 10000,
       true},
      {"KTV_Reverb_Time_Ctrl", [](C& c, bool y) { c.KTV_Reverb_Time_Ctrl(5, y); }, 7, 0x07, OP_SET, {5}, 10000, true},
      {"KTV_Voice_Changer_Ctrl", [](C& c, bool y) { c.KTV_Voice_Changer_Ctrl(2, y); }, 7, 0x08, OP_SET, {2}, 10000,
       true},
      {"KTV_Bass_Gain_Ctrl", [](C& c, bool y) { c.KTV_Bass_Gain_Ctrl(-3, y); }, 7, 0x09, OP_SET, {0xFD}, 10000, true},
      {"KTV_Treble_Gain_Ctrl", [](C& c, bool y) { c.KTV_Treble_Gain_Ctrl(6, y); }, 7, 0x0A, OP_SET, {6}, 10000, true},
      {"Get_KTV_Mic_Vol", [](C& c, bool) { c.Get_KTV_Mic_Vol(); }, 7, 0x01, OP_GET, {}, 10000},
      {"Get_KTV_Music_Vol", [](C& c, bool) { c.Get_KTV_Music_Vol(); }, 7, 0x02, OP_GET, {}, 10000},
      {"Get_KTV_Howling", [](C& c, bool) { c.Get_KTV_Howling(); }, 7, 0x03, OP_GET, {}, 10000},
      {"Get_KTV_Echo_Level", [](C& c, bool) { c.Get_KTV_Echo_Level(); }, 7, 0x04, OP_GET, {}, 10000},
      {"Get_KTV_Echo_Delay", [](C& c, bool) { c.Get_KTV_Echo_Delay(); }, 7, 0x05, OP_GET, {}, 10000},
      {"Get_KTV_Reverb_Level", [](C& c, bool) { c.Get_KTV_Reverb_Level(); }, 7, 0x06, OP_GET, {}, 10000},
      {"Get_KTV_Reverb_Time", [](C& c, bool) { c.Get_KTV_Reverb_Time(); }, 7, 0x07, OP_GET, {}, 10000},
      {"Get_KTV_Voice_Changer", [](C& c, bool) { c.Get_KTV_Voice_Changer(); }, 7, 0x08, OP_GET, {}, 10000},
      {"Get_KTV_Bass_Gain", [](C& c, bool) { c.Get_KTV_Bass_Gain(); }, 7, 0x09, OP_GET, {}, 10000},
      {"Get_KTV_Treble_Gain", [](C& c, bool) { c.Get_KTV_Treble_Gain(); }, 7, 0x0A, OP_GET, {}, 10000},
  };
}

class BuilderTest : public devtest::ChannelTest {};

// Waits until `n` events arrived (the worker sends within milliseconds).
std::vector<hidstub::Event> WaitForEvents(size_t n, std::source_location where = std::source_location::current()) {
  std::vector<hidstub::Event> got;
  testsupport::SleepUntil(
      [&] {
        auto more = hidstub::TakeEvents();
        got.insert(got.end(), more.begin(), more.end());
        return got.size() >= n;
      },
      "the worker's events", where);
  return got;
}

TEST_F(BuilderTest, EveryBuilderSendsItsExactReportAndReadsAsItsCommandSays) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    // One channel serves all the rows, so the device words are set again for each. Otherwise a
    // 12-input row would leave its wide masks to the rows after it.
    channel_->SetDeviceInfo(19, 6, c.inputs, c.trimHundredths);
    // With sync set the request runs on this thread and its read is over when the call returns, so
    // the events can be taken without waiting.
    c.call(*channel_, true);
    // Nothing answers: each read waits its request's whole limit, in slices.
    const auto reqs = devtest::Requests(hidstub::TakeEvents());
    // Stops the test here if the count is wrong, since the checks below index reqs[0]. The trace
    // gives the name of the row.
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].write, hidstub::Report(c.mcmd, c.sub, c.op, c.payload));
    // A slice that the machine kept longer than asked counts the time it took, so the
    // limits asked for add up to the request's limit or a little less.
    if (c.timeout == kNoRead) {
      EXPECT_EQ(reqs[0].readMs, 0);
    } else {
      EXPECT_LE(reqs[0].readMs, c.timeout);
      // The lower bound tells the limits apart. The accepted ranges are 251 to 500, 5001 to 10000
      // and 15001 to 30000, so a command that used another command's limit fails.
      EXPECT_GT(reqs[0].readMs, c.timeout / 2);
    }
  }
}

TEST_F(BuilderTest, QueueableBuildersQueueTheSameReportForTheWorker) {
  // Gives each request a reply, so the worker's read ends at once instead of lasting for the whole
  // limit.
  devtest::EchoResponder();
  // Must come before the calls, because a queueable command issued while the queue is disabled is
  // dropped.
  channel_->EnableCmdQueue();
  for (const auto& c : Cases()) {
    if (!c.queueable) continue;
    SCOPED_TRACE(c.name);
    channel_->SetDeviceInfo(19, 6, c.inputs, c.trimHundredths);
    // Here sync is false, so the call just queues the command and the events have to be waited
    // for.
    c.call(*channel_, false);
    // The worker's poll for pending input, its write and the read its reply ends.
    const auto reqs = devtest::Requests(WaitForEvents(3));
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0].write, hidstub::Report(c.mcmd, c.sub, c.op, c.payload));
    EXPECT_EQ(reqs[0].reads, 1);
    // A positive result means that the first read brought bytes, so the worker read the reply and
    // did not run into a timeout.
    EXPECT_GT(reqs[0].firstResult, 0);
  }
}

TEST_F(BuilderTest, QueueableBuildersSendNothingWhileTheQueueIsDisabled) {
  // Payloads are freed on this path; the sanitizer build checks that nothing leaks.
  for (const auto& c : Cases()) {
    // The other rows ignore the flag and would send at once, which would spoil the check for a
    // single request below.
    if (!c.queueable) continue;
    SCOPED_TRACE(c.name);
    c.call(*channel_, false);
  }
  // Enabled only after the dropped calls. Had one of them been kept, the worker could now send it,
  // and the marker would not be the sole request.
  channel_->EnableCmdQueue();
  channel_->Get_Source();  // a marker request sent at once
  const auto reqs = devtest::Requests(hidstub::TakeEvents());
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].write, hidstub::Report(1, 0x01, OP_GET, {}));
}

TEST_F(BuilderTest, ReportsCarryTheFixedChecksums) {
  // The temporary vector lives until the end of the full expression, which covers the whole
  // synchronous send.
  channel_->Trim_Ctrl(0, 0, 2, 2, std::vector<float>{12.0f}, true);
  channel_->Hand_Connect();
  channel_->IRC_Get();
  auto writes = hidstub::TakeWrites();
  ASSERT_EQ(writes.size(), 3u);
  // The length byte 0x08 counts the command, subcommand and op bytes plus five payload bytes. The
  // checksum brings the sum from the length byte onwards to zero modulo 256:
  // 08+01+08+BB+00+00+02+02+0C is 0xDC, and 0x100 - 0xDC is 0x24.
  Bytes trim = {0x00, 0xAA, 0x55, 0x08, 0x01, 0x08, 0xBB, 0x00, 0x00, 0x02, 0x02, 0x0C, 0x24};
  // A written report is one leading zero byte plus 64 bytes, padded with zeros after the checksum.
  trim.resize(65, 0);
  Bytes hand = {0x00, 0xAA, 0x55, 0x03, 0x03, 0x08, 0xBB, 0x37};
  hand.resize(65, 0);
  // A get carries 0x66 where a set carries 0xBB. Here 03+01+13+66 is 0x7D, which gives the
  // checksum 0x83.
  Bytes irc = {0x00, 0xAA, 0x55, 0x03, 0x01, 0x13, 0x66, 0x83};
  irc.resize(65, 0);
  EXPECT_EQ(writes[0], trim);
  EXPECT_EQ(writes[1], hand);
  EXPECT_EQ(writes[2], irc);
}

TEST_F(BuilderTest, RangesBeyondTheirPayloadBuffersAreRefused) {
  // The sources have 64 entries each, more than the ranges below ask for, so those calls are
  // refused for the size of their payload. The mask call is the exception, as its span is cut
  // short.
  const std::vector<std::uint8_t> bytes(64, 1);
  const std::vector<float> floats(64, 1.0f);
  const std::vector<std::int32_t> ints(64, 1);
  const std::vector<std::int8_t> trims(64, 1);
  channel_->Mute_Ch_Ctrl(0, 0, 0, 36, bytes, true);          // 41 bytes > 40
  // Four range bytes and three per channel make 4 + 13 * 3 = 43. Twelve channels make exactly 40
  // and are sent below.
  channel_->Delay_Ctrl(0, 0, 0, 12, floats, true);           // 13 channels
  channel_->CH_Link_Ctrl(0, 1, 19, bytes, true);             // 19 pairs
  channel_->PEQ_Reset_Ctrl(0, 0, 8, bytes, true);            // 11 bytes > 10
  // Five leading bytes and six per band: 9 bands make 59, while the 8 bands sent below make 53.
  channel_->Input_EQ_Ctrl(0, 0, 0, 0, 8, ints, floats, floats, true);  // 9 bands: 59 bytes
  // Outputs 0 to 5 need six masks and the span has three. The payload itself would be small, so
  // this checks the length of the source.
  channel_->Mix_Ch_Ctrl(0, 0, 0, 5, std::span(ints.data(), 3), true);  // fewer masks than outputs
  channel_->SetSceneName(1, bytes.data(), 29);
  channel_->SetPWD("0123456789012345678901234567890", 30);
  // Four leading bytes and 54 of data make 58. With 53 the frame is 2 + 1 + 3 + 57 + 1 = 64 bytes,
  // which fills the report exactly.
  channel_->SetSceneProfile(1, 0, bytes.data(), 54);
  // Events include reads as well as writes, so a refused call must not touch the device at all.
  EXPECT_TRUE(hidstub::TakeEvents().empty());

  // The largest ranges that fit are sent.
  channel_->Mute_Ch_Ctrl(0, 0, 0, 35, bytes, true);
  channel_->Delay_Ctrl(0, 0, 0, 11, floats, true);
  channel_->Input_EQ_Ctrl(0, 0, 0, 0, 7, ints, floats, floats, true);
  channel_->SetSceneProfile(1, 0, bytes.data(), 53);
  auto writes = hidstub::TakeWrites();
  ASSERT_EQ(writes.size(), 4u);
  // Index 3 is the frame's length byte, after the leading zero and 0xAA, 0x55. It counts the
  // payload plus the command, subcommand and op bytes.
  EXPECT_EQ(writes[0][3], 40 + 3);
  EXPECT_EQ(writes[1][3], 40 + 3);
  EXPECT_EQ(writes[2][3], 53 + 3);
  EXPECT_EQ(writes[3][3], 57 + 3);
}

TEST_F(BuilderTest, BuildersWriteTheirLogLines) {
  // Has to exist before the first builder runs, and Finish() must come before the checks, which
  // search the captured text.
  devtest::LogCapture log;
  channel_->Filter_Ctrl(0, 0, 1, 2, 80, 2, 1, true);
  channel_->Delay_Ctrl(0, 0, 0, 1, std::vector<float>{2.5f, 0.125f}, true);
  channel_->PEQ_Reset_Ctrl(0, 0, 2, std::vector<std::uint8_t>{4, 5}, true);
  channel_->IRC_Ctrl(1, 0x3F, 2, true);
  channel_->PC_Connect(1);
  channel_->CH_Type_Ctrl(2, 0, 4, 5, std::vector<std::uint8_t>{22, 23}, true);
  channel_->Mute_Input_Ch_Ctrl(1, 3, 0, 0, std::vector<std::uint8_t>{1}, true);
  const std::string text = log.Finish();
  // The searches are for exact text, spacing and line ends included. This line lists slope and
  // type after the frequency, although the report carries the type first.
  EXPECT_NE(text.find("Filter_Ctrl scene@(0), source(0), ch(1), iFilter(2), freq(80), slope(2), type(1)\n"),
            std::string::npos);
  // The worker's start-up line may fall between the two.
  EXPECT_NE(text.find("Delay_Ctrl: scene(0), channel(0), delay(2.500)\n"), std::string::npos);
  EXPECT_NE(text.find("Delay_Ctrl: scene(0), channel(1), delay(0.125)\n"), std::string::npos);
  EXPECT_NE(text.find("PEQ_Reset_Ctrl: scene(0), ch_count(2), ch(4), ch(5), \n"), std::string::npos);
  EXPECT_NE(text.find("IRC_Ctrl: on(1), ircch=0x3f, irc_eqmode = 2, syncMode(1)\n"), std::string::npos);
  EXPECT_NE(text.find("PC_Connect = 1\n"), std::string::npos);
  EXPECT_NE(text.find("CH_Type_Ctrl scene(2), source(0), ch_x(4), ch_y(5)\n"), std::string::npos);
  EXPECT_NE(text.find("CH_Type_Ctrl channel(4) -> t_ch_type(0x16)\n"), std::string::npos);
  EXPECT_NE(text.find("CH_Type_Ctrl channel(5) -> t_ch_type(0x17)\n"), std::string::npos);
  EXPECT_NE(text.find("Mute_Input_Ch_Ctrl: scene(1),source (3), channel(0), mute(1)\n"), std::string::npos);
  // The raw dump of the same Filter_Ctrl call: length 0x0b is 8 payload bytes plus 3, and the
  // frequency 80 appears as 00 50. The search stops before the checksum.
  EXPECT_NE(text.find("begain to write data to devices:\n00 aa 55 0b 01 05 bb 00 00 01 02 01 00 50 02 "),
            std::string::npos);
}

TEST_F(BuilderTest, PasswordCharactersNeverReachTheLog) {
  devtest::LogCapture log;
  channel_->SetPWD("9876", 4);
  // The device echoes the password in its reply.
  hidstub::Bytes reply = hidstub::Frame(3, {0x0D, 0xDD, 4, '9', '8', '7', '6', 2, 'o', 'k'});
  // Incoming reports have 64 bytes, without the leading zero byte of a written one.
  reply.resize(64, 0);
  Feed(reply);
  const std::string text = log.Finish();
  // The password could show up in two forms: as hex in the raw dumps, checked here, and as text in
  // the decoded line, checked next.
  EXPECT_EQ(text.find("39 38 37 36"), std::string::npos);
  EXPECT_EQ(text.find("9876"), std::string::npos);
  // The checksums are masked too: they would give away the sum of the characters.
  EXPECT_NE(text.find("00 aa 55 08 03 0d bb 04 ** ** ** ** ** 00 "), std::string::npos);
  EXPECT_NE(text.find("read data: aa 55 0b 03 0d dd 04 ** ** ** ** 02 6f 6b ** "), std::string::npos);
  EXPECT_NE(text.find("password->len(4),  pwd-->> \npassword->remark_len(2),  -->> ok\n"), std::string::npos);
  // The decoded reply arrives as a message that points to a record. No one else receives it in
  // this test, so the record is freed here.
  std::vector<winmsg::RecordedMessage> msgs = dispatcher_.Take();
  devtest::FreeRecords(msgs);
}

TEST_F(BuilderTest, TheChecksumOfTheLongestPasswordReplyIsMaskedToo) {
  // N = 61: the checksum is the 65th frame byte and opens the second report.
  Bytes data = {0x0D, 0xDD, 12};
  for (int i = 0; i < 12; ++i) data.push_back(static_cast<std::uint8_t>('a' + i));
  // The remark length: 3 + 12 + 1 bytes are in place so far, and 44 more fill `data` to 60. The
  // command byte makes N = 61, and 2 + 1 + 61 + 1 = 65.
  data.push_back(44);
  data.resize(60, 'r');
  const Bytes frame = hidstub::Frame(3, data);
  ASSERT_EQ(frame.size(), 65u);
  // This report starts with the checksum and has no frame header, so its log line can be masked
  // right only if the state from the first report is kept.
  Bytes second = {frame.back()};
  second.resize(64, 0);
  devtest::LogCapture log;
  Feed(Bytes(frame.begin(), frame.begin() + 64));
  Feed(second);
  const std::string text = log.Finish();
  char clear[8];
  // Joined to "read data: " below, this matches the checksum just at the start of a dumped report,
  // so the same byte value elsewhere does not fail the test.
  std::snprintf(clear, sizeof clear, "%02x 00", frame.back());
  EXPECT_EQ(text.find(std::string("read data: ") + clear), std::string::npos);
  EXPECT_NE(text.find("read data: ** 00 00"), std::string::npos);
  // Shows that the frame was put together from both reports and accepted, so the masking was
  // tested on a real password reply.
  EXPECT_NE(text.find("password->len(12)"), std::string::npos);
  std::vector<winmsg::RecordedMessage> msgs = dispatcher_.Take();
  devtest::FreeRecords(msgs);
}

TEST_F(BuilderTest, APasswordReplyBehindACutReportIsMaskedToo) {
  // The first report ends inside a frame, so the password reply after it is first taken as
  // that frame's bytes; it is found again once that frame fails its checksum.
  const Bytes cut = {0xAA, 0x55, 0x0A, 0x01, 0x02};
  Bytes reply = hidstub::Frame(3, {0x0D, 0xDD, 4, 'q', 'w', 'e', 'r', 0});
  reply.resize(64, 0);
  devtest::LogCapture log;
  Feed(cut);
  Feed(reply);
  const std::string text = log.Finish();
  EXPECT_NE(text.find("password->len(4)"), std::string::npos);  // it was decoded
  EXPECT_EQ(text.find("71 77 65 72"), std::string::npos);
  // Even 'q' alone must not show, since it was first taken as a byte of the false frame.
  EXPECT_EQ(text.find("71 "), std::string::npos);
  EXPECT_EQ(text.find("qwer"), std::string::npos);
  std::vector<winmsg::RecordedMessage> msgs = dispatcher_.Take();
  // One message: the false frame produced none, and the reply was decoded once although its bytes
  // were scanned twice.
  ASSERT_EQ(msgs.size(), 1u);
  const auto* pwd = reinterpret_cast<const PasswordInfo*>(msgs[0].lp);
  // The masking is for the log alone; the record still carries the real characters. They must be
  // read before FreeRecords releases it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pwd->pwd), 4), "qwer");
  devtest::FreeRecords(msgs);
}

}  // namespace
