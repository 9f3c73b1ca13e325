// DSP reply bytes against the messages, values and records they produce.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "device/protocol.h"
#include "device/reply_records.h"
#include "hid_standin.h"
#include "platform/appmsg.h"
#include "test_support.h"

using hidstub::Bytes;

namespace {

// Names a destination window symbolically. The table of cases is built apart from the fixture, so
// real handles are filled in later by SlotWindow.
enum Slot { kMain, kScene, kAutoCal, kNoise };

// One message that a reply must post. The order of these entries in a case is the order in which
// the messages must arrive.
struct Expect {
  Slot slot;
  UINT msg;
  // Normally the sub-command in decimal, so 0x26 gives 38. Room correction status (0x13) is
  // different: wp is the status code and lp depends on it. Status 5 carries the progress (0x2A
  // gives 42), status 7 the update index and status 11 the failure reason.
  WPARAM wp;
  std::function<void(LPARAM)> check;  // checks the value or the record
};

// One reply and everything it must cause. An empty expect list is a check in itself: the reply
// must be accepted without posting anything.
struct ReplyCase {
  const char* name;
  Bytes reply;  // sub-command, operation, data (main command 1)
  std::vector<Expect> expect;
  // Number of input channels told to the channel before decoding. It sets the width of a mix mask:
  // one byte for 4 inputs, two bytes for 12.
  int inputs = 4;
  // Selects the trim format. With 0 a trim is one signed byte, so 0xF4 is -12. With 1 it is two
  // bytes, whole and hundredths, and the result is negated, so 0x03 0x19 becomes -3.25.
  int trimHundredths = 0;
};

// Checker for messages whose lp is the value itself. Signed bytes must arrive sign-extended: 0xB5
// is 181 - 256 = -75.
std::function<void(LPARAM)> Value(LPARAM v) {
  return [v](LPARAM lp) { EXPECT_EQ(lp, v); };
}

// Checker for messages whose lp is a pointer to a heap record of type T. The null assertion leaves
// only this lambda, which is enough to keep f from dereferencing it. The record is only read here;
// the test frees it after all checks have run.
template <typename T>
std::function<void(LPARAM)> Rec(std::function<void(const T&)> f) {
  return [f](LPARAM lp) {
    ASSERT_NE(lp, 0);
    f(*reinterpret_cast<const T*>(lp));
  };
}

// Checker for one equaliser band. The frequency is two bytes, high byte first: 0x03 0xE8 is 1000.
// Q is whole and hundredths: 0x05 0x50 is 5 + 80/100 = 5.80. Gain is whole and tenths, offset by
// 18: 0x0E 0x05 is 14.5 - 18 = -3.5, and 0x12 0x00 is 0.
std::function<void(LPARAM)> Eq(int scene, int ch, int band, int freq, float q, float gain) {
  return Rec<EqBandValue>([=](const EqBandValue& r) {
    EXPECT_EQ(r.scene, scene);
    EXPECT_EQ(r.ch, ch);
    EXPECT_EQ(r.band, band);
    EXPECT_EQ(r.freq, freq);
    EXPECT_FLOAT_EQ(r.q, q);
    EXPECT_FLOAT_EQ(r.gain, gain);
  });
}

// Checker for a per-channel float. A delay arrives as a whole byte and two bytes of thousandths:
// 0x02 0x01 0xF4 is 2 + 500/1000 = 2.5.
std::function<void(LPARAM)> ChFloat(int ch, float v) {
  return Rec<ChFloatValue>([=](const ChFloatValue& r) {
    EXPECT_EQ(r.ch, ch);
    EXPECT_FLOAT_EQ(r.value, v);
  });
}

// Checker for a per-channel integer taken from one unsigned byte, which is why a phase of 0xFF
// must come out as 255 and not -1.
std::function<void(LPARAM)> ChInt(int ch, int v) {
  return Rec<ChIntValue>([=](const ChIntValue& r) {
    EXPECT_EQ(r.ch, ch);
    EXPECT_EQ(r.value, v);
  });
}

// Most per-channel replies here carry scene, source, first channel and last channel, then one
// value per channel, and post one message for each channel. The range is inclusive, so first and
// last are equal for a single channel. The edge cases pin down the loop: a range up to 255 must
// end without wrapping round to 0, and a range running backwards or needing more data than the
// reply holds must post nothing.
std::vector<ReplyCase> Cases() {
  const Bytes ff(16, 0xFF);
  return {
      {"source", {0x01, 0xDD, 0x03}, {{kMain, WM_DSP_VALUE, 1, Value(3)}}},
      {"main volume is signed", {0x02, 0xDD, 0xFA}, {{kMain, WM_DSP_VALUE, 2, Value(-6)}}},
      {"subwoofer volume", {0x03, 0xDD, 0x05}, {{kMain, WM_DSP_VALUE, 3, Value(5)}}},
      {"mute", {0x04, 0xDD, 0x01}, {{kMain, WM_DSP_VALUE, 4, Value(1)}}},
      {"input threshold", {0x26, 0xDD, 0xB5}, {{kMain, WM_DSP_VALUE, 38, Value(-75)}}},
      {"trailing bytes beyond the layout are ignored", {0x01, 0xDD, 0x03, 0x99, 0x98},
       {{kMain, WM_DSP_VALUE, 1, Value(3)}}},
      {"filters",
       {0x05, 0xDD, 0x01, 0x00, 0x02, 0x02, 1, 0x00, 0x50, 2, 3, 0x1F, 0x40, 4},
       {{kMain, WM_DSP_VALUE, 5, Rec<FilterValue>([](const FilterValue& r) {
           EXPECT_EQ(r.scene, 1);
           EXPECT_EQ(r.ch, 2);
           EXPECT_EQ(r.hp_type, 1);
           // High byte first: 0x00 0x50 is 80, and 0x1F 0x40 below is 8000.
           EXPECT_EQ(r.hp_freq, 80);
           EXPECT_EQ(r.hp_slope, 2);
           EXPECT_EQ(r.lp_type, 3);
           EXPECT_EQ(r.lp_freq, 8000);
           EXPECT_EQ(r.lp_slope, 4);
         })}}},
      {"equaliser bands",
       {0x06, 0xDD, 0x00, 0x00, 0x02, 0x00, 0x01, 0x03, 0xE8, 0x05, 0x50, 0x0E, 0x05, 0x00, 0x64, 0x01, 0x00, 0x12,
        0x00},
       {{kMain, WM_DSP_VALUE, 6, Eq(0, 2, 0, 1000, 5.80f, -3.5f)}, {kMain, WM_DSP_VALUE, 6, Eq(0, 2, 1, 100, 1.0f, 0.0f)}}},
      {"equaliser reply short of its last band", {0x06, 0xDD, 0x00, 0x00, 0x02, 0x00, 0x01, 0x03, 0xE8, 0x05, 0x50,
                                                  0x0E, 0x05, 0x00, 0x64}, {}},
      {"input equaliser", {0x23, 0xDD, 0x01, 0x05, 0x01, 0x03, 0x03, 0x00, 0x64, 0x01, 0x00, 0x12, 0x00},
       {{kMain, WM_DSP_VALUE, 35, Eq(1, 1, 3, 100, 1.0f, 0.0f)}}},
      {"delay", {0x07, 0xDD, 0x00, 0x00, 0x00, 0x00, 0x02, 0x01, 0xF4}, {{kMain, WM_DSP_VALUE, 7, ChFloat(0, 2.5f)}}},
      {"one-byte trim is signed", {0x08, 0xDD, 0x00, 0x00, 0x03, 0x03, 0xF4},
       {{kMain, WM_DSP_VALUE, 8, ChFloat(3, -12.0f)}}},
      {"two-byte trim is negated", {0x08, 0xDD, 0x00, 0x00, 0x03, 0x03, 0x03, 0x19},
       {{kMain, WM_DSP_VALUE, 8, ChFloat(3, -3.25f)}}, 4, 1},
      {"mutes", {0x09, 0xDD, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00},
       {{kMain, WM_DSP_VALUE, 9, ChInt(0, 1)}, {kMain, WM_DSP_VALUE, 9, ChInt(1, 0)}}},
      {"a range ending at channel 255 ends", {0x09, 0xDD, 0x00, 0x00, 0xFE, 0xFF, 0x01, 0x02},
       {{kMain, WM_DSP_VALUE, 9, ChInt(254, 1)}, {kMain, WM_DSP_VALUE, 9, ChInt(255, 2)}}},
      {"a backward range posts nothing", {0x09, 0xDD, 0x00, 0x00, 0x04, 0x02, 0x01, 0x01, 0x01}, {}},
      {"phase keeps the byte", {0x0A, 0xDD, 0x00, 0x00, 0x05, 0x05, 0xFF}, {{kMain, WM_DSP_VALUE, 10, ChInt(5, 255)}}},
      {"speaker codes", {0x0D, 0xDD, 0x00, 0x00, 0x04, 0x05, 22, 23},
       {{kMain, WM_DSP_VALUE, 13, ChInt(4, 22)}, {kMain, WM_DSP_VALUE, 13, ChInt(5, 23)}}},
      {"speaker-code acknowledgement posts nothing", {0x0D, 0xEE, 0x0A}, {}},
      {"other acknowledgements post nothing", {0x09, 0xEE, 0x0A, 0x00, 0x00, 0x00, 0x01}, {}},
      {"equaliser bypass", {0x12, 0xDD, 0x00, 0x00, 0x02, 0x02, 0x01}, {{kMain, WM_DSP_VALUE, 18, ChInt(2, 1)}}},
      {"input phase", {0x22, 0xDD, 0x00, 0x00, 0x01, 0x01, 0x01}, {{kMain, WM_DSP_VALUE, 34, ChInt(1, 1)}}},
      {"mix masks of 4 inputs", {0x0B, 0xDD, 0x00, 0x02, 0x00, 0x01, 0x05, 0x03},
       {{kMain, WM_DSP_VALUE, 11, Rec<MixValue>([](const MixValue& r) {
           EXPECT_EQ(r.source, 2);
           EXPECT_EQ(r.out_ch, 0);
           // With 4 inputs each output takes one mask byte, so 0x05 belongs to output 0 and 0x03
           // to output 1.
           EXPECT_EQ(r.mask, 5);
         })},
        {kMain, WM_DSP_VALUE, 11, Rec<MixValue>([](const MixValue& r) { EXPECT_EQ(r.mask, 3); })}}},
      {"mix masks of 12 inputs", {0x0B, 0xDD, 0x00, 0x02, 0x03, 0x03, 0x0F, 0xFF},
       {{kMain, WM_DSP_VALUE, 11, Rec<MixValue>([](const MixValue& r) {
           EXPECT_EQ(r.out_ch, 3);
           // With 12 inputs the two bytes 0x0F 0xFF form a single mask, high byte first.
           EXPECT_EQ(r.mask, 0xFFF);
         })}},
       12},
      {"links", {0x0E, 0xDD, 0x00, 0x01, 0x02, 0x03, 0x04},
       {{kMain, WM_DSP_VALUE, 14, Rec<LinkValue>([](const LinkValue& r) {
           EXPECT_EQ(r.scene, 0);
           EXPECT_EQ(r.link, 1);
           EXPECT_EQ(r.pairs[0], 2);
           EXPECT_EQ(r.pairs[1], 3);
           EXPECT_EQ(r.pairs[2], 4);
           // The reply carries three pair bytes, so the entry after them must read as zero and not
           // hold leftover memory.
           EXPECT_EQ(r.pairs[3], 0);
         })}}},
      {"links short of their pairs", {0x0E, 0xDD, 0x00, 0x01, 0x02, 0x03}, {}},
      {"trim links", {0x30, 0xDD, 0x02, 0x01, 0x01, 0x00, 0x00}, {{kMain, WM_DSP_VALUE, 48, Rec<LinkValue>([](auto& r) {
                                                                    EXPECT_EQ(r.scene, 2);
                                                                  })}}},
      {"delay links", {0x31, 0xDD, 0x00, 0x00, 0x00, 0x00, 0x00}, {{kMain, WM_DSP_VALUE, 49, Rec<LinkValue>([](auto&) {})}}},
      {"lock", {0x0F, 0xDD, 0x03, 0x01}, {{kMain, WM_DSP_VALUE, 15, Rec<LockValue>([](const LockValue& r) {
                                           EXPECT_EQ(r.scene, 3);
                                           EXPECT_EQ(r.lock, 1);
                                         })}}},
      {"source configuration, equaliser reset, remap and bypass replies post nothing",
       {0x00, 0xDD, 0x02, 0x00, 0x05}, {}},
      {"equaliser reset", {0x11, 0xDD, 0x00}, {}},
      {"remap", {0x0C, 0xDD, 0x00, 0x00, 0x00, 0x00, 0x01}, {}},
      {"all bypass", {0x10, 0xDD, 0x00, 0x00, 0x00, 0x00, 0x01}, {}},
      {"input trims by channel", {0x20, 0xDD, 0x00, 0x05, 0x00, 0x01, 0xFD, 0x05},
       {{kMain, WM_DSP_VALUE, 32, Rec<InputChValues>([](const InputChValues& r) {
           // Unlike the per-channel replies above, this one posts a single record for the whole
           // range.
           EXPECT_EQ(r.source, 5);
           EXPECT_EQ(r.ch_x, 0);
           EXPECT_EQ(r.ch_y, 1);
           // Values are signed, 0xFD being -3, and are stored under their channel number.
           EXPECT_EQ(r.value[0], -3);
           EXPECT_EQ(r.value[1], 5);
         })}}},
      {"input mutes past channel 15 are left out", {0x21, 0xDD, 0x00, 0x00, 0x0F, 0x11, 0x01, 0x01, 0x01},
       {{kMain, WM_DSP_VALUE, 33, Rec<InputChValues>([](const InputChValues& r) {
           // The range 0x0F to 0x11 brings three values, but only the one for channel 15 is
           // stored.
           EXPECT_EQ(r.value[15], 1);
           // The range end is passed on as received, not cut to 15, so code that walks the values
           // by channel needs its own limit.
           EXPECT_EQ(r.ch_y, 17);
         })}}},
      {"input mix trims by position", {0x24, 0xDD, 0x00, 0x05, 0x01, 0x02, 0x03, 0x64, 0xFD},
       {{kMain, WM_DSP_VALUE, 36, Rec<InputMixTrimValue>([](const InputMixTrimValue& r) {
           EXPECT_EQ(r.in_ch, 1);
           EXPECT_EQ(r.out_x, 2);
           EXPECT_EQ(r.out_y, 3);
           // Stored by position in the range, not by channel number: trim[0] belongs to output 2
           // and trim[1] to output 3.
           EXPECT_EQ(r.trim[0], 100);
           EXPECT_EQ(r.trim[1], -3);
         })}}},
      {"input noise to the noise window", {0x27, 0xDD, 0x00, 0x01, 0x5A, 0x05, 0x64, 0x00},
       {{kNoise, WM_DSP_VALUE, 39, Rec<InputNoiseValue>([](const InputNoiseValue& r) {
           EXPECT_EQ(r.ch_x, 0);
           EXPECT_EQ(r.ch_y, 1);
           // Noise is a whole byte offset by 100 plus tenths: 0x5A 0x05 is 90 - 100 + 0.5 = -9.5,
           // and 0x64 0x00 is 0.
           EXPECT_FLOAT_EQ(r.noise[0], -9.5f);
           EXPECT_FLOAT_EQ(r.noise[1], 0.0f);
         })}}},
      {"input noise past channel 15 is left out", {0x27, 0xDD, 0x0F, 0x10, 0x64, 0x01, 0x64, 0x02},
       {{kNoise, WM_DSP_VALUE, 39, Rec<InputNoiseValue>([](const InputNoiseValue& r) {
           // Channel 15 gets 0x64 0x01, which is 100 - 100 + 0.1. The second pair is for channel
           // 16 and is dropped.
           EXPECT_FLOAT_EQ(r.noise[15], 0.1f);
         })}}},
      // Room correction.
      {"status with progress", {0x13, 0xDD, 0x05, 0x00, 0x00, 0x2A, 0x00}, {{kAutoCal, WM_IRC_VALUE, 5, Value(42)}}},
      {"status with update index", {0x13, 0xDD, 0x07, 0x03, 0x00, 0x2A, 0x00}, {{kAutoCal, WM_IRC_VALUE, 7, Value(3)}}},
      {"failure with its reason", {0x13, 0xDD, 0x0B, 0x00, 0x00, 0x00, 0x01}, {{kAutoCal, WM_IRC_VALUE, 11, Value(1)}}},
      {"failure with an unknown reason", {0x13, 0xDD, 0x0B, 0x00, 0x00, 0x00, 0x07}, {}},
      {"unknown status", {0x13, 0xDD, 0x0D, 0x00, 0x00, 0x00, 0x00}, {}},
      {"short status", {0x13, 0xDD, 0x0B, 0x00, 0x00, 0x00}, {}},
      {"distances", {0x14, 0xDD, 0x00, 0x00, 0x03, 0x19}, {{kAutoCal, WM_IRC_VALUE, 20, Rec<IrcChValue>([](auto& r) {
                                                             // Room correction results have no scene or source;
                                                             // the data starts directly with the channel range.
                                                             EXPECT_EQ(r.ch, 0);
                                                             // Whole and hundredths as in a two-byte trim, but a
                                                             // distance keeps its sign: 0x03 0x19 is 3.25.
                                                             EXPECT_FLOAT_EQ(r.value, 3.25f);
                                                           })}}},
      {"room trims", {0x15, 0xDD, 0x02, 0x02, 0x09}, {{kAutoCal, WM_IRC_VALUE, 21, Rec<IrcChValue>([](auto& r) {
                                                        EXPECT_EQ(r.ch, 2);
                                                        // With trimHundredths at 0 the room trim is one
                                                        // byte, so 0x09 is 9.0.
                                                        EXPECT_FLOAT_EQ(r.value, 9.0f);
                                                      })}}},
      {"room equaliser", {0x16, 0xDD, 0x01, 0x06, 0x06, 0x03, 0xE8, 0x02, 0x32, 0x0F, 0x00},
       {{kAutoCal, WM_IRC_VALUE, 22, Rec<IrcEqBandValue>([](auto& r) {
           // One channel is followed by a band range, here band 6 alone.
           EXPECT_EQ(r.ch, 1);
           EXPECT_EQ(r.band, 6);
           EXPECT_EQ(r.freq, 1000);
           EXPECT_FLOAT_EQ(r.q, 2.5f);
           // Same offset as the other equaliser replies: 0x0F 0x00 is 15 - 18 = -3.
           EXPECT_FLOAT_EQ(r.gain, -3.0f);
         })}}},
      {"speaker sizes", {0x17, 0xDD, 0x00, 0x01, 0x05, 0x06},
       {{kAutoCal, WM_IRC_VALUE, 23, Rec<IrcChLevel>([](auto& r) { EXPECT_EQ(r.value, 5); })},
        {kAutoCal, WM_IRC_VALUE, 23, Rec<IrcChLevel>([](auto& r) {
           EXPECT_EQ(r.ch, 1);
           EXPECT_EQ(r.value, 6);
         })}}},
      {"speaker phases", {0x18, 0xDD, 0x03, 0x03, 0x01}, {{kAutoCal, WM_IRC_VALUE, 24, Rec<IrcChLevel>([](auto&) {})}}},
      {"speaker levels", {0x19, 0xDD, 0x03, 0x03, 0x01}, {{kAutoCal, WM_IRC_VALUE, 25, Rec<IrcChLevel>([](auto&) {})}}},
      {"noise levels", {0x1B, 0xDD, 0x03, 0x03, 0xC8},
       {{kAutoCal, WM_IRC_VALUE, 27, Rec<IrcChLevel>([](auto& r) { EXPECT_EQ(r.value, 200); })}}},
      {"spectrum point", {0x1A, 0xDD, 0x02, 0x75, 0x75, 0x03, 0xE8, 0x32, 0xFE, 0xCE},
       {{kAutoCal, WM_IRC_VALUE, 26, Rec<IrcSpectrumPoint>([](auto& r) {
           EXPECT_EQ(r.ch, 2);
           // Bands run from 0x75 to 0x75, a single point. The case that follows asks for bands 0
           // to 255; at five bytes a point that is 1280 bytes, so it must be refused whole.
           EXPECT_EQ(r.band, 117);
           // Two bytes of whole hertz and one of hundredths: 0x03 0xE8 0x32 is 1000 + 50/100.
           EXPECT_FLOAT_EQ(r.freq, 1000.5f);
           // Both gain bytes are signed, whole and hundredths: 0xFE is -2 and 0xCE is -50, giving
           // -2.5.
           EXPECT_FLOAT_EQ(r.gain, -2.5f);
         })}}},
      {"spectrum of more points than a frame holds", {0x1A, 0xDD, 0x02, 0x00, 0xFF, 0x03, 0xE8, 0x32, 0xFE, 0xCE}, {}},
      {"RTA and unknown sub-commands", {0x1C, 0xDD, 0x00, 0x00, 0x00}, {}},
      {"operation other than reply", {0x01, 0x66, 0x03}, {}},
  };
}

class DspReplyTest : public devtest::ChannelTest {
 protected:
  // Turns a case's symbolic slot into the window the fixture opened for this test.
  HWND SlotWindow(Slot s) const {
    switch (s) {
      case kMain: return main_;
      case kScene: return scene_;
      case kAutoCal: return autocal_;
      default: return noise_;
    }
  }
};

// Feeds every case through one channel and compares the posted messages, in order, with the
// expected ones.
TEST_F(DspReplyTest, EachReplyPostsItsValuesAndRecords) {
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    // Set again for each case, because the channel is shared and the 12-input or two-byte-trim
    // setting of one case would otherwise change how the next is decoded.
    channel_->SetDeviceInfo(19, 6, c.inputs, c.trimHundredths);
    Bytes report = hidstub::Frame(MCMD_DSP, c.reply);
    // Zero padding up to the full report size. Short replies must still post nothing, so the
    // decoder has to go by the length in the frame and not by the bytes that follow it.
    report.resize(64, 0);
    // True also for replies that post nothing; the return value does not tell whether a message
    // was posted.
    EXPECT_TRUE(Feed(report));
    auto msgs = dispatcher_.Take();
    // Fatal, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(msgs.size(), c.expect.size());
    for (size_t i = 0; i < msgs.size(); ++i) {
      EXPECT_EQ(msgs[i].hwnd, SlotWindow(c.expect[i].slot));
      EXPECT_EQ(msgs[i].msg, c.expect[i].msg);
      EXPECT_EQ(msgs[i].wp, c.expect[i].wp);
      c.expect[i].check(msgs[i].lp);
    }
    // Comes after the checks, which read the records through lp.
    devtest::FreeRecords(msgs);
  }
}

