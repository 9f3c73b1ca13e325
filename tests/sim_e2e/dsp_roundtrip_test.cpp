// Every DSP getter of the device link reads back what its setter set, through the
// simulated processor.
#include <array>
#include <chrono>
#include <cmath>
#include <thread>

#include "tests/sim_e2e/e2e_fixture.h"
#include "tests/support/wait.h"

namespace {

using e2e::DeviceLink;

// Sends values through the program's own HidCmdChannel setters, asks for them with the matching
// getters and checks the decoded window messages, so encoding, simulator and decoding are tested
// together. Take() hands over the messages received so far. The wParam of WM_DSP_VALUE is the
// sub-command number in decimal, for example 38 for 0x26, and selects the record type to read. The
// setters' last argument is true to bypass the command queue; the final test passes false to go
// through it. Where a layout depends on the device, channel and simulator must be told the same.
TEST_F(DeviceLink, SingleValues) {
  ch_->Source_Switch_Ctrl(0x56, true);  // high-level input, by its device code
  ch_->Main_Volume_Ctrl(6 - (-12), true);  // the command carries 6 - dB
  ch_->Subwoofer_Volume_Ctrl(-6, true);
  ch_->Mute_Ctrl(1, true);
  ch_->Input_Ch_Threshold_Ctrl(-33, true);
  ch_->Get_Source();
  ch_->Get_Main_Volume();
  ch_->Get_Subwoofer_Volume();
  ch_->Get_Mute();
  ch_->Get_Input_Threshold(0, 0, true);
  auto in = Take();
  EXPECT_EQ(in->Values(main_, WM_DSP_VALUE, 1), std::vector<LPARAM>{0x56});
  EXPECT_EQ(in->Values(main_, WM_DSP_VALUE, 2), std::vector<LPARAM>{-12});
  EXPECT_EQ(in->Values(main_, WM_DSP_VALUE, 3), std::vector<LPARAM>{-6});
  EXPECT_EQ(in->Values(main_, WM_DSP_VALUE, 4), std::vector<LPARAM>{1});
  EXPECT_EQ(in->Values(main_, WM_DSP_VALUE, 38), std::vector<LPARAM>{-33});
}

TEST_F(DeviceLink, PerChannelBytes) {
  // One row per command that carries a plain byte per channel. The member pointers let one loop
  // drive them all, which works because the setters share one signature and so do the getters.
  struct Case {
    WPARAM kind;
    void (HidCmdChannel::*set)(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::span<const std::uint8_t>, bool);
    int (HidCmdChannel::*get)(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t);
    std::array<std::uint8_t, 6> values;
  };
  // The values differ between neighbouring channels often enough to expose a shifted or swapped
  // channel. In the input row just the first four are used.
  const Case cases[] = {
      {9, &HidCmdChannel::Mute_Ch_Ctrl, &HidCmdChannel::Get_Mute_Ch, {1, 0, 1, 1, 0, 1}},
      {10, &HidCmdChannel::Phase_Ctrl, &HidCmdChannel::Get_Phase, {0, 1, 1, 0, 0, 1}},
      {13, &HidCmdChannel::CH_Type_Ctrl, &HidCmdChannel::Get_CH_Type, {1, 7, 13, 16, 22, 24}},
      {18, &HidCmdChannel::PEQ_Bypass_Ctrl, &HidCmdChannel::Get_PEQ_Bypass, {0, 1, 0, 1, 0, 0}},
      {34, &HidCmdChannel::Input_Phase_Ctrl, &HidCmdChannel::Get_Phase_Input_Ch, {1, 0, 1, 1, 0, 0}},
  };
  for (const Case& c : cases) {
    // The span passed to the setter has to match the range, hence last + 1 values: four for kind
    // 34 (0x22), six for the others.
    const std::uint8_t last = c.kind == 34 ? 3 : 5;  // four inputs, six outputs
    (ch_.get()->*c.set)(0, 0, 0, last, std::span<const std::uint8_t>(c.values.data(), last + 1u), true);
    (ch_.get()->*c.get)(0, 0, 0, last);
    auto in = Take();
    const auto records = in->Records<ChIntValue>(main_, WM_DSP_VALUE, c.kind);
    // Must stop the test on a mismatch, as the loop below indexes the records up to last.
    ASSERT_EQ(records.size(), last + 1u) << c.kind;
    for (int i = 0; i <= last; ++i) {
      EXPECT_EQ(records[i].scene, 0);
      EXPECT_EQ(records[i].ch, i);
      EXPECT_EQ(records[i].value, c.values[i]) << c.kind << " ch " << i;
    }
  }
}

TEST_F(DeviceLink, InputTrimsAndMutes) {
  // The bytes are signed levels: 0xFD is -3 and 0x80 is -128, the lowest a signed byte can hold.
  const std::array<std::uint8_t, 4> trims = {0xFD, 0, 4, 0x80};
  const std::array<std::uint8_t, 4> mutes = {1, 0, 0, 1};
  ch_->Input_Trim_Ctrl(0, 0, 0, 3, trims, true);
  ch_->Mute_Input_Ch_Ctrl(0, 0, 0, 3, mutes, true);
  ch_->Get_Input_Trim(0, 0, 0, 3);
  ch_->Get_Mute_Input_Ch(0, 0, 0, 3);
  auto in = Take();
  const auto t = in->Records<InputChValues>(main_, WM_DSP_VALUE, 32);
  const auto m = in->Records<InputChValues>(main_, WM_DSP_VALUE, 33);
  // Input trims and mutes arrive as one record holding all inputs, unlike the output commands
  // above, which give one record per channel.
  ASSERT_EQ(t.size(), 1u);
  ASSERT_EQ(m.size(), 1u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(t[0].value[i], static_cast<std::int8_t>(trims[i]));
    EXPECT_EQ(m[0].value[i], mutes[i]);
  }
}

TEST_F(DeviceLink, Filters) {
  // Filter number 2 is the high-pass and 1 the low-pass. Behind the frequency come slope and then
  // type, while on the wire the type goes first: type 1, 80 Hz, slope 2.
  ch_->Filter_Ctrl(0, 0, 1, 2, 80, 2, 1, true);
  ch_->Filter_Ctrl(0, 0, 1, 1, 8000, 4, 2, true);
  ch_->Filter_Ctrl(0, 0, 5, 2, 20, 0, 3, true);
  ch_->Filter_Ctrl(0, 0, 5, 1, 20000, 8, 3, true);
  // The two requests give four and two records, since the range 4 to 7 is cut to the outputs 4 and
  // 5.
  ch_->Get_Filter(0, 0, 0, 3);
  ch_->Get_Filter(0, 0, 4, 7);
  auto in = Take();
  const auto f = in->Records<FilterValue>(main_, WM_DSP_VALUE, 5);
  ASSERT_EQ(f.size(), 6u);  // the device has six outputs
  EXPECT_EQ(f[1].ch, 1);
  EXPECT_EQ(f[1].hp_type, 1);
  EXPECT_EQ(f[1].hp_freq, 80);
  EXPECT_EQ(f[1].hp_slope, 2);
  EXPECT_EQ(f[1].lp_type, 2);
  EXPECT_EQ(f[1].lp_freq, 8000);
  EXPECT_EQ(f[1].lp_slope, 4);
  EXPECT_EQ(f[5].ch, 5);
  EXPECT_EQ(f[5].hp_freq, 20);
  EXPECT_EQ(f[5].hp_slope, 0);
  EXPECT_EQ(f[5].lp_freq, 20000);
  EXPECT_EQ(f[5].lp_slope, 8);
  EXPECT_EQ(f[5].lp_type, 3);
}

TEST_F(DeviceLink, EveryBandOfEveryChannel) {
  // Values the layouts carry exactly: Q to the tenth, gain to the tenth of a dB.
  auto freq = [](int c, int b) { return 20 + 600 * b + c; };
  // Runs from 0.5 to 8.5 in steps of 0.5, so the single tenths digit of the set layout holds it
  // without rounding.
  auto q = [](int c, int b) { return 0.5f + 0.5f * static_cast<float>((b + c) % 17); };
  // Covers -18 to +12 dB in half-dB steps. Channel 2, band 5 gives (15 + 2) % 61 = 17, so -18 +
  // 8.5 = -9.5 dB.
  auto gain = [](int c, int b) { return -18.0f + 0.5f * static_cast<float>((3 * b + c) % 61); };
  for (int c = 0; c < 6; ++c)
    for (int b = 0; b < 31; ++b)
      ch_->EQ_Ctrl(0, 0, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(b),
                   static_cast<std::uint16_t>(freq(c, b)), q(c, b), gain(c, b), true);
  // Reads eight bands at a time because one report holds no more; a larger range would be cut
  // short without an error. The last request is 24 to 30, seven bands.
  for (int c = 0; c < 6; ++c)
    for (int first = 0; first < 31; first += 8)
      ch_->Get_EQ(0, 0, static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(first),
                  static_cast<std::uint8_t>(std::min(first + 7, 30)));
  auto in = Take();
  const auto bands = in->Records<EqBandValue>(main_, WM_DSP_VALUE, 6);
  ASSERT_EQ(bands.size(), 6u * 31);
  for (std::size_t i = 0; i < bands.size(); ++i) {
    // Records arrive in the order of the requests, all bands of a channel before the next channel:
    // record 40 is channel 1, band 9.
    const int c = static_cast<int>(i / 31);
    const int b = static_cast<int>(i % 31);
    EXPECT_EQ(bands[i].ch, c);
    EXPECT_EQ(bands[i].band, b);
    EXPECT_EQ(bands[i].freq, freq(c, b));
    EXPECT_NEAR(bands[i].q, q(c, b), 1e-4) << c << "/" << b;
    EXPECT_NEAR(bands[i].gain, gain(c, b), 1e-4) << c << "/" << b;
  }
}

TEST_F(DeviceLink, DelaysAndTrims) {
  // A delay is sent as a whole part and thousandths, so 7.125 comes back exactly.
  const std::array<float, 6> delays = {0.0f, 0.5f, 2.5f, 7.125f, 12.0f, 15.0f};
  // Whole numbers, because a trim has one byte here; the hundredths layout has its own test below.
  const std::array<float, 6> trims = {0.0f, 3.0f, 12.0f, 20.0f, 40.0f, 60.0f};
  ch_->Delay_Ctrl(0, 0, 0, 5, delays, true);
  ch_->Trim_Ctrl(0, 0, 0, 5, trims, true);
  ch_->Get_Delay(0, 0, 0, 5);
  ch_->Get_Trim(0, 0, 0, 5);
  auto in = Take();
  const auto d = in->Records<ChFloatValue>(main_, WM_DSP_VALUE, 7);
  const auto t = in->Records<ChFloatValue>(main_, WM_DSP_VALUE, 8);
  ASSERT_EQ(d.size(), 6u);
  ASSERT_EQ(t.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(d[i].value, delays[i], 1e-4);
    // The trim is set as an attenuation and read back as the signed level.
    EXPECT_NEAR(t[i].value, -trims[i], 1e-4);
  }
}

TEST_F(DeviceLink, TrimWithHundredths) {
  // The last argument turns on two-byte trims in the program, and the next line does the same in
  // the simulator. With just one of them the byte counts would disagree and the set would be
  // refused.
  ch_->SetDeviceInfo(19, 6, 4, 1);
  sim::SetTrimHundredths(true);
  // 3.25 travels as 3 and 25, 41.5 as 41 and 50.
  const std::array<float, 2> trims = {3.25f, 41.5f};
  ch_->Trim_Ctrl(0, 0, 2, 3, trims, true);
  ch_->Get_Trim(0, 0, 2, 3);
  auto in = Take();
  const auto t = in->Records<ChFloatValue>(main_, WM_DSP_VALUE, 8);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(t[0].value, -3.25f, 1e-4);
  EXPECT_NEAR(t[1].value, -41.5f, 1e-4);
}

TEST_F(DeviceLink, MixMasksForEverySourceAndWideMasks) {
  for (std::uint8_t s = 0; s < 7; ++s) {
    // The first and last masks depend on the source, so an answer for the wrong source is noticed.
    const std::array<std::int32_t, 6> masks = {s, 1, 2, 4, 8, 15 - s};
    ch_->Mix_Ch_Ctrl(0, s, 0, 5, masks, true);
  }
  for (std::uint8_t s = 0; s < 7; ++s) ch_->Get_Mix_Ch(0, s, 0, 5);
  {
    // The block limits this batch of messages to the first half; the second Take below then sees
    // the wide masks alone.
    auto in = Take();
    const auto m = in->Records<MixValue>(main_, WM_DSP_VALUE, 11);
    ASSERT_EQ(m.size(), 42u);
    for (std::size_t i = 0; i < m.size(); ++i) {
      // Seven sources of six outputs each: record 20 is source 3, output 2.
      const int s = static_cast<int>(i / 6), o = static_cast<int>(i % 6);
      const std::array<int, 6> masks = {s, 1, 2, 4, 8, 15 - s};
      EXPECT_EQ(m[i].source, s);
      EXPECT_EQ(m[i].out_ch, o);
      EXPECT_EQ(m[i].mask, masks[o]);
    }
  }
  // Twelve inputs on both sides switch the masks to two bytes.
  ch_->SetDeviceInfo(19, 6, 12, 0);
  sim::SetInputCount(12);
  // 0x0801 has bits 0 and 11 set, so losing or swapping either byte would show.
  const std::array<std::int32_t, 2> wide = {0x0801, 0x0FFF};
  ch_->Mix_Ch_Ctrl(0, 3, 4, 5, wide, true);
  ch_->Get_Mix_Ch(0, 3, 4, 5);
  auto in = Take();
  const auto m = in->Records<MixValue>(main_, WM_DSP_VALUE, 11);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].mask, 0x0801);
  EXPECT_EQ(m[1].mask, 0x0FFF);
}

