// Every set is stored and acknowledged, every get reads back what the set stored, in the
// layout the program decodes; ten scenes with names.
#include <gtest/gtest.h>

#include "tests/sim/sim_host.h"

namespace {

using simtest::Bytes;
using simtest::Host;

// Sends raw set and get requests to the simulated processor through Host and compares the answers
// byte for byte, reading sim::LiveSettings or sim::SceneSettings where the stored state itself is
// the point. The fixture resets the simulator before each test, so a test starts from factory
// values and depends on no other test. A stored set is answered by its sub-command, 0xEE and a
// status byte, a get by its sub-command, 0xDD and the data. Where a request names a scene first, 0
// addresses the live settings and 1 to 10 a stored scene.
class SimSettings : public ::testing::Test {
 protected:
  // Runs before the test body builds its Host, so the handle is opened on a simulator that is
  // already reset and answers without a frame wait.
  void SetUp() override { sim::Reset(simtest::FastOptions()); }
};

// Takes the first list by value, so it can be grown and returned without touching the caller's
// bytes.
Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Set and reply are kept apart because the two layouts often differ: main volume is set as 0x0B
// (11) and read back as 0xFB, which is 6 - 11 = -5 as a signed byte. The get field holds the
// request's data, usually the scene and the range to read.
struct RoundTrip {
  const char* what;
  std::uint8_t mcmd, sub;
  Bytes set;
  Bytes get;
  Bytes reply;  // data after sub-command and operation
};

// Five letters padded with zeros to the 16 bytes of a name. It must stay above kRoundTrips, whose
// initialiser copies it while the file's globals are being built in order.
const Bytes kName = {'D', 'r', 'i', 'v', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Rows run in this order against one simulator with no reset between them, so a row may rely on
// what earlier rows left. Some replies also show untouched neighbours: the phase row sets channels
// 1 and 2 but reads 0 to 2, and channel 0 answers with its factory 0. Re-encoded values to know: a
// band's Q tenths digit 8 returns as 80 hundredths, a trim of 12 returns as 0xF4 (-12), remap
// inputs 0 and 3 return as bit mask 0x09, and link pairs 0-1 and 2-3 return as 0x01 and 0x23.
const RoundTrip kRoundTrips[] = {
    {"source by its device code", 1, 0x01, {0x55}, {}, {0x55}},
    {"main volume in dB from 6 - dB", 1, 0x02, {0x0B}, {}, {0xFB}},
    {"main volume 0 dB", 1, 0x02, {0x06}, {}, {0x00}},
    {"subwoofer volume", 1, 0x03, {0xFA}, {}, {0xFA}},
    {"main mute", 1, 0x04, {0x01}, {}, {0x01}},
    {"input threshold", 1, 0x26, {0xD8}, {0, 0}, {0xD8}},
    {"high-pass filter", 1, 0x05, {0, 0, 1, 2, 1, 0x00, 0x50, 2}, {0, 0, 1, 1},
     {0, 0, 1, 1, 1, 0x00, 0x50, 2, 3, 0x4E, 0x20, 0}},
    {"low-pass filter", 1, 0x05, {0, 0, 5, 1, 2, 0x1F, 0x40, 4}, {0, 0, 5, 5},
     {0, 0, 5, 5, 1, 0x00, 0x1E, 4, 2, 0x1F, 0x40, 4}},
    {"band with Q in hundredths", 1, 0x06, {0, 0, 2, 5, 0x03, 0xE8, 5, 8, 0x0E, 5}, {0, 0, 2, 5, 5},
     {0, 0, 2, 5, 5, 0x03, 0xE8, 5, 80, 0x0E, 5}},
    {"band at -18 dB", 1, 0x06, {0, 0, 0, 30, 0x4E, 0x20, 0, 5, 0, 0}, {0, 0, 0, 30, 30},
     {0, 0, 0, 30, 30, 0x4E, 0x20, 0, 50, 0, 0}},
    {"delay", 1, 0x07, {0, 0, 0, 1, 2, 0x01, 0xF4, 0, 0, 0x7D}, {0, 0, 0, 1},
     {0, 0, 0, 1, 2, 0x01, 0xF4, 0, 0, 0x7D}},
    {"trim as the signed level", 1, 0x08, {0, 0, 3, 3, 0x0C}, {0, 0, 3, 3}, {0, 0, 3, 3, 0xF4}},
    {"channel mute", 1, 0x09, {0, 0, 0, 5, 1, 0, 1, 0, 1, 0}, {0, 0, 0, 5}, {0, 0, 0, 5, 1, 0, 1, 0, 1, 0}},
    {"phase", 1, 0x0A, {0, 0, 1, 2, 1, 1}, {0, 0, 0, 2}, {0, 0, 0, 2, 0, 1, 1}},
    {"mix masks", 1, 0x0B, {0, 2, 0, 1, 0x05, 0x03}, {0, 2, 0, 1}, {0, 2, 0, 1, 0x05, 0x03}},
    {"remap", 1, 0x0C, {0, 0, 2, 0, 3}, {0, 0, 2, 2}, {0, 0, 2, 2, 0x09}},
    {"speaker codes", 1, 0x0D, {0, 0, 0, 1, 1, 2}, {0, 0, 0, 1}, {0, 0, 0, 1, 1, 2}},
    {"link pairs packed by nibbles", 1, 0x0E, {0, 1, 2, 0, 1, 2, 3}, {0}, {0, 1, 0x01, 0x23, 0x00}},
    {"unlink", 1, 0x0E, {0, 0, 0}, {0}, {0, 0, 0, 0, 0}},
    {"lock", 1, 0x0F, {0, 1}, {0}, {0, 1}},
    {"all bypass", 1, 0x10, {0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1, 1, 1}},
    {"equaliser bypass", 1, 0x12, {0, 0, 2, 3, 0, 0}, {0, 0, 2, 3}, {0, 0, 2, 3, 0, 0}},
    {"input trim", 1, 0x20, {0, 0, 0, 3, 0xFE, 0, 1, 2}, {0, 0, 0, 3}, {0, 0, 0, 3, 0xFE, 0, 1, 2}},
    {"input mute", 1, 0x21, {0, 0, 1, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1, 1}},
    {"input phase", 1, 0x22, {0, 0, 3, 3, 1}, {0, 0, 3, 3}, {0, 0, 3, 3, 1}},
    {"input bands", 1, 0x23, {0, 0, 1, 2, 3, 0x00, 0x64, 1, 5, 0x12, 0, 0x01, 0xF4, 2, 0, 0x0C, 5},
     {0, 0, 1, 2, 3}, {0, 0, 1, 2, 3, 0x00, 0x64, 1, 50, 0x12, 0, 0x01, 0xF4, 2, 0, 0x0C, 5}},
    {"input mix trims", 1, 0x24, {0, 5, 1, 0, 5, 0xFD, 0, 2, 0, 0, 0x9C}, {0, 5, 1, 0, 5},
     {0, 5, 1, 0, 5, 0xFD, 0, 2, 0, 0, 0x9C}},
    {"trim link", 1, 0x30, {0, 1, 1, 4, 5}, {0}, {0, 1, 0x45, 0, 0}},
    {"delay link", 1, 0x31, {0, 1, 1, 2, 3}, {0}, {0, 1, 0x23, 0, 0}},
    {"scene name", 2, 0x0B, Cat({4, 16}, kName), {4}, Cat({4}, kName)},
    {"password", 3, 0x0D, {4, 'a', 'b', 'c', 'd'}, {}, {4, 'a', 'b', 'c', 'd', 0}},
    {"power-off delay", 3, 0x91, {0x13, 0x88}, {}, {0x13, 0x88}},
    {"microphone volume", 7, 0x01, {0x20}, {}, {0x20}},
    {"echo delay", 7, 0x05, {0x01, 0x2C}, {}, {0x01, 0x2C}},
    {"bass gain", 7, 0x09, {0xFD}, {}, {0xFD}},
    {"treble gain", 7, 0x0A, {0x03}, {}, {0x03}},
};

TEST_F(SimSettings, GetsReadBackWhatSetsStored) {
  Host host;
  for (const RoundTrip& t : kRoundTrips) {
    const Bytes ack = host.Set(t.mcmd, t.sub, t.set);
    // The length check must stop the test on failure, because the next line forms a range over the
    // first three bytes.
    ASSERT_GE(ack.size(), 3u) << t.what;
    // Compares just the first three bytes, since the acknowledgement of a scene command can carry
    // the scene number behind them.
    EXPECT_EQ(Bytes(ack.begin(), ack.begin() + 3), (Bytes{t.sub, sim::kOpAck, sim::kAckReady})) << t.what;
    EXPECT_EQ(host.Get(t.mcmd, t.sub, t.get), Cat({t.sub, sim::kOpReply}, t.reply)) << t.what;
  }
}

TEST_F(SimSettings, TrimWithHundredthsAndWideMasks) {
  Host host;
  // Each switch widens a layout: hundredths add a second byte to every trim, and twelve inputs
  // need two bytes per mix mask.
  sim::SetTrimHundredths(true);
  sim::SetInputCount(12);
  host.Set(1, 0x08, {0, 0, 3, 3, 0x03, 0x19});
  // 0x03 0x19 is 3 and 25 hundredths. In this layout the attenuation comes back as it was sent,
  // not negated as in the one-byte layout.
  EXPECT_EQ(host.Get(1, 0x08, {0, 0, 3, 3}), (Bytes{0x08, 0xDD, 0, 0, 3, 3, 0x03, 0x19}));
  host.Set(1, 0x0B, {0, 2, 0, 1, 0x00, 0x05, 0x08, 0x03});
  // Masks travel high byte first: 0x0005 for output 0 and 0x0803 for output 1.
  EXPECT_EQ(host.Get(1, 0x0B, {0, 2, 0, 1}), (Bytes{0x0B, 0xDD, 0, 2, 0, 1, 0x00, 0x05, 0x08, 0x03}));
  // A one-byte trim no longer fits the layout.
  EXPECT_EQ(host.Set(1, 0x08, {0, 0, 3, 3, 0x03}), (Bytes{0x08, 0xEE, 0x60}));
}

TEST_F(SimSettings, InputNoiseAsDbPlusHundredAndTenths) {
  Host host;
  sim::SetInputNoise(0, -9.5f);
  sim::SetInputNoise(1, 0.0f);
  // Each input takes two bytes, dB plus 100 and then tenths: -9.5 becomes 90.5, sent as 0x5A 0x05,
  // and 0 becomes 100, sent as 0x64 0x00.
  EXPECT_EQ(host.Get(1, 0x27, {0, 1}), (Bytes{0x27, 0xDD, 0, 1, 0x5A, 0x05, 0x64, 0x00}));
}

TEST_F(SimSettings, FactoryValuesAreThoseOfAFreshRecord) {
  Host host;
  EXPECT_EQ(host.Get(1, 0x0D, {0, 0, 0, 5}), (Bytes{0x0D, 0xDD, 0, 0, 0, 5, 6, 12, 15, 18, 22, 23}));
  EXPECT_EQ(host.Get(1, 0x01), (Bytes{0x01, 0xDD, 0x51}));
  EXPECT_EQ(host.Get(1, 0x02), (Bytes{0x02, 0xDD, 0xFB}));
  EXPECT_EQ(host.Get(1, 0x26, {0, 0}), (Bytes{0x26, 0xDD, 0xD8}));
  EXPECT_EQ(host.Get(1, 0x12, {0, 0, 0, 5}), (Bytes{0x12, 0xDD, 0, 0, 0, 5, 1, 1, 1, 1, 1, 1}));
  // One mask per output: the first four outputs take one input each (1, 2, 4, 8), the last two
  // take inputs 0 and 1 together (3).
  EXPECT_EQ(host.Get(1, 0x0B, {0, 4, 0, 5}), (Bytes{0x0B, 0xDD, 0, 4, 0, 5, 1, 2, 4, 8, 3, 3}));
  // 1000 Hz, Q 5.80 and gain byte 18. Gain is stored as dB plus 18, so 18 with tenths 0 is a flat
  // band.
  EXPECT_EQ(host.Get(1, 0x06, {0, 0, 0, 17, 17}), (Bytes{0x06, 0xDD, 0, 0, 0, 17, 17, 0x03, 0xE8, 5, 80, 18, 0}));
  // Each filter is type, frequency in two bytes, slope, with the high-pass first: 30 Hz, then a
  // low-pass at 50 Hz.
  EXPECT_EQ(host.Get(1, 0x05, {0, 0, 4, 4}), (Bytes{0x05, 0xDD, 0, 0, 4, 4, 1, 0, 30, 4, 1, 0, 50, 2}));
  // Every input at full level in every output, karaoke microphone and music at 60.
  EXPECT_EQ(host.Get(1, 0x24, {0, 5, 3, 0, 5}), (Bytes{0x24, 0xDD, 0, 5, 3, 0, 5, 100, 100, 100, 100, 100, 100}));
  EXPECT_EQ(host.Get(1, 0x24, {0, 2, 0, 0, 5}), (Bytes{0x24, 0xDD, 0, 2, 0, 0, 5, 100, 100, 100, 100, 100, 100}));
  EXPECT_EQ(host.Get(7, 0x01), (Bytes{0x01, 0xDD, 60}));
  EXPECT_EQ(host.Get(7, 0x02), (Bytes{0x02, 0xDD, 60}));
  EXPECT_EQ(host.Get(7, 0x04), (Bytes{0x04, 0xDD, 0}));
}

// Linking copies the bands, both filters and the equaliser bypass of each pair's first
// output onto its second, in the scene the command names; level, delay, mute, phase and
// speaker stay the second output's own. Unlinking copies nothing.
TEST_F(SimSettings, LinkingCopiesEachPairsFirstOutputOntoItsSecond) {
  Host host;
  host.Set(1, 0x06, {0, 0, 0, 3, 0x03, 0xE8, 2, 5, 22, 5});  // output 0 band 3: +4.5 dB, Q 2.5
  host.Set(1, 0x05, {0, 0, 0, 2, 2, 0x00, 0xC8, 4});       // output 0 high-pass 200 Hz
  host.Set(1, 0x12, {0, 0, 0, 0, 0});                      // output 0 equaliser on
  host.Set(1, 0x06, {0, 0, 3, 9, 0x07, 0xD0, 5, 8, 15, 0});  // output 3 band 9: -3 dB
  host.Set(1, 0x08, {0, 0, 1, 1, 7});                      // output 1 trim
  // Taken after the sets above, so outputs 0 and 3 already differ from factory values and a copy
  // can be told from an untouched channel.
  const sim::Settings before = sim::LiveSettings();
  // Scene 0, link on, two pairs: 0 onto 1 and 3 onto 2. The second pair runs downwards to show
  // that the order inside the pair, not the channel number, decides which one is the source.
  EXPECT_EQ(host.Set(1, 0x0E, {0, 1, 2, 0, 1, 3, 2}), (Bytes{0x0E, sim::kOpAck, sim::kAckReady}));
  const sim::Settings after = sim::LiveSettings();
  EXPECT_EQ(after.ch[1].bands, before.ch[0].bands);
  EXPECT_EQ(after.ch[1].hp, before.ch[0].hp);
  EXPECT_EQ(after.ch[1].lp, before.ch[0].lp);
  EXPECT_EQ(after.ch[1].peq_bypass, 0);
  EXPECT_EQ(after.ch[1].trim_int, 7);
  EXPECT_EQ(after.ch[1].speaker, before.ch[1].speaker);
  EXPECT_EQ(after.ch[2].bands, before.ch[3].bands);
  // The sources 0 and 3 and the unlisted output 4 must come through unchanged.
  EXPECT_EQ(after.ch[0], before.ch[0]);
  EXPECT_EQ(after.ch[3], before.ch[3]);
  EXPECT_EQ(after.ch[4], before.ch[4]);

  // Unlinking leaves every output as it is.
  host.Set(1, 0x06, {0, 0, 0, 3, 0x03, 0xE8, 2, 5, 18, 0});
  // Band 3 of output 0 was set back to 0 dB just above. The snapshot therefore holds the state
  // right before the unlink, and the comparison covers every channel.
  const sim::Settings linked = sim::LiveSettings();
  host.Set(1, 0x0E, {0, 0, 0});
  EXPECT_EQ(sim::LiveSettings().ch, linked.ch);

  // A scene's link copies within that scene.
  host.Set(1, 0x06, {4, 0, 4, 0, 0x00, 0x32, 1, 0, 20, 0});
  // Scene 4, one pair, 4 onto 5; the band set just before gives output 4 of that scene something
  // to copy.
  host.Set(1, 0x0E, {4, 1, 1, 4, 5});
  EXPECT_EQ(sim::SceneSettings(4).ch[5].bands, sim::SceneSettings(4).ch[4].bands);
  EXPECT_EQ(sim::LiveSettings().ch, linked.ch);
}

// A reply names the items it carries: the device has six outputs and one report holds
// at most 57 data bytes (a 64-byte frame).
TEST_F(SimSettings, RangesAreClampedToTheDeviceAndOneReport) {
  Host host;
  const Bytes filters = host.Get(1, 0x05, {0, 0, 4, 7});
  // Channels 4 to 7 were asked for and 4 to 5 exist: two leading bytes, the four-byte range, then
  // two channels of eight bytes.
  ASSERT_EQ(filters.size(), 2u + 4 + 2 * 8);
  EXPECT_EQ(Bytes(filters.begin() + 2, filters.begin() + 6), (Bytes{0, 0, 4, 5}));
  // A first channel past the end is no error: the last one is still clamped to 5 and no data
  // follows.
  EXPECT_EQ(host.Get(1, 0x05, {0, 0, 6, 7}), (Bytes{0x05, 0xDD, 0, 0, 6, 5}));
  const Bytes bands = host.Get(1, 0x06, {0, 0, 1, 0, 30});
  // The range takes 5 bytes and a band 6, so eight bands make 53 data bytes and a ninth would make
  // 59, over the limit of 57.
  ASSERT_EQ(bands.size(), 2u + 5 + 8 * 6);
  EXPECT_EQ(bands[6], 7);
  // A range that runs backwards is echoed as sent, with no data.
  EXPECT_EQ(host.Get(1, 0x09, {0, 0, 4, 2}), (Bytes{0x09, 0xDD, 0, 0, 4, 2}));
  // Eleven spectrum points or 54 profile bytes would make a 65-byte frame.
  const Bytes points = host.Get(1, 0x1A, {0, 0, 120});
  ASSERT_EQ(points.size(), 2u + 3 + 10 * 5);
  EXPECT_EQ(points[4], 9);
  const Bytes profile = host.Get(2, 0x0C, {1, 0, 0, 53});
  EXPECT_EQ(profile.size(), 2u + 4 + 53);
  // Unlike the ranges above, a profile read that is too long is refused, not shortened: 4 + 53 is
  // exactly 57 bytes, 4 + 54 is one too many.
  EXPECT_EQ(host.Get(2, 0x0C, {1, 0, 0, 54}), (Bytes{0x0C, 0xEE, 0x60}));
}

TEST_F(SimSettings, SaveCopiesLiveIntoTheSceneAndReadSceneCopiesItBack) {
  Host host;
  host.Set(1, 0x08, {0, 0, 0, 0, 5});
  // The acknowledgement ends with the scene number. The next set moves the live trim from 5 to 9,
  // so scene and live can be told apart.
  EXPECT_EQ(host.Set(2, 0x08, {3, 0}), (Bytes{0x08, 0xEE, 0x0A, 3}));
  host.Set(1, 0x08, {0, 0, 0, 0, 9});
  // Trims read back negated: 0xFB is -5 from the scene, 0xF7 is -9 from live, and scene 4 was
  // never written and gives 0.
  EXPECT_EQ(host.Get(1, 0x08, {3, 0, 0, 0}), (Bytes{0x08, 0xDD, 3, 0, 0, 0, 0xFB}));
  EXPECT_EQ(host.Get(1, 0x08, {0, 0, 0, 0}), (Bytes{0x08, 0xDD, 0, 0, 0, 0, 0xF7}));
  EXPECT_EQ(host.Get(1, 0x08, {4, 0, 0, 0}), (Bytes{0x08, 0xDD, 4, 0, 0, 0, 0x00}));

  EXPECT_EQ(host.Set(2, 0x09, {3, 0}), (Bytes{0x09, 0xEE, 0x0A, 3}));
  EXPECT_EQ(host.Get(1, 0x08, {0, 0, 0, 0}), (Bytes{0x08, 0xDD, 0, 0, 0, 0, 0xFB}));
  EXPECT_EQ(sim::LiveSettings(), sim::SceneSettings(3));
  EXPECT_EQ(host.Get(2, 0x0E), (Bytes{0x0E, 0xDD, 3}));

  // Selecting a scene for reading and the closing (0, 0) change nothing.
  const sim::Settings live = sim::LiveSettings();
  host.Set(2, 0x09, {5, 255});
  host.Set(2, 0x09, {0, 0});
  EXPECT_EQ(sim::LiveSettings(), live);
}

TEST_F(SimSettings, SetsAddressedToASceneChangeOnlyThatScene) {
  Host host;
  host.Set(1, 0x06, {7, 0, 1, 4, 0x01, 0x2C, 2, 5, 20, 5});
  // 0x012C is 300 Hz, the Q of 2.5 is held as 2 and 50 hundredths, and 20 with tenths 5 is +2.5
  // dB.
  EXPECT_EQ(sim::SceneSettings(7).ch[1].bands[4], (sim::Band{300, 2, 50, 20, 5}));
  EXPECT_EQ(sim::LiveSettings(), sim::FactorySettings());
  EXPECT_EQ(sim::SceneSettings(6), sim::FactorySettings());
  // Saving with "immediately" keeps what was written to the scene.
  EXPECT_EQ(host.Set(2, 0x08, {7, 1}), (Bytes{0x08, 0xEE, 0x0A, 7}));
  // The 300 Hz band was written to scene 7 alone, so a save that copied the live settings would
  // have replaced it.
  EXPECT_EQ(sim::SceneSettings(7).ch[1].bands[4].freq, 300);
}

TEST_F(SimSettings, DeleteErasesTheSceneAndItsName) {
  Host host;
  host.Set(2, 0x0B, Cat({3, 16}, kName));
  // Turns one channel's phase on before saving, so the scene differs from factory settings and the
  // comparison at the end proves the delete.
  host.Set(1, 0x0A, {0, 0, 0, 0, 1});
  host.Set(2, 0x08, {3, 0});
  EXPECT_EQ(sim::SceneNameOf(3), (sim::SceneName{'D', 'r', 'i', 'v', 'e'}));
  EXPECT_EQ(host.Set(2, 0x0A, {3}), (Bytes{0x0A, 0xEE, 0x0A, 3}));
  // A deleted name reads as sixteen 0xFF bytes, the same as one never written, not as zeros.
  EXPECT_EQ(host.Get(2, 0x0B, {3}), Cat({0x0B, 0xDD, 3}, Bytes(16, 0xFF)));
  EXPECT_EQ(sim::SceneSettings(3), sim::FactorySettings());
}

TEST_F(SimSettings, SceneNumbersOutsideOneToTenAreRefused) {
  Host host;
  // Scene 0 means the live settings elsewhere, but a save or delete needs a real scene. Refused
  // scene sets still append the number; refused gets do not.
  EXPECT_EQ(host.Set(2, 0x08, {0, 0}), (Bytes{0x08, 0xEE, 0x60, 0}));
  EXPECT_EQ(host.Set(2, 0x08, {11, 0}), (Bytes{0x08, 0xEE, 0x60, 11}));
  EXPECT_EQ(host.Set(2, 0x0A, {11}), (Bytes{0x0A, 0xEE, 0x60, 11}));
  EXPECT_EQ(host.Get(2, 0x0B, {0}), (Bytes{0x0B, 0xEE, 0x60}));
  EXPECT_EQ(host.Get(1, 0x08, {11, 0, 0, 0}), (Bytes{0x08, 0xEE, 0x60}));
}

TEST_F(SimSettings, EveryNameIsUnwrittenAtFirst) {
  Host host;
  for (std::uint8_t s = 1; s <= 10; ++s) EXPECT_EQ(host.Get(2, 0x0B, {s}), Cat({0x0B, 0xDD, s}, Bytes(16, 0xFF)));
}

TEST_F(SimSettings, EqualiserResetFlattensTheListedChannels) {
  Host host;
  host.Set(1, 0x06, {0, 0, 1, 4, 0x01, 0x2C, 2, 5, 20, 5});
  host.Set(1, 0x06, {0, 0, 2, 4, 0x01, 0x2C, 2, 5, 20, 5});
  // The list is a count and then channels: one entry, channel 2. Channel 1 got the same band and
  // must keep it.
  EXPECT_EQ(host.Set(1, 0x11, {0, 0, 1, 2}), (Bytes{0x11, 0xEE, 0x0A}));
  EXPECT_EQ(sim::LiveSettings().ch[1].bands[4].freq, 300);
  EXPECT_EQ(sim::LiveSettings().ch[2].bands, sim::FactoryBands());
  EXPECT_EQ(host.Get(1, 0x11, {0, 0, 0, 5}), (Bytes{0x11, 0xDD, 0}));
}

TEST_F(SimSettings, SceneProfileBytes) {
  Host host;
  EXPECT_EQ(host.Set(2, 0x0C, {2, 0x01, 0x20, 3, 7, 8, 9}), (Bytes{0x0C, 0xEE, 0x0A, 2}));
  // Reads five bytes from 0x011F, one before the three written at 0x0120 and one after; both
  // neighbours are still 0xFF.
  EXPECT_EQ(host.Get(2, 0x0C, {2, 0x01, 0x1F, 5}), (Bytes{0x0C, 0xDD, 2, 0x01, 0x1F, 5, 0xFF, 7, 8, 9, 0xFF}));
  // Two bytes from 0x03FF would reach offset 0x0400, and the whole read is refused.
  EXPECT_EQ(host.Get(2, 0x0C, {2, 0x03, 0xFF, 2}), (Bytes{0x0C, 0xEE, 0x60}));
}

TEST_F(SimSettings, VersionsAndSourceList) {
  Host host;
  EXPECT_EQ(host.Get(3, 0x0B), (Bytes{0x0B, 0xDD, 0, 15, 1, 0}));
  EXPECT_EQ(host.Get(3, 0x0C), (Bytes{0x0C, 0xDD, 1}));
  // A count of 7, then the device codes of the sources. These codes, not the numbers 1 to 7, are
  // what the source command takes.
  EXPECT_EQ(host.Get(1, 0x00), (Bytes{0x00, 0xDD, 7, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57}));
}

}  // namespace