TEST_F(DspReplyTest, ShortRepliesNeverReadStaleBytesOfEarlierFrames) {
  // A long frame leaves its bytes in the payload buffer; a short one after it must not
  // pick them up as its own.
  Bytes eq = {0x06, 0xDD, 0x00, 0x00, 0x02, 0x00, 0x01, 0x03, 0xE8, 0x05, 0x50, 0x0E, 0x05,
              0x00, 0x64, 0x01, 0x00, 0x12, 0x00};
  EXPECT_TRUE(Feed(hidstub::Frame(MCMD_DSP, eq)));
  auto msgs = dispatcher_.Take();
  EXPECT_EQ(msgs.size(), 2u);
  devtest::FreeRecords(msgs);
  // The first entry is the start of the long frame above, cut after the first band's frequency.
  // The bytes left in the buffer would complete it perfectly, so a decoder that ignored the length
  // would post two bands.
  const std::vector<Bytes> shorts = {
      {0x06, 0xDD, 0x00, 0x00, 0x02, 0x00, 0x01, 0x03, 0xE8}, {0x05, 0xDD}, {0x0E, 0xDD, 0x00},
      {0x27, 0xDD, 0x00, 0x01, 0x5A},                         {0x01, 0xDD}, {0x24, 0xDD, 0x00, 0x00, 0x00, 0x00, 0x01},
  };
  // Nothing is taken between the feeds, so the one count below covers all of them.
  for (const auto& s : shorts) EXPECT_TRUE(Feed(hidstub::Frame(MCMD_DSP, s)));
  EXPECT_EQ(dispatcher_.Pending(), 0u);
}