TEST_F(DeviceLink, LinksAndLock) {
  const std::array<std::uint8_t, 4> pairs = {1, 0, 3, 2};
  const std::array<std::uint8_t, 2> trim_pairs = {4, 5};
  ch_->CH_Link_Ctrl(0, 1, 2, pairs, true);
  ch_->CH_Trim_Link_Ctrl(0, 1, 1, trim_pairs, true);
  // Unlinking sends no pairs, so the count is 0 and the span empty.
  ch_->CH_Delay_Link_Ctrl(0, 0, 0, {}, true);
  ch_->CH_Lock_Ctrl(0, 1, true);
  ch_->Get_CH_Link(0);
  ch_->Get_CH_Trim_Link(0);
  ch_->Get_CH_Delay_Link(0);
  ch_->Get_CH_Lock(0);
  auto in = Take();
  const auto link = in->Records<LinkValue>(main_, WM_DSP_VALUE, 14);
  ASSERT_EQ(link.size(), 1u);
  EXPECT_EQ(link[0].link, 1);
  // One byte per pair: first channel in the high nibble, second in the low one.
  EXPECT_EQ(link[0].pairs[0], 0x10);
  EXPECT_EQ(link[0].pairs[1], 0x32);
  // Two pairs were sent; the unused third place reads as zero.
  EXPECT_EQ(link[0].pairs[2], 0x00);
  const auto trim = in->Records<LinkValue>(main_, WM_DSP_VALUE, 48);
  ASSERT_EQ(trim.size(), 1u);
  EXPECT_EQ(trim[0].link, 1);
  EXPECT_EQ(trim[0].pairs[0], 0x45);
  const auto delay = in->Records<LinkValue>(main_, WM_DSP_VALUE, 49);
  ASSERT_EQ(delay.size(), 1u);
  EXPECT_EQ(delay[0].link, 0);
  const auto lock = in->Records<LockValue>(main_, WM_DSP_VALUE, 15);
  ASSERT_EQ(lock.size(), 1u);
  EXPECT_EQ(lock[0].lock, 1);
}

