/*
 * Checks the numbering of speaker positions, codes 0 to 24, from plain lookup to the rules built
 * on it. The first two tests need the table that InitSpeakerCodeMap fills, and their fixture
 * builds and clears it around each of them. The rest do without that fixture: text keys, mirror
 * codes and crossover presets come first, then DspProfile, which applies the codes on its six
 * outputs to decide conflicts and links. Code 0 is the empty position and also the mirror result
 * for codes without a partner.
 */
#include "core/speaker_positions.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/dsp_profile.h"

namespace {

class SpeakerMap : public ::testing::Test {
 protected:
  void SetUp() override { InitSpeakerCodeMap(); }
  void TearDown() override { ClearSpeakerCodeMap(); }
};

// Turns null into a visible text, so that a null result and an empty string compare as different
// values; building a u16string from null would be undefined.
std::u16string Str(const char16_t* s) { return s == nullptr ? u"<none>" : std::u16string(s); }

TEST_F(SpeakerMap, CodesAndItemsMapBothWays) {
  struct Case {
    SpeakerCode code;
    const char16_t* item;
    const char16_t* text;
  };
  const Case cases[] = {
      {0, u"output_item_empty", u"${empty}"},
      {1, u"output_menu_front_left_high_freq", u"${front_left_tweeter}"},
      {6, u"output_menu_front_left_all_freq", u"${front_left_full}"},
      {11, u"output_menu_front_right_mid_low_freq", u"${front_right_mid_woof}"},
      {14, u"output_menu_rear_left_low_freq", u"${rear_left_woofer}"},
      {20, u"output_menu_center_low_freq", u"${center_woofer}"},
      {22, u"output_menu_subwoof_left", u"${left_subwoofer_freq}"},
      {24, u"output_menu_subwoof_low", u"${subwoofer_freq}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Str(SpeakerCodeToMenuItem(c.code)), c.item) << c.code;
    EXPECT_EQ(Str(SpeakerCodeToText(c.code)), c.text) << c.code;
    EXPECT_EQ(MenuItemToSpeakerCode(c.item), c.code) << c.code;
  }
  // Going from code to item and back also proves that no two codes share an item. The ASSERT stops
  // the test before a null item is passed on.
  for (SpeakerCode code = 0; code <= 24; ++code) {
    ASSERT_NE(SpeakerCodeToMenuItem(code), nullptr) << code;
    EXPECT_EQ(MenuItemToSpeakerCode(SpeakerCodeToMenuItem(code)), code);
  }
  for (SpeakerCode code : {-1, 25, 100}) {
    EXPECT_EQ(SpeakerCodeToMenuItem(code), nullptr) << code;
    EXPECT_EQ(SpeakerCodeToText(code), nullptr) << code;
  }
  // The lookup needs the exact whole name: a group name, or a known item with one extra character,
  // gives -1.
  for (const char16_t* item : {u"output_menu_front", u"output_menu_subwoof", u"", u"nothing",
                               u"output_item_empty_"}) {
    EXPECT_EQ(MenuItemToSpeakerCode(item), -1) << Str(item).size();
  }
}

// TearDown clears the map once more after this test, so clearing an already empty map has to work.
// Even code 0 and the empty item depend on the table.
TEST_F(SpeakerMap, ClearedMapKnowsNothing) {
  ClearSpeakerCodeMap();
  EXPECT_EQ(SpeakerCodeToMenuItem(6), nullptr);
  EXPECT_EQ(SpeakerCodeToText(0), nullptr);
  EXPECT_EQ(MenuItemToSpeakerCode(u"output_item_empty"), -1);
}

// Group names such as output_menu_front have a short key and an empty full key, while an unknown
// name gives null for both.
TEST(SpeakerItems, TextKeys) {
  struct Case {
    const char16_t* item;
    const char16_t* shortKey;
    const char16_t* fullKey;
  };
  const Case cases[] = {
      {u"output_menu_front", u"${front}", u""},
      {u"output_menu_rear_right", u"${right}", u""},
      {u"output_menu_front_left_mid_high_freq", u"${midrange_tweeter}", u"${front_left_mid_twee}"},
      {u"output_menu_center_low_freq", u"${midrange}", u"${center_woofer}"},
      {u"output_menu_subwoof_right", u"${right_subwoofer}", u"${right_subwoofer_freq}"},
      {u"output_item_empty", u"${empty}", u"${empty}"},
      {u"", nullptr, nullptr},
      {u"output_menu", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Str(GetMenuItemShortText(c.item)), Str(c.shortKey)) << Str(c.item).size();
    EXPECT_EQ(Str(GetMenuItemFullText(c.item)), Str(c.fullKey)) << Str(c.item).size();
  }
}

TEST(SpeakerCodes, Mirrors) {
  // Indexed by code. Codes 1 to 6 pair with 7 to 12, 13 to 15 with 16 to 18, and 22 with 23. The
  // others give 0, as do codes out of range, so a search for a partner must treat 0 as none.
  const SpeakerCode expected[25] = {0, 7,  8,  9,  10, 11, 12, 1, 2, 3,  4,  5,  6,
                                    16, 17, 18, 13, 14, 15, 0,  0, 0, 23, 22, 0};
  for (SpeakerCode code = 0; code <= 24; ++code) {
    EXPECT_EQ(GetMirrorSpeakerCode(code), expected[code]) << code;
  }
  EXPECT_EQ(GetMirrorSpeakerCode(-1), 0);
  EXPECT_EQ(GetMirrorSpeakerCode(25), 0);
}

TEST(SpeakerCodes, DefaultCrossovers) {
  struct Case {
    SpeakerCode code;
    std::int32_t hpFs, hpSlope, lpFs, lpSlope, type, bpType;
  };
  // A slope of 0 means that side is bypassed, and in these rows bpType agrees: 0 with both sides
  // bypassed, 1 with just the high-pass active, 3 with both active. Code 2 is thus a band from 600
  // to 1900. Codes out of range get the same values as code 0.
  const Case cases[] = {
      {0, 20, 0, 20000, 0, 3, 0},    {1, 3400, 2, 20000, 0, 3, 1}, {2, 600, 2, 1900, 2, 3, 3},
      {3, 70, 3, 320, 2, 3, 3},      {4, 600, 2, 20000, 0, 3, 1},  {5, 70, 2, 1900, 2, 3, 3},
      {6, 20, 0, 20000, 0, 3, 0},    {12, 20, 0, 20000, 0, 3, 0},  {15, 20, 0, 20000, 0, 3, 0},
      {18, 20, 0, 20000, 0, 3, 0},   {21, 20, 0, 20000, 0, 3, 0},  {19, 3400, 2, 20000, 0, 3, 1},
      {20, 70, 3, 320, 2, 3, 3},     {22, 30, 4, 50, 2, 1, 3},     {23, 30, 4, 50, 2, 1, 3},
      {24, 30, 4, 50, 2, 1, 3},      {-1, 20, 0, 20000, 0, 3, 0},  {30, 20, 0, 20000, 0, 3, 0},
  };
  for (const Case& c : cases) {
    const Crossover x = GetSpeakerCrossover(c.code);
    EXPECT_EQ(x.GetHpFs(), c.hpFs) << c.code;
    EXPECT_EQ(x.GetHpSlope(), c.hpSlope) << c.code;
    EXPECT_EQ(x.GetLpFs(), c.lpFs) << c.code;
    EXPECT_EQ(x.GetLpSlope(), c.lpSlope) << c.code;
    EXPECT_EQ(x.GetHpType(), c.type) << c.code;
    EXPECT_EQ(x.GetLpType(), c.type) << c.code;
    EXPECT_EQ(x.bpType, c.bpType) << c.code;
    EXPECT_EQ(x.GetHpBypass(), c.hpSlope == 0 ? 1 : 0) << c.code;
    EXPECT_EQ(x.GetLpBypass(), c.lpSlope == 0 ? 1 : 0) << c.code;
  }
}

struct AllowedCase {
  SpeakerCode outputs[6];
  SpeakerCode code;
  int ch;
  bool allowed;
};

// Two codes of the same position clash when they share a range bit. The asking channel's own code
// is left out of that comparison, so channel 0 may swap 6 for 3. The mono subwoofer check does
// count it: channel 4 can't trade its 22 for 24 while channel 5 holds 23.
TEST(SpeakerCodes, ConflictRule) {
  const AllowedCase cases[] = {
      // Channel 0 itself holds 6: any front-left code is allowed for it.
      {{6, 12, 15, 18, 22, 23}, 1, 0, true},
      {{6, 12, 15, 18, 22, 23}, 3, 0, true},
      {{6, 12, 15, 18, 22, 23}, 6, 0, true},
      // Channel 0's full range (bits 7) blocks every front-left code elsewhere.
      {{6, 12, 15, 18, 22, 23}, 3, 1, false},
      {{6, 12, 15, 18, 22, 23}, 1, 2, false},
      // The other side and other positions are free.
      {{6, 12, 15, 18, 22, 23}, 19, 1, true},
      {{6, 12, 15, 18, 22, 23}, 7, 1, true},
      {{6, 12, 15, 18, 22, 23}, 13, 0, false},
      // Mono subwoofer is refused while left and right are both held.
      {{6, 12, 15, 18, 22, 23}, 24, 4, false},
      {{6, 12, 15, 18, 22, 23}, 24, 5, false},
      {{6, 12, 15, 18, 22, 23}, 24, 0, false},
      {{6, 12, 15, 18, 22, 23}, 22, 4, true},  // 23 on channel 5 does not block 22
      {{6, 12, 15, 18, 22, 23}, 23, 5, true},
      {{6, 12, 15, 18, 22, 23}, 22, 5, false},  // channel 4 already holds 22
      // High, mid and low coexist; mid-high excludes high and mid; mid-low mid and low.
      {{1, 2, 0, 0, 0, 0}, 3, 2, true},
      {{1, 0, 0, 0, 0, 0}, 4, 1, false},
      {{2, 0, 0, 0, 0, 0}, 5, 1, false},
      {{3, 0, 0, 0, 0, 0}, 4, 1, true},
      {{4, 0, 0, 0, 0, 0}, 5, 1, false},  // both hold the mid range
      {{1, 0, 0, 0, 0, 0}, 5, 1, true},
      {{5, 0, 0, 0, 0, 0}, 2, 1, false},
      // Code 0 has no bits: always allowed, and never blocks.
      {{6, 12, 15, 18, 22, 23}, 0, 3, true},
      {{0, 0, 0, 0, 0, 0}, 6, 3, true},
      {{9, 9, 9, 9, 9, 9}, 25, 0, true},
  };
  const auto p = std::make_unique<DspProfile>();
  for (const AllowedCase& c : cases) {
    for (int k = 0; k < 6; ++k) p->outputs[k] = c.outputs[k];
    EXPECT_EQ(p->IsSpeakerCodeAllowed(c.code, c.ch), c.allowed)
        << "code " << c.code << " ch " << c.ch << " outputs[0] " << c.outputs[0];
  }
}

TEST(SpeakerCodes, UsedAndLinkable) {
  const auto p = std::make_unique<DspProfile>();
  // The checks before the table run on a new profile, so they depend on its default outputs.
  EXPECT_TRUE(p->IsSpeakerCodeUsed(22));
  EXPECT_TRUE(p->IsSpeakerCodeUsed(6));
  EXPECT_FALSE(p->IsSpeakerCodeUsed(0));
  EXPECT_FALSE(p->IsSpeakerCodeUsed(24));
  EXPECT_TRUE(p->IsLinkable());  // 6 and 12 mirror each other

  struct Case {
    SpeakerCode outputs[6];
    bool linkable;
  };
  // One mirrored pair among the six channels is enough, adjacent or not: 13 on channel 0 and 16 on
  // channel 3. Empty channels don't pair up although 0 mirrors to 0, and neither do two equal
  // codes.
  const Case cases[] = {
      {{6, 20, 15, 21, 24, 19}, false},  // 15 has no partner, centre codes never do
      {{20, 20, 19, 19, 24, 24}, false},
      {{0, 0, 0, 0, 22, 23}, true},
      {{13, 0, 0, 16, 0, 0}, true},
      {{1, 1, 0, 0, 0, 0}, false},
      {{2, 0, 0, 0, 0, 8}, true},
  };
  for (const Case& c : cases) {
    for (int k = 0; k < 6; ++k) p->outputs[k] = c.outputs[k];
    EXPECT_EQ(p->IsLinkable(), c.linkable) << c.outputs[0] << "," << c.outputs[1];
  }
}

}  // namespace
