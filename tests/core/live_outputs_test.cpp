// The input source and mixing boxes, the current channel, the speaker assignment, its
// reset, and the lock and link buttons with the link dialog, used as a user does.
#include <gtest/gtest.h>

#include "core/speaker_positions.h"
#include "platform/format.h"
#include "tests/app/ui_support.h"
#include "tests/core/live_edit_window.h"
#include "toolkit/list.h"

using namespace DuiLib;
using livetest::AnswerWith;
using Cmds = std::vector<std::string>;

namespace {

// Adds short readers to the live window. Masks and VisibleSpeakers read what the controls show,
// Codes reads the profile, and Sent gives what the processor received, so a test can compare the
// three after one action.
class Outputs : public livetest::LiveEdit {
 protected:
  std::u16string Box(int input, int ch) { return fmt16::FormatW(u"option_ch_in%d_%d", input, ch); }
  // Builds each output's mixing mask from its ticked boxes: input k sets bit k - 1, so inputs 1
  // and 2 together give 3 and input 4 alone gives 8. Inputs count from 1, channels from 0.
  std::vector<int> Masks() {
    std::vector<int> out;
    for (int ch = 0; ch < 6; ++ch) {
      int m = 0;
      for (int k = 1; k <= 4; ++k) m |= Selected(Box(k, ch)) ? 1 << (k - 1) : 0;
      out.push_back(m);
    }
    return out;
  }
  std::vector<int> Codes() { return {Live().outputs, Live().outputs + 6}; }
  // Walks the speakers in ascending order, so an expected list is sorted by speaker code and not
  // by output. The layout has to contain all 24 controls, since Find's result is used directly.
  std::vector<int> VisibleSpeakers() {
    std::vector<int> out;
    for (int k = 1; k <= 24; ++k)
      if (Find(fmt16::FormatW(u"speaker_%d", k))->IsVisible()) out.push_back(k);
    return out;
  }
  // Goes straight to the manager with the menu item's name for the code, without opening the menu.
  // Code 0 empties the output.
  void Assign(int ch, SpeakerCode code) { M().SetOutputValue(ch, SpeakerCodeToMenuItem(code)); }
};

TEST_F(Outputs, InputSourceShowsItsMasksAndSendsItsCode) {
  ASSERT_TRUE(Pick(u"btn_input_source", 2));  // Bluetooth
  // The profile keeps the index in the box while the processor gets a code. Both sources tried
  // here fit 0x51 plus the index: 2 gives 0x53 and 5 gives 0x56.
  EXPECT_EQ(Sent(), Cmds{"Source 0x53"});
  EXPECT_EQ(Live().inputSource, 2);
  EXPECT_EQ(Masks(), (std::vector<int>{1, 2, 1, 2, 3, 3}));
  for (int ch = 0; ch < 6; ++ch) {
    // This source's masks go no higher than 3, so they use inputs 1 and 2 alone, and the boxes of
    // inputs 3 and 4 must be neither visible nor usable.
    for (int k : {3, 4}) {
      EXPECT_FALSE(Find(Box(k, ch))->IsVisible()) << ch << " " << k;
      EXPECT_FALSE(Find(Box(k, ch))->IsEnabled()) << ch << " " << k;
    }
  }
  ASSERT_TRUE(Pick(u"btn_input_source", 5));  // high level
  EXPECT_EQ(Sent(), Cmds{"Source 0x56"});
  EXPECT_EQ(Masks(), (std::vector<int>{1, 2, 4, 8, 3, 3}));
  for (int ch = 0; ch < 6; ++ch) EXPECT_TRUE(Find(Box(3, ch))->IsVisible() && Find(Box(4, ch))->IsEnabled());
  EXPECT_EQ(sim::LiveSettings().source, 0x56);

  // No selection is no source.
  FindAs<CComboUI>(u"btn_input_source")->SelectItem(-1);
  driver::UiDriver::Pump();
  // The profile stays at 5. A stored -1 would point before the start of the mixing arrays, which
  // are indexed by source.
  EXPECT_EQ(Live().inputSource, 5);
  EXPECT_EQ(Sent(), Cmds{});
}

TEST_F(Outputs, SourceChosenWhileDisconnectedIsOnlyStored) {
  M().DisconnectDevice();
  coretest::PumpIdle();
  // Drops the requests of the connection from the trace, so the empty list at the end speaks for
  // the source choice alone.
  sim::ClearTrace();
  ASSERT_TRUE(Pick(u"btn_input_source", 2));
  coretest::PumpIdle();
  EXPECT_EQ(Live().inputSource, 2);
  EXPECT_TRUE(sim::ReceivedRequests().empty());
}

TEST_F(Outputs, MixingBoxesSendTheMaskAndAStartingTrim) {
  ASSERT_TRUE(Pick(u"btn_input_source", 5));
  Sent();
  // mixTrims is indexed by source, input and output, but inputs by source and output. Output 1
  // starts with mask 1, so ticking input 2 makes it 1 | 2 = 3, and the zero level is replaced by
  // 100.
  Live().mixTrims[5][1][0] = 0;  // input 2 has no level in output 1 yet
  Click(Box(2, 0));
  EXPECT_EQ(Sent(), (Cmds{"Mix src5 ch0 0x3", "MixTrim src5 in1 ch0 100"}));
  EXPECT_EQ(Live().inputs[5][0], 3);
  EXPECT_EQ(Live().mixTrims[5][1][0], 100);
  // An input that already has a level keeps it.
  Live().mixTrims[5][2][1] = 45;
  // Output 2 starts with mask 2 and input 3 adds 4, which makes 6. The level of 45 is not zero, so
  // no MixTrim follows.
  Click(Box(3, 1));
  EXPECT_EQ(Sent(), Cmds{"Mix src5 ch1 0x6"});
  EXPECT_EQ(Live().mixTrims[5][2][1], 45);
  // Switched off, an input keeps its level too.
  Click(Box(3, 2));
  // Output 3 took input 3 alone (mask 4), so this click clears its last bit and the mask becomes
  // 0.
  EXPECT_EQ(Sent(), Cmds{"Mix src5 ch2 0x0"});
  EXPECT_EQ(Live().inputs[5][2], 0);
  const sim::Settings dev = sim::LiveSettings();
  EXPECT_EQ(dev.mix[5][0], 3);
  EXPECT_EQ(dev.mix[5][2], 0);
  EXPECT_EQ(dev.mix_trim[5][1][0], 100);
  // The other sources' masks stay as they were.
  EXPECT_EQ(Live().inputs[2][0], 1);
}

TEST_F(Outputs, SpeakerButtonsChooseTheCurrentChannel) {
  // The outputs start with the codes 6, 12, 15, 18, 22 and 23, so speaker 12 stands for channel 1.
  Click(u"speaker_12");
  EXPECT_EQ(Live().currChannel, 1);
  EXPECT_TRUE(Selected(u"ch_enable_1"));
  EXPECT_FALSE(Selected(u"ch_enable_0"));
  EXPECT_TRUE(Selected(u"speaker_12"));
  EXPECT_FALSE(Selected(u"speaker_6"));
  Assign(3, 12);
  Sent();
  Click(u"speaker_12");
  EXPECT_EQ(Live().currChannel, 3);  // the last output holding the code
  // The current channel belongs to the window and the profile; choosing it queues no command.
  EXPECT_EQ(Sent(), Cmds{});

  // Linked: both channel buttons and both speakers show.
  Assign(3, 18);
  // With code 18 back on channel 3, speaker 12 means channel 1 alone again. Box 0 in the dialog
  // joins channels 0 and 1.
  LinkThroughDialog({0});
  Click(u"ch_enable_0");
  EXPECT_TRUE(Selected(u"ch_enable_0"));
  EXPECT_TRUE(Selected(u"ch_enable_1"));
  EXPECT_FALSE(Selected(u"ch_enable_2"));
  EXPECT_TRUE(Selected(u"speaker_6"));
  EXPECT_TRUE(Selected(u"speaker_12"));
  EXPECT_FALSE(Selected(u"speaker_15"));
}

TEST_F(Outputs, AssigningASubwooferMirrorsItsLevel) {
  Assign(5, 0);  // while output 6 is empty the two levels stay apart
  TypeReturn(u"edit_ch_volume_4", u"-6");
  TypeReturn(u"edit_ch_volume_5", u"-3");
  // Taking the focus away runs the edit's killfocus now, so anything it commits is drained by the
  // next Sent() and cannot turn up among the commands of the assignment.
  M().paintManager->SetFocus(nullptr);
  Sent();
  ASSERT_FLOAT_EQ(Live().channels[4].gain, -6.0f);
  Assign(5, 23);
  // The output just assigned sets the level: channel 5's -3 dB replaces the -6 dB of channel 4.
  // Trims travel as positive attenuation, so -3 dB reads 3, first for the output itself and then
  // for its partner.
  EXPECT_EQ(Sent(), (Cmds{"Type ch5 23", "HP ch5 f30 s4 t1", "LP ch5 f50 s2 t1", "Trim ch5 3", "Trim ch4 3"}));
  EXPECT_FLOAT_EQ(Live().channels[4].gain, -3.0f);
  EXPECT_EQ(Text(u"edit_ch_volume_4"), u"-3dB");
  EXPECT_EQ(Live().currChannel, 5);
  EXPECT_EQ(Text(u"ch_output_btn_5"), u"Sub right");
  EXPECT_EQ(Text(u"hp_freq"), u"30Hz");

  // A submenu title is no speaker.
  M().SetOutputValue(2, u"output_menu_front");
  // Channel 9 is outside the six outputs, so even a real speaker item must be ignored.
  M().SetOutputValue(9, u"output_menu_front_left_all_freq");
  EXPECT_EQ(Sent(), Cmds{});
  EXPECT_EQ(Live().outputs[2], 15);
  const sim::Settings dev = sim::LiveSettings();
  EXPECT_EQ(dev.ch[5].speaker, 23);
  EXPECT_EQ(dev.ch[4].trim_int, 3);
}

TEST_F(Outputs, ResetAssignsDefaultsOrEmptiesOrNothing) {
  // Codes 1 and 7 differ from the defaults yet still form a pair that can be linked, so the reset
  // has both an assignment and a link to undo.
  Assign(0, 1);
  Assign(1, 7);
  LinkThroughDialog({0});
  TypeReturn(u"edit_ch_volume_4", u"-9");
  M().paintManager->SetFocus(nullptr);
  Sent();

  AnswerWith(u"cancel_btn");
  Click(u"btn_reset_output");
  EXPECT_EQ(Sent(), Cmds{});
  EXPECT_EQ(Live().linkMode, 1);

  AnswerWith(u"confirm_btn");  // "${default}"
  Click(u"btn_reset_output");
  EXPECT_EQ(Codes(), (std::vector<int>{6, 12, 15, 18, 22, 23}));
  EXPECT_EQ(Live().linkMode, 0);
  EXPECT_EQ(Live().lockMode, 0);
  for (int ch = 0; ch < 6; ++ch) EXPECT_EQ(Live().linkOutputs[ch], -1);
  EXPECT_FALSE(Selected(u"btn_link_output"));
  EXPECT_FALSE(Selected(u"btn_lock_output"));
  EXPECT_TRUE(Find(u"ch_output_btn_0")->IsEnabled());
  EXPECT_EQ(Live().currChannel, 0);
  EXPECT_FLOAT_EQ(Live().channels[5].gain, Live().channels[4].gain);
  EXPECT_EQ(Live().channels[0].crossover.GetHpSlope(), 0);
  EXPECT_EQ(Live().channels[4].crossover.GetHpFs(), 30);
  EXPECT_EQ(VisibleSpeakers(), (std::vector<int>{6, 12, 15, 18, 22, 23}));
  Cmds sent = Sent();
  // Checked before the indexing below: on a shorter list sent.size() - 3 would wrap round to a
  // huge unsigned index.
  ASSERT_GE(sent.size(), 3u);
  EXPECT_EQ(sent[0], "Type ch0 6");
  EXPECT_EQ(sent[sent.size() - 3], "Lock 0");
  EXPECT_EQ(sent[sent.size() - 2], "Link 0 []");
  // The reset leaves the subwoofer level alone: the -9 dB typed for channel 4 is also channel 5's,
  // hence 9 9 at the end.
  EXPECT_EQ(sent.back(), "Trim ch0-5 0 0 0 0 9 9");

  AnswerWith(u"third_btn");  // "${emptied}"
  Click(u"btn_reset_output");
  EXPECT_EQ(Codes(), (std::vector<int>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(VisibleSpeakers(), std::vector<int>{});
  EXPECT_EQ(Text(u"ch_output_btn_3"), u"None");
  sent = Sent();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), "Trim ch0-5 0 0 0 0 9 9");
  const sim::Settings dev = sim::LiveSettings();
  for (int ch = 0; ch < 6; ++ch) EXPECT_EQ(dev.ch[ch].speaker, 0) << ch;
}

TEST_F(Outputs, LockAlwaysSendsItsState) {
  AnswerWith(u"cancel_btn");
  Click(u"btn_lock_output");
  // The command carries the state after the question, changed or not: cancelling sends 0 while
  // unlocked and, further down, 1 while locked.
  EXPECT_EQ(Sent(), Cmds{"Lock 0"});
  EXPECT_FALSE(Selected(u"btn_lock_output"));
  AnswerWith(u"confirm_btn");
  Click(u"btn_lock_output");
  EXPECT_EQ(Sent(), Cmds{"Lock 1"});
  EXPECT_TRUE(Selected(u"btn_lock_output"));
  for (int ch = 0; ch < 6; ++ch) EXPECT_FALSE(Find(fmt16::FormatW(u"ch_output_btn_%d", ch))->IsEnabled());
  AnswerWith(u"cancel_btn");
  Click(u"btn_lock_output");
  EXPECT_EQ(Sent(), Cmds{"Lock 1"});
  EXPECT_EQ(Live().lockMode, 1);
  EXPECT_EQ(sim::LiveSettings().lock, 1);

  // Unlocking while linked unlinks first.
  LinkThroughDialog({1});
  Sent();
  AnswerWith(u"confirm_btn");
  Click(u"btn_lock_output");
  // Linking also locks, so the way back releases the link before the lock.
  EXPECT_EQ(Sent(), (Cmds{"Link 0 []", "Lock 0"}));
  EXPECT_EQ(Live().linkMode, 0);
  EXPECT_EQ(Live().linkOutputs[2], -1);
  EXPECT_FALSE(Selected(u"btn_link_output"));
  EXPECT_TRUE(Find(u"ch_output_btn_2")->IsEnabled());
}

TEST_F(Outputs, LinkingCopiesEachPairAndLocks) {
  Click(u"ch_enable_0");
  TypeLeave(u"eq_gain_6", u"4");
  Pick(u"hp_slop", 2);
  Click(u"ch_enable_2");
  TypeLeave(u"eq_gain_9", u"-2");
  Sent();
  LinkThroughDialog({0, 1});
  // Each pair is listed as source, then target. The copied gains and filters are not sent one by
  // one; these two commands are all that goes out.
  EXPECT_EQ(Sent(), (Cmds{"Link 1 [0 1 2 3]", "Lock 1"}));
  // Each entry holds the partner's channel, or -1 without a link, so both halves of a pair must
  // name each other.
  EXPECT_EQ(std::vector<int>(Live().linkOutputs, Live().linkOutputs + 6), (std::vector<int>{1, 0, 3, 2, -1, -1}));
  EXPECT_FLOAT_EQ(Live().channels[1].eqArray[6].gain, 4.0f);
  EXPECT_EQ(Live().channels[1].crossover.GetHpSlope(), 2);
  EXPECT_EQ(Live().channels[1].bypass, Live().channels[0].bypass);
  EXPECT_FLOAT_EQ(Live().channels[3].eqArray[9].gain, -2.0f);
  EXPECT_TRUE(Selected(u"btn_link_output"));
  EXPECT_TRUE(Selected(u"btn_lock_output"));
  EXPECT_TRUE(Selected(u"ch_enable_2") && Selected(u"ch_enable_3"));
  const sim::Settings dev = sim::LiveSettings();
  EXPECT_EQ(dev.link.on, 1);
  // Counts pairs, not channels: four linked outputs give 2.
  EXPECT_EQ(dev.link.count, 2);

  // Right to left: the right-side output is the source.
  TypeLeave(u"eq_gain_11", u"5");  // channel 2, and its partner 3
  Click(u"ch_enable_5");
  TypeLeave(u"eq_gain_1", u"-6");
  Sent();
  LinkThroughDialog({0, 1, 2}, true);  // unticks CH2 -> CH1 and CH4 -> CH3, ticks CH6 -> CH5
  // The source still comes first, so 5 precedes 4 and channel 4 takes over the -6 dB of band 1.
  EXPECT_EQ(Sent(), (Cmds{"Link 1 [5 4]", "Lock 1"}));
  EXPECT_FLOAT_EQ(Live().channels[4].eqArray[1].gain, -6.0f);
  EXPECT_EQ(Live().linkOutputs[0], -1);

  // The dialog confirmed with no pair unlinks and unlocks.
  LinkThroughDialog({2});  // the open box was selected: this unticks it
  // The lock goes first here, the reverse of the order the lock button uses.
  EXPECT_EQ(Sent(), (Cmds{"Lock 0", "Link 0 []"}));
  EXPECT_EQ(Live().linkMode, 0);
  EXPECT_EQ(Live().lockMode, 0);
  EXPECT_TRUE(Find(u"ch_output_btn_0")->IsEnabled());

  // Cancelled, nothing changes.
  uitest::AnswerNextModal([](CWindowWnd* w) { uitest::Click(w, u"cancel_btn"); });
  Click(u"btn_link_output");
  EXPECT_EQ(Sent(), Cmds{});
}

TEST_F(Outputs, NoMirroredPairIsNotLinkable) {
  // Channels 0 to 2 get the codes 19, 20 and 21 and the rest are emptied. None of these mirrors
  // another, so there is no pair to offer.
  for (int ch = 0; ch < 6; ++ch) Assign(ch, ch < 3 ? 19 + ch : 0);
  Sent();
  // The checks on the box run inside the handler, so without this flag the test would pass even if
  // no box opened.
  bool told = false;
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    told = true;
    // Compares the first 23 characters, so the rest of the sentence may change freely.
    EXPECT_EQ(uitest::Text(w, u"MessageText").substr(0, 23), u"No outputs can be linke");
    uitest::Click(w, u"confirm_btn");
  });
  Click(u"btn_link_output");
  EXPECT_TRUE(told);
  EXPECT_EQ(Sent(), Cmds{"Link 0 []"});
  EXPECT_FALSE(Selected(u"btn_link_output"));
  EXPECT_EQ(Live().linkMode, 0);
}

}  // namespace