TEST_F(DeviceLink, InputBandsAndMixTrims) {
  const std::array<std::int32_t, 3> freqs = {100, 500, 12500};
  const std::array<float, 3> qs = {1.0f, 2.5f, 9.0f};
  const std::array<float, 3> gains = {0.0f, -4.5f, 12.0f};
  // Input channel 1, bands 2 to 4: the three spans each hold one value per band in the range.
  ch_->Input_EQ_Ctrl(0, 0, 1, 2, 4, freqs, qs, gains, true);
  ch_->Get_Input_EQ(0, 0, 1, 2, 4);
  // The trims are signed bytes. The -100 at the end also marks the last output, so a reply cut
  // short would be noticed.
  const std::array<std::int8_t, 6> trims = {-3, 0, 2, 0, 0, -100};
  ch_->Input_Mix_Trim_Ctrl(0, 5, 1, 0, 5, trims, true);
  ch_->Get_Input_Mix_CH_Trim(0, 5, 1, 0, 5);
  auto in = Take();
  const auto b = in->Records<EqBandValue>(main_, WM_DSP_VALUE, 35);
  ASSERT_EQ(b.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b[i].ch, 1);
    EXPECT_EQ(b[i].band, 2 + i);
    EXPECT_EQ(b[i].freq, freqs[i]);
    EXPECT_NEAR(b[i].q, qs[i], 1e-4);
    EXPECT_NEAR(b[i].gain, gains[i], 1e-4);
  }
  const auto t = in->Records<InputMixTrimValue>(main_, WM_DSP_VALUE, 36);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].source, 5);
  EXPECT_EQ(t[0].in_ch, 1);
  for (int o = 0; o < 6; ++o) EXPECT_EQ(t[0].trim[o], trims[o]);
}