TEST_F(DspReplyTest, RecordsForAClosedWindowAreFreedAndHandlesAreNeverReused) {
  dispatcher_.CloseWindow(noise_);
  // Opened after the close to show that the old handle is not given out again. If it were, a slot
  // still holding it would post records to an unrelated window.
  HWND next = dispatcher_.OpenWindow();
  EXPECT_NE(next, noise_);
  // The slot still names the closed window: the post fails and the decoder frees the record
  // (the sanitizer build would report a leak otherwise).
  EXPECT_TRUE(Feed(hidstub::Frame(MCMD_DSP, {0x27, 0xDD, 0x00, 0x01, 0x5A, 0x05, 0x64, 0x00})));
  EXPECT_EQ(dispatcher_.Pending(), 0u);
  // An empty slot too.
  channel_->mAutoCalWnd = nullptr;
  // A distance reply goes to the auto-calibration slot, which is now null.
  EXPECT_TRUE(Feed(hidstub::Frame(MCMD_DSP, {0x14, 0xDD, 0x00, 0x00, 0x03, 0x19})));
  EXPECT_EQ(dispatcher_.Pending(), 0u);
}

TEST_F(DspReplyTest, DecoderLogLines) {
  devtest::LogCapture log;
  EXPECT_TRUE(Feed(hidstub::Frame(MCMD_DSP, {0x13, 0xDD, 0x0B, 0x00, 0x00, 0x00, 0x01})));
  EXPECT_TRUE(Feed(hidstub::Frame(MCMD_DSP, {0x0D, 0xEE, 0x0A})));
  EXPECT_TRUE(Feed(hidstub::Frame(MCMD_DSP, {0x06, 0xDD, 0x00, 0x00, 0x02, 0x00, 0x00, 0x03, 0xE8, 0x05, 0x50, 0x0E,
                                             0x05})));
  const std::string text = log.Finish();
  EXPECT_NE(text.find("DSP_IRC_CTRL Update Status = 0xb, progress = 0\nIRC_RET_TEST_FAIL->IRC_FAIL_NO_MIC\n"),
            std::string::npos);
  // The acknowledgement posts no message, so this log line is its only visible effect.
  EXPECT_NE(text.find("DSP_CH_TYPE OP_ACK\n"), std::string::npos);
  // Both band and band_end are 0, so a single band line follows, with Q and gain printed to two
  // decimals.
  EXPECT_NE(text.find("DSP_EQ_CH OP=0xdd, scene =0, source = 0, ch= 2, band=0, band_end = 0\n"
                      "band(0), freq(1000), Q(5.80), Gain(-3.50)\n"),
            std::string::npos);
  // The equaliser reply posted a record, which has to be freed even though this test looks only at
  // the log.
  auto msgs = dispatcher_.Take();
  devtest::FreeRecords(msgs);
}

}  // namespace
