/*
 * Checks the equaliser's data model: the crossover of a channel, the channel's settings, and the
 * profile record that holds six channels with their band table. The tests change a record or a
 * part of one and compare it with literal values, using one shared helper for crossovers. One rule
 * runs through the profile tests: a channel's band pointer leads into the table of its own record,
 * and defaults, reset and copying must all keep it so.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/dsp_profile.h"

namespace {

// The expectations below are filled by position, so the field order is part of their meaning:
// frequency, type, slope and bypass of the high-pass, the same four of the low-pass, then bpType.
struct XoverExpect {
  std::int32_t hpFs, hpType, hpSlope;
  BOOL hpBypass;
  std::int32_t lpFs, lpType, lpSlope;
  BOOL lpBypass;
  std::int32_t bpType;
};

// The checks do not stop at the first difference, so one run shows each field that is off.
void ExpectCrossover(const Crossover& x, const XoverExpect& e) {
  EXPECT_EQ(x.GetHpFs(), e.hpFs);
  EXPECT_EQ(x.GetHpType(), e.hpType);
  EXPECT_EQ(x.GetHpSlope(), e.hpSlope);
  EXPECT_EQ(x.GetHpBypass(), e.hpBypass);
  EXPECT_EQ(x.GetLpFs(), e.lpFs);
  EXPECT_EQ(x.GetLpType(), e.lpType);
  EXPECT_EQ(x.GetLpSlope(), e.lpSlope);
  EXPECT_EQ(x.GetLpBypass(), e.lpBypass);
  EXPECT_EQ(x.bpType, e.bpType);
}

// The defaults of a six-channel record: channels 0 to 3 have both filters bypassed, channels 4 and
// 5 pass 30 to 50 with both active. The full-range set has type 3, unlike a plain Crossover(),
// which has type 1.
const XoverExpect kFullRange{20, 3, 0, 1, 20000, 3, 0, 1, 0};
const XoverExpect kSubwoofer{30, 1, 4, 0, 50, 1, 2, 0, 3};

// A slope of 0 means bypassed, and bpType follows from which filters are active: 0 for none, 1 for
// the high-pass alone, 2 for the low-pass alone, 3 for both. So 3400 with slope 2 beside a
// low-pass of slope 0 gives 1.
TEST(Crossover, Constructors) {
  ExpectCrossover(Crossover(), {20, 1, 0, 1, 20000, 1, 0, 1, 0});
  ExpectCrossover(Crossover(3400, 3, 2, 20000, 3, 0), {3400, 3, 2, 0, 20000, 3, 0, 1, 1});
  ExpectCrossover(Crossover(20, 2, 0, 1900, 2, 4), {20, 2, 0, 1, 1900, 2, 4, 0, 2});
  ExpectCrossover(Crossover(30, 1, 4, 50, 1, 2), kSubwoofer);
  // A filter on its own starts active, whereas both filters of a plain Crossover() start bypassed.
  FilterParam fresh;
  EXPECT_EQ(fresh.type, 1);
  EXPECT_EQ(fresh.bypass, 0);
}

TEST(Crossover, SettersClampAndKeepBypass) {
  struct FsCase {
    std::int32_t in, hp, lp;
  };
  // The two filters treat a value above the range differently: 20001 sends the high-pass back to
  // 20, but holds the low-pass at 20000. Below the range both go to 20.
  const FsCase fs[] = {{15, 20, 20},         {20, 20, 20},       {1000, 1000, 1000},
                       {20000, 20000, 20000}, {20001, 20, 20000}, {25000, 20, 20000},
                       {-5, 20, 20},          {0, 20, 20}};
  for (const FsCase& c : fs) {
    Crossover x;
    x.SetHpFs(c.in);
    x.SetLpFs(c.in);
    EXPECT_EQ(x.GetHpFs(), c.hp) << c.in;
    EXPECT_EQ(x.GetLpFs(), c.lp) << c.in;
  }
  struct TypeCase {
    std::int32_t in, stored;
  };
  // Types 1 to 3 are kept and the others tried become 1, on either side of the range.
  for (const TypeCase& c : {TypeCase{0, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 1}, {-2, 1}}) {
    Crossover x;
    x.SetHpType(c.in);
    x.SetLpType(c.in);
    EXPECT_EQ(x.GetHpType(), c.stored) << c.in;
    EXPECT_EQ(x.GetLpType(), c.stored) << c.in;
  }
  struct SlopeCase {
    std::int32_t in, stored;
    BOOL bypass;
  };
  // A negative slope is stored as 0, and 0 switches the bypass on; a positive one is stored as
  // given and switches it off. Each case starts with both filters active, so a bypass of 1 can
  // only come from the setter.
  for (const SlopeCase& c : {SlopeCase{-3, 0, 1}, {0, 0, 1}, {1, 1, 0}, {4, 4, 0}, {12, 12, 0}}) {
    Crossover x(30, 1, 4, 50, 1, 2);
    x.SetHpSlope(c.in);
    x.SetLpSlope(c.in);
    EXPECT_EQ(x.GetHpSlope(), c.stored) << c.in;
    EXPECT_EQ(x.GetHpBypass(), c.bypass) << c.in;
    EXPECT_EQ(x.GetLpSlope(), c.stored) << c.in;
    EXPECT_EQ(x.GetLpBypass(), c.bypass) << c.in;
    EXPECT_EQ(x.bpType, 3);  // only the six-value constructor computes it
  }
  Crossover x;
  // The bypass setters store the value as it is: 7 stays 7 and is not turned into 1.
  x.SetHpBypass(0);
  x.SetLpBypass(7);
  EXPECT_EQ(x.GetHpBypass(), 0);
  EXPECT_EQ(x.GetLpBypass(), 7);
}

// The channel keeps the pointer it is given and does not copy the bands, so the array must outlive
// it.
TEST(ChannelConfig, Constructors) {
  EqBand row[3];
  const ChannelConfig value(row, 3, Crossover(), -4.0f, 2.5f, 1, 1);
  EXPECT_EQ(value.eqArray, row);
  EXPECT_EQ(value.eqSize, 3);
  EXPECT_EQ(value.gain, -4.0f);
  EXPECT_EQ(value.delay, 2.5f);
  EXPECT_EQ(value.mute, 1);
  EXPECT_EQ(value.phase, 1);
  EXPECT_TRUE(value.bypass);
  // A channel built on its own starts with phase 1, but the channels of a profile record start
  // with 0.
  const ChannelConfig building;
  EXPECT_EQ(building.phase, 1);
  EXPECT_EQ(building.gain, 0.0f);
  EXPECT_EQ(building.mute, 0);
  // The arguments are gain, Q, frequency and enable, in that order.
  const EqBand band(-3.5f, 2.0f, 1250, false);
  EXPECT_EQ(band.gain, -3.5f);
  EXPECT_EQ(band.q, 2.0f);
  EXPECT_EQ(band.freq, 1250);
  EXPECT_FALSE(band.enable);
}

// A new record must be usable without a call to Reset, with the band pointers already set to its
// own rows.
TEST(DspProfile, FreshRecordHoldsTheDefaults) {
  const auto p = std::make_unique<DspProfile>();
  EXPECT_EQ(p->channelCount, 6);
  const SpeakerCode outputs[6] = {6, 12, 15, 18, 22, 23};
  for (int c = 0; c < 6; ++c) {
    const ChannelConfig& ch = p->channels[c];
    EXPECT_EQ(p->outputs[c], outputs[c]);
    EXPECT_EQ(ch.eqArray, p->bandTable[c]);
    EXPECT_EQ(ch.eqSize, 31);
    EXPECT_TRUE(ch.bypass);
    EXPECT_EQ(ch.gain, 0.0f);
    EXPECT_EQ(ch.delay, 0.0f);
    EXPECT_EQ(ch.mute, 0);
    EXPECT_EQ(ch.phase, 0);
    for (int j = 0; j < 31; ++j) {
      EXPECT_EQ(ch.eqArray[j].gain, 0.0f);
      // Exact comparison works here because the stored value is the same float constant, with no
      // arithmetic in between.
      EXPECT_EQ(ch.eqArray[j].q, 5.8f);
      EXPECT_EQ(ch.eqArray[j].freq, eqmodel::kBandFrequencies[j]);
      EXPECT_TRUE(ch.eqArray[j].enable);
    }
    ExpectCrossover(ch.crossover, c < 4 ? kFullRange : kSubwoofer);
    EXPECT_EQ(p->linkOutputs[c], -1);
    EXPECT_EQ(p->showChEqualizer[c], 0);
  }
  // The loop above compares with the program's own frequency table, so a change in that table
  // would pass it. These two literals pin one entry near the start and the last one.
  EXPECT_EQ(p->bandTable[0][2].freq, 31);
  EXPECT_EQ(p->bandTable[5][30].freq, 20000);
  EXPECT_EQ(p->model, -1);
  EXPECT_EQ(p->masterVersion, -1);
  EXPECT_EQ(p->slaveVersion, -1);
  EXPECT_EQ(p->inputSource, 0);
  EXPECT_EQ(p->mainVolume, -5);
  EXPECT_EQ(p->subVolume, 0);
  EXPECT_EQ(p->targetScene, 0);
  EXPECT_EQ(p->mainVolumeMute, 0);
  EXPECT_EQ(p->currChannel, 0);
  EXPECT_EQ(p->linkMode, 0);
  EXPECT_EQ(p->lockMode, 0);
  EXPECT_EQ(p->inputThreshold, -40);
  EXPECT_EQ(p->powerOffDelay, 0);
  EXPECT_EQ(p->ktvMicVolume, 60);
  EXPECT_EQ(p->ktvMusicVolume, 60);
  EXPECT_EQ(p->ktvHowling, 0);
  EXPECT_EQ(p->ktvReverbTime, 0);
  // Never reset, but initialised when the record is built.
  for (int k = 0; k < 4; ++k) EXPECT_EQ(p->flashVersion[k], 0);
  EXPECT_EQ(p->ktvBassGain, 0);
  EXPECT_EQ(p->ktvTrebleGain, 0);
  // That is 7 x 8 x 6 = 336 trims at 100 and as many phases at 0.
  for (int s = 0; s < 7; ++s)
    for (int i = 0; i < 8; ++i)
      for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(p->mixTrims[s][i][c], 100);
        EXPECT_EQ(p->mixPhases[s][i][c], 0);
      }
}

// The values are bit masks with one bit for each input: 1, 2, 4 and 8 are the first to fourth, and
// 3 = 1 + 2 takes the first two together. Sources 4 and 5 give channels 2 and 3 inputs of their
// own (4 and 8); with the other sources these channels repeat 1 and 2. Channels 4 and 5 have 3 for
// each source.
TEST(DspProfile, ResetGivesTheInputMasksPerSource) {
  const auto p = std::make_unique<DspProfile>();
  const std::int32_t stereo[6] = {1, 2, 1, 2, 3, 3};
  const std::int32_t four[6] = {1, 2, 4, 8, 3, 3};
  for (int s = 0; s < 7; ++s) {
    const std::int32_t* expected = (s == 4 || s == 5) ? four : stereo;
    for (int c = 0; c < 6; ++c) EXPECT_EQ(p->inputs[s][c], expected[c]) << s << "/" << c;
  }
}

// The fields checked below are first moved off their defaults, so that a kept value and a reset
// one can be told apart. The flash versions and the bass and treble gains survive; the others
// checked return to their defaults.
TEST(DspProfile, ResetKeepsWhatItDoesNotOwn) {
  const auto p = std::make_unique<DspProfile>();
  p->flashVersion[2] = 77;
  p->ktvBassGain = 5;
  p->ktvTrebleGain = -3;
  p->mainVolume = -20;
  p->model = 19;
  p->inputs[2][3] = 0;
  p->outputs[1] = 9;
  p->bandTable[3][4].gain = 6.0f;
  p->channels[2].crossover.SetHpSlope(0);
  // Reset has to restore the pointer as well as the band values, or the channel would be left
  // without bands.
  p->channels[4].eqArray = nullptr;
  p->ktvEchoDelay = 120;
  p->Reset();
  EXPECT_EQ(p->flashVersion[2], 77);
  EXPECT_EQ(p->ktvBassGain, 5);
  EXPECT_EQ(p->ktvTrebleGain, -3);
  EXPECT_EQ(p->mainVolume, -5);
  EXPECT_EQ(p->model, -1);
  // Source 2 uses the stereo masks, in which channel 3 has 2.
  EXPECT_EQ(p->inputs[2][3], 2);
  EXPECT_EQ(p->outputs[1], 12);
  EXPECT_EQ(p->bandTable[3][4].gain, 0.0f);
  EXPECT_EQ(p->channels[4].eqArray, p->bandTable[4]);
  EXPECT_EQ(p->ktvEchoDelay, 0);
}

// True selects 6 and false selects 8, yet the record holds six outputs either way. The defaults
// differ in the last two: 19 and 20 in place of 22 and 23, with crossovers to match.
TEST(DspProfile, ChannelCountChoosesTheDefaultPositions) {
  const auto p = std::make_unique<DspProfile>();
  p->SetChannelCount(false);
  EXPECT_EQ(p->channelCount, 8);
  const SpeakerCode eight[6] = {6, 12, 15, 18, 19, 20};
  for (int c = 0; c < 6; ++c) EXPECT_EQ(p->outputs[c], eight[c]);
  // Channel 4 has an active high-pass alone, hence bpType 1; channel 5 passes 70 to 320 with both
  // filters active, hence 3.
  ExpectCrossover(p->channels[4].crossover, {3400, 3, 2, 0, 20000, 3, 0, 1, 1});
  ExpectCrossover(p->channels[5].crossover, {70, 3, 3, 0, 320, 3, 2, 0, 3});
  p->Reset();  // keeps the count
  EXPECT_EQ(p->outputs[4], 19);
  // Setting the count applies the matching defaults at once, with no separate Reset.
  p->SetChannelCount(true);
  EXPECT_EQ(p->channelCount, 6);
  EXPECT_EQ(p->outputs[4], 22);
}

TEST(DspProfile, BandRowsAndCounts) {
  const auto p = std::make_unique<DspProfile>();
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(p->GetEqBands(c), p->bandTable[c]);
    EXPECT_EQ(p->GetEqSize(c), 31);
  }
  // A channel outside 0 to 5 gives a null row together with a size of 0, so a loop over the size
  // does not touch the pointer.
  for (int c : {-1, 6, 7, 100}) {
    EXPECT_EQ(p->GetEqBands(c), nullptr) << c;
    EXPECT_EQ(p->GetEqSize(c), 0) << c;
  }
  // Only sources 2 and 5 have a count, 2 and 4; the rest give 0, as do numbers outside the range.
  const int counts[7] = {0, 0, 2, 0, 0, 4, 0};
  for (int s = 0; s < 7; ++s) EXPECT_EQ(DspProfile::GetInputChannelCount(s), counts[s]) << s;
  EXPECT_EQ(DspProfile::GetInputChannelCount(-1), 0);
  EXPECT_EQ(DspProfile::GetInputChannelCount(9), 0);
}

TEST(DspProfile, CopyChannelCopiesBandsFiltersAndBypassOnly) {
  const auto p = std::make_unique<DspProfile>();
  ChannelConfig& src = p->channels[0];
  ChannelConfig& dst = p->channels[1];
  // Each band gets its own values, so a copy shifted by one would show: band 3 has gain 1.5,
  // frequency 33 and is disabled.
  for (int j = 0; j < 31; ++j) src.eqArray[j] = EqBand(j * 0.5f, 1.0f + j * 0.1f, 30 + j, j % 2 == 0);
  src.crossover = Crossover(80, 2, 4, 5000, 3, 8);
  src.crossover.lp.fs = 25000;  // stored raw, as a profile file may
  src.bypass = false;
  src.gain = -7.0f;
  src.delay = 3.0f;
  src.mute = 1;
  src.phase = 1;
  dst.crossover = Crossover(20, 1, 0, 20000, 2, 0);
  // The target starts with both filters bypassed, so this is 0. The copy works through the
  // setters, which leave bpType alone, and it stays 0 although both filters are active afterwards.
  const std::int32_t oldBpType = dst.crossover.bpType;
  p->CopyChannel(0, 1);
  for (int j = 0; j < 31; ++j) {
    EXPECT_EQ(dst.eqArray[j].gain, j * 0.5f);
    EXPECT_EQ(dst.eqArray[j].freq, 30 + j);
    EXPECT_EQ(dst.eqArray[j].enable, j % 2 == 0);
  }
  // The bands are copied by value: the target still points to its own row, not to the source's.
  EXPECT_EQ(dst.eqArray, p->bandTable[1]);
  EXPECT_EQ(dst.crossover.GetHpType(), 2);
  EXPECT_EQ(dst.crossover.GetLpType(), 3);
  EXPECT_EQ(dst.crossover.GetHpFs(), 80);
  EXPECT_EQ(dst.crossover.GetLpFs(), 20000);  // through the setter's clamp
  EXPECT_EQ(dst.crossover.GetHpSlope(), 4);
  EXPECT_EQ(dst.crossover.GetLpSlope(), 8);
  // Both bypasses are off, in line with the copied slopes 4 and 8.
  EXPECT_EQ(dst.crossover.GetHpBypass(), 0);
  EXPECT_EQ(dst.crossover.GetLpBypass(), 0);
  EXPECT_EQ(dst.crossover.bpType, oldBpType);
  EXPECT_FALSE(dst.bypass);
  // From here on the target's own values must remain, although the source has others for all four.
  EXPECT_EQ(dst.gain, 0.0f);
  EXPECT_EQ(dst.delay, 0.0f);
  EXPECT_EQ(dst.mute, 0);
  EXPECT_EQ(dst.phase, 0);
}

// With a size of 10 the target receives bands 0 to 9. Band 10 holds 5.0 in the source and must
// stay 0 in the target.
TEST(DspProfile, CopyChannelCopiesOnlyTheTargetsBandCount) {
  const auto p = std::make_unique<DspProfile>();
  p->bandTable[2][9].gain = 4.0f;
  p->bandTable[2][10].gain = 5.0f;
  p->channels[3].eqSize = 10;
  p->CopyChannel(2, 3);
  EXPECT_EQ(p->bandTable[3][9].gain, 4.0f);
  EXPECT_EQ(p->bandTable[3][10].gain, 0.0f);
  // A bad index on either side makes the call do nothing, so the earlier copy still stands
  // afterwards.
  p->CopyChannel(2, 6);   // nothing to address
  p->CopyChannel(-1, 3);
  EXPECT_EQ(p->bandTable[3][9].gain, 4.0f);
}

// Copying the members one by one would leave the new record's pointers on the old record's bands,
// and an edit to a scene would change the live settings. Writes are therefore tried in both
// directions: a gain through the copy, a Q through the original.
TEST(DspProfile, CopiesOwnTheirBands) {
  const auto live = std::make_unique<DspProfile>();
  live->bandTable[1][5].gain = 3.0f;
  const auto scene = std::make_unique<DspProfile>(*live);
  for (int c = 0; c < 6; ++c) EXPECT_EQ(scene->channels[c].eqArray, scene->bandTable[c]);
  EXPECT_EQ(scene->GetEqBands(1)[5].gain, 3.0f);
  scene->GetEqBands(1)[5].gain = -9.0f;
  EXPECT_EQ(live->bandTable[1][5].gain, 3.0f);
  live->GetEqBands(2)[0].q = 1.0f;
  EXPECT_EQ(scene->bandTable[2][0].q, 5.8f);

  // Assignment must keep the rule too: the target takes over the values, while its pointers stay
  // on its own table.
  const auto other = std::make_unique<DspProfile>();
  *other = *live;
  for (int c = 0; c < 6; ++c) EXPECT_EQ(other->channels[c].eqArray, other->bandTable[c]);
  other->GetEqBands(2)[0].q = 7.0f;
  EXPECT_EQ(live->bandTable[2][0].q, 1.0f);
  *other = *other;
  // Assigning a record to itself must also leave the pointers in place.
  EXPECT_EQ(other->channels[0].eqArray, other->bandTable[0]);
}

}  // namespace