TEST_F(DeviceLink, InputNoiseGoesToTheNoiseWindow) {
  sim::SetInputNoise(0, -9.5f);
  sim::SetInputNoise(1, 0.0f);
  sim::SetInputNoise(2, -71.3f);
  sim::SetInputNoise(3, -100.0f);
  ch_->Get_Input_Noise(0, 3, true);
  auto in = Take();
  // Noise values go to noise_, not to main_ like the other replies here. They cross the wire as dB
  // plus 100, so -71.3 is sent as 28 and 7 tenths, and -100 as 0.
  const auto n = in->Records<InputNoiseValue>(noise_, WM_DSP_VALUE, 39);
  ASSERT_EQ(n.size(), 1u);
  EXPECT_NEAR(n[0].noise[0], -9.5f, 1e-4);
  EXPECT_NEAR(n[0].noise[1], 0.0f, 1e-4);
  EXPECT_NEAR(n[0].noise[2], -71.3f, 1e-4);
  EXPECT_NEAR(n[0].noise[3], -100.0f, 1e-4);
}

// Commands whose replies the program does not decode still land in the processor.
TEST_F(DeviceLink, UndecodedCommandsAreStored) {
  const std::array<std::uint8_t, 2> inputs = {0, 3};
  ch_->Remap_Ch_Ctrl(0, 0, 2, inputs, 2, true);
  ch_->DSP_Bypass_Ctrl(0, 0, 0, 1, true);
  // Gives channel 4 a band of +6 dB, so that the reset below has something to undo.
  ch_->EQ_Ctrl(0, 0, 4, 9, 900, 3.0f, 6.0f, true);
  const std::array<std::uint8_t, 1> reset = {4};
  ch_->PEQ_Reset_Ctrl(0, 0, 1, reset, true);
  // Reads the simulator's state directly, because no window message is decoded for these commands.
  // Remap inputs 0 and 3 become mask 1 + 8 = 0x09.
  const sim::Settings live = sim::LiveSettings();
  EXPECT_EQ(live.remap[0][2], 0x09);
  EXPECT_EQ(live.dsp_bypass, 1);
  EXPECT_EQ(live.ch[4].bands, sim::FactoryBands());
  EXPECT_GT(ch_->Get_Remap_Ch(0, 0, 0, 5), 0);
  EXPECT_GT(ch_->Get_All_Bypass(0, 0, 0, 5), 0);
  EXPECT_GT(ch_->Get_PEQ_Reset(0, 0, 0, 5), 0);
  EXPECT_GT(ch_->Get_Source_Config(), 0);
}

// The queued path: the worker sends each command and reads its acknowledgement.
TEST_F(DeviceLink, QueuedSettersReachTheProcessor) {
  ch_->EnableCmdQueue();
  const std::array<std::uint8_t, 6> mutes = {0, 1, 0, 1, 0, 1};
  ch_->Mute_Ch_Ctrl(0, 0, 0, 5, mutes, false);
  ch_->EQ_Ctrl(0, 0, 3, 30, 16000, 2.0f, -6.0f, false);
  ch_->Main_Volume_Ctrl(26, false);
  // Volume 26 means 6 - 26 = -20 dB. It was queued last, so the test takes its arrival as the sign
  // that the mute and band commands were handled too; getters sent earlier could read old values.
  testsupport::SleepUntil([] { return sim::LiveSettings().main_volume_db == -20; },
                          "the processor to hold the queued main volume");
  ch_->Get_Mute_Ch(0, 0, 0, 5);
  ch_->Get_EQ(0, 0, 3, 30, 30);
  ch_->Get_Main_Volume();
  auto in = Take();
  const auto m = in->Records<ChIntValue>(main_, WM_DSP_VALUE, 9);
  ASSERT_EQ(m.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(m[i].value, mutes[i]);
  const auto b = in->Records<EqBandValue>(main_, WM_DSP_VALUE, 6);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].freq, 16000);
  EXPECT_NEAR(b[0].gain, -6.0f, 1e-4);
  EXPECT_EQ(in->Values(main_, WM_DSP_VALUE, 2), std::vector<LPARAM>{-20});
}

}  // namespace
