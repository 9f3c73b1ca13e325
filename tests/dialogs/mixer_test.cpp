// The input mixer through the test driver: the matrix it shows for each source, switching
// cells, trims by edit, step and slider, the cursor's walk through the cells, and the
// round trip of the whole matrix to the simulated processor.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/shell/log.h"
#include "core/dsp_profile.h"
#include "dialogs/mixer_wnd.h"
#include "tests/dialogs/dialog_fixture.h"
#include "tests/support/log_lines.h"

using namespace DuiLib;
using dlgtest::DialogTest;
using dlgtest::UiDriver;

namespace {

// The two sub-commands MixCommands() picks out; it also stores them as the first number of each
// triple, so the expected lists can tell a mask from a trim.
constexpr std::uint8_t kMixSub = 0x0B;
constexpr std::uint8_t kTrimSub = 0x24;

// Control names put the output before the input, while the model's trims are indexed
// [source][input][output]: Cell(u"box_edit_", 4, 0) gives box_edit_4_0, which shows
// mixTrims[5][0][4].
std::u16string Cell(const char16_t* stem, int o, int i) { return fmt16::FormatW(u"%s%d_%d", stem, o, i); }

class Mixer : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    if (HasFatalFailure()) return;
    DspProfile& p = manager_->currentProfile;
    p.inputSource = 5;
    for (int o = 0; o < 6; ++o) p.inputs[5][o] = 0;
  }
  int Run(int source, const std::function<void(CWindowWnd*)>& act) {
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      const HWND h = w->GetHWND();
      act(w);
      if (::IsWindow(h)) uitest::Click(w, u"confirm_btn");
    });
    return ShowMixerWnd(nullptr, source, manager_.get());
  }
  // The mix and trim commands the processor received, in order, as (sub, output, value).
  static std::vector<std::array<int, 3>> MixCommands() {
    std::vector<std::array<int, 3>> out;
    for (const sim::Request& r : sim::ReceivedRequests()) {
      if (r.mcmd != 1 || r.op != 0xBB) continue;
      if (r.sub == kMixSub) out.push_back({kMixSub, r.data[2], r.data[4]});
      if (r.sub == kTrimSub) out.push_back({kTrimSub, r.data[3], static_cast<std::int8_t>(r.data[5])});
    }
    return out;
  }
  static void WaitCommands(std::size_t n) {
    PumpUntil([&] { return MixCommands().size() >= n; });
  }
  DspProfile& P() { return manager_->currentProfile; }
};

TEST_F(Mixer, ShowsTheSourcesRowsAndShrinksToThem) {
  // Sources 0 and 6 have no rows, yet the dialog must still open, with the whole grid hidden.
  struct Case {
    int source, rows;
    const char16_t* title;
  } cases[] = {{5, 4, u"High level"}, {2, 2, u"Bluetooth"}, {0, 0, u""}, {6, 0, u""}};
  for (const Case& c : cases) {
    Run(c.source, [&](CWindowWnd* w) {
      CPaintManagerUI* pm = uitest::Manager(w);
      const SIZE init = pm->GetInitSize();
      const int k = pm->GetDPIObj()->GetScale();
      const RECT rc = w->GetClientRect();
      EXPECT_EQ(rc.right, (init.cx - 230) * k / 100) << c.source;
      // The layout is drawn for six rows of 83 units, and each missing one shortens the window
      // before scaling: four rows take off 2 * 83 = 166.
      EXPECT_EQ(rc.bottom, (init.cy + (c.rows - 6) * 83) * k / 100) << c.source;
      for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(uitest::Visible(w, fmt16::FormatW(u"left_box_%d", r).c_str()), r < c.rows) << c.source;
        EXPECT_EQ(uitest::Visible(w, Cell(u"box_", 0, r).c_str()), r < c.rows) << c.source;
      }
      for (int col = 0; col < 8; ++col)
        EXPECT_EQ(uitest::Visible(w, fmt16::FormatW(u"column_%d", col).c_str()), col < 6);
      if (c.rows) {
        EXPECT_EQ(uitest::Text(w, u"title_label_1"), std::u16string(c.title) + u"2");
      }
    });
  }
  EXPECT_TRUE(MixCommands().empty());  // building the matrix sends nothing
}

TEST_F(Mixer, SwitchingACellSendsTheMaskThenTheTrim) {
  // Three starting states, one per click below: cell (2,1) off without a trim, cell (3,2) off with
  // trim 40, and cell (4,0) on with trim 70.
  P().mixTrims[5][1][2] = 0;
  P().mixTrims[5][2][3] = 40;
  P().inputs[5][4] = 0b1;
  P().mixTrims[5][0][4] = 70;
  Run(5, [&](CWindowWnd* w) {
    EXPECT_EQ(uitest::Text(w, Cell(u"box_edit_", 4, 0).c_str()), u"70");
    EXPECT_EQ(uitest::Text(w, Cell(u"box_edit_", 2, 1).c_str()), u"0");

    UiDriver::Click(Get(w, Cell(u"box_enable_", 2, 1).c_str()));  // on, trim 0 → 100
    WaitCommands(2);
    EXPECT_EQ(uitest::Text(w, Cell(u"box_edit_", 2, 1).c_str()), u"100");
    UiDriver::Click(Get(w, Cell(u"box_enable_", 3, 2).c_str()));  // on, trim 40 kept
    // One more command, not two: a trim that is kept is not sent again.
    WaitCommands(3);
    UiDriver::Click(Get(w, Cell(u"box_enable_", 4, 0).c_str()));  // off → trim 0
    WaitCommands(5);
    EXPECT_EQ(uitest::Text(w, Cell(u"box_edit_", 4, 0).c_str()), u"0");
    EXPECT_EQ(Get<CSliderUI>(w, Cell(u"box_volume_", 3, 2).c_str())->GetValue(), 40);
  });
  // A mask has bit 1 << input, so input 2 on output 3 gives 0b100. The mask goes out before the
  // trim that follows from it.
  const std::vector<std::array<int, 3>> expected = {
      {kMixSub, 2, 0b10}, {kTrimSub, 2, 100}, {kMixSub, 3, 0b100}, {kMixSub, 4, 0}, {kTrimSub, 4, 0}};
  EXPECT_EQ(MixCommands(), expected);
  const sim::Settings s = sim::LiveSettings();
  EXPECT_EQ(s.mix[5][2], 0b10);
  EXPECT_EQ(s.mix_trim[5][1][2], 100);
  EXPECT_EQ(s.mix[5][4], 0);
  EXPECT_EQ(P().inputs[5][3], 0b100);
  EXPECT_EQ(P().mixTrims[5][0][4], 0);
}

TEST_F(Mixer, EditsClampAndTheEnableFollowsTheValue) {
  P().inputs[5][0] = 0b1;
  P().mixTrims[5][0][0] = 60;
  P().mixTrims[5][1][1] = 0;
  Run(5, [&](CWindowWnd* w) {
    TypeInto(w, Cell(u"box_edit_", 0, 0).c_str(), u"0");  // enabled cell to 0
    // Four commands: the trim 60 on focus, the typed 0, the cleared mask, and the 0 again.
    WaitCommands(4);
    EXPECT_FALSE(Get<COptionUI>(w, Cell(u"box_enable_", 0, 0).c_str())->IsSelected());
    TypeInto(w, Cell(u"box_edit_", 1, 1).c_str(), u"55");  // disabled cell to 55
    // Four more: (0,0) commits as it loses the focus, (1,1) sends its old 0 on gaining it, then
    // come 55 and the mask.
    WaitCommands(8);
    EXPECT_TRUE(Get<COptionUI>(w, Cell(u"box_enable_", 1, 1).c_str())->IsSelected());
    TypeInto(w, Cell(u"box_edit_", 1, 1).c_str(), u"250");  // above the slider's range
    EXPECT_EQ(uitest::Text(w, Cell(u"box_edit_", 1, 1).c_str()), u"100");
    KeyIn(w, Cell(u"box_edit_", 1, 1).c_str(), VK_UP);  // at the maximum: the maximum again
    EXPECT_EQ(uitest::Text(w, Cell(u"box_edit_", 1, 1).c_str()), u"100");
    KeyIn(w, Cell(u"box_edit_", 1, 1).c_str(), VK_DOWN);
    EXPECT_EQ(uitest::Text(w, Cell(u"box_edit_", 1, 1).c_str()), u"99");
    // The clamped 250, the key up and the key down send one trim each, 8 + 3 = 11; the edit keeps
    // the focus throughout, so nothing is re-sent for that.
    WaitCommands(11);
  });
  // Entering an edit re-sends its trim and leaving it commits it again.
  const std::vector<std::array<int, 3>> expected = {
      {kTrimSub, 0, 60},                                         // focus on (0,0)
      {kTrimSub, 0, 0},   {kMixSub, 0, 0},    {kTrimSub, 0, 0},  // 0 commits, clears the bit, 0 again
      {kTrimSub, 0, 0},                                          // (0,0) loses the focus
      {kTrimSub, 1, 0},                                          // focus on (1,1)
      {kTrimSub, 1, 55},  {kMixSub, 1, 0b10},                    // 55 commits, then sets the bit
      {kTrimSub, 1, 100}, {kTrimSub, 1, 100}, {kTrimSub, 1, 99},
      {kTrimSub, 1, 99}};  // the confirm click takes the focus: the edit commits once more
  // The twelfth command comes from the confirm click, which Run() makes after the lambda returns,
  // so it can only be awaited here.
  WaitCommands(expected.size());
  EXPECT_EQ(MixCommands(), expected);
  EXPECT_EQ(sim::LiveSettings().mix_trim[5][1][1], 99);
  EXPECT_EQ(P().mixTrims[5][1][1], 99);
}

TEST_F(Mixer, TheSliderStoresItsValueAndFocusesTheEdit) {
  Run(5, [&](CWindowWnd* w) {
    auto* s = Get<CSliderUI>(w, Cell(u"box_volume_", 5, 3).c_str());
    DragSlider(s, 0.6);
    const int v = s->GetValue();
    ASSERT_GT(v, 0);
    EXPECT_EQ(uitest::Text(w, Cell(u"box_edit_", 5, 3).c_str()), fmt16::FormatW(u"%d", v));
    EXPECT_TRUE(Get<COptionUI>(w, Cell(u"box_enable_", 5, 3).c_str())->IsSelected());
    EXPECT_EQ(uitest::Manager(w)->GetFocus(), Get(w, Cell(u"box_edit_", 5, 3).c_str()));
    PumpUntil([&] { return sim::LiveSettings().mix_trim[5][3][5] == v && sim::LiveSettings().mix[5][5] == 0b1000; });
  });
}

TEST_F(Mixer, TheCursorRunsThroughTheCells) {
  // Left and right move along the outputs and carry over into the next or previous input: right
  // from (5,1) leads to (0,2). The ends join, and the last cell depends on the source: (5,3) for
  // source 5, but (5,1) for source 2 with its two rows.
  struct Case {
    int source, o, i;
    WPARAM key;
    int to_o, to_i;
  } cases[] = {
      {5, 5, 3, VK_RIGHT, 0, 0}, {5, 0, 0, VK_LEFT, 5, 3}, {5, 5, 1, VK_RIGHT, 0, 2},
      {5, 2, 2, VK_LEFT, 1, 2},  {2, 5, 1, VK_RIGHT, 0, 0},
  };
  for (const Case& c : cases) {
    Run(c.source, [&](CWindowWnd* w) {
      KeyIn(w, Cell(u"box_edit_", c.o, c.i).c_str(), c.key);
      EXPECT_EQ(uitest::Manager(w)->GetFocus(), Get(w, Cell(u"box_edit_", c.to_o, c.to_i).c_str()))
          << c.o << "," << c.i;
    });
  }
}

TEST_F(Mixer, APhaseBoxSendsAndStoresNothing) {
  P().mixPhases[5][1][1] = 0;
  Run(5, [&](CWindowWnd* w) {
    UiDriver::Click(Get(w, Cell(u"box_phase_", 1, 1).c_str()));
    // The box toggles on screen only; the model's phase is still 0 at the end.
    EXPECT_TRUE(Get<COptionUI>(w, Cell(u"box_phase_", 1, 1).c_str())->IsSelected());
    // A trim change after it, so that the queue is known to have been worked through.
    UiDriver::Click(Get(w, Cell(u"box_enable_", 0, 0).c_str()));
    WaitCommands(1);
  });
  // Just the mask is expected, as a trim follows an enable only when the cell's trim was 0.
  const std::vector<std::array<int, 3>> expected = {{kMixSub, 0, 0b1}};
  EXPECT_EQ(MixCommands(), expected);
  EXPECT_EQ(P().mixPhases[5][1][1], 0);
}

// The mixer's own log lines keep their wording; a phase toggle writes none.
TEST_F(Mixer, LogLinesKeepTheirWording) {
  char dir[] = "/tmp/zivra_mixer_log_XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/save.log";
  ASSERT_TRUE(InitConsoleWindow(wstr::Utf8ToWide(path).c_str()));
  P().mixTrims[5][0][1] = 0;
  Run(5, [&](CWindowWnd* w) {
    UiDriver::Click(Get(w, Cell(u"box_phase_", 2, 1).c_str()));
    UiDriver::Click(Get(w, Cell(u"box_enable_", 1, 0).c_str()));
    TypeInto(w, Cell(u"box_edit_", 3, 2).c_str(), u"30");
    WaitCommands(5);
  });
  CloseLog();
  const std::vector<std::u16string> lines = testsupport::LogLines(path);
  // The command worker writes some of its lines in pieces, so one of the dialog's lines may
  // follow a piece on the same line; each of the dialog's lines is written whole and ends one.
  auto has = [&](const std::u16string& wanted) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::u16string& line) { return line.ends_with(wanted); });
  };
  for (const char16_t* expected :
       {u"Notify selectchanged", u"selected value 1", u"org channel 1 input = 0x00", u"set channel 1 input = 0x01",
        u"SetInputTrimEdit set in_ch 2 out_ch 3 volume to 30dB", u"set channel 3 input = 0x04"})
    EXPECT_TRUE(has(expected)) << wstr::WideToUtf8(expected);
  for (const std::u16string& line : lines)
    EXPECT_EQ(line.find(u"phase"), std::u16string::npos) << wstr::WideToUtf8(line);
}

TEST_F(Mixer, TheWholeMatrixRoundTripsToTheProcessor) {
  for (int o = 0; o < 6; ++o)
    for (int i = 0; i < 4; ++i) P().mixTrims[5][i][o] = 10 * o + i + 1;
  P().mixPhases[5][2][4] = 1;
  Run(5, [&](CWindowWnd* w) {
    EXPECT_TRUE(Get<COptionUI>(w, Cell(u"box_phase_", 4, 2).c_str())->IsSelected());
    // Every cell on: the trim it shows is the model's, then a new trim per cell.
    for (int o = 0; o < 6; ++o)
      for (int i = 0; i < 4; ++i) {
        UiDriver::Click(Get(w, Cell(u"box_enable_", o, i).c_str()));
        EXPECT_EQ(uitest::Text(w, Cell(u"box_edit_", o, i).c_str()), fmt16::FormatW(u"%d", 10 * o + i + 1));
        TypeInto(w, Cell(u"box_edit_", o, i).c_str(), fmt16::FormatW(u"%d", 50 + o * 4 + i));
      }
    PumpUntil([&] { return sim::LiveSettings().mix_trim[5][3][5] == 50 + 23; });
  });
  const sim::Settings s = sim::LiveSettings();
  for (int o = 0; o < 6; ++o) {
    EXPECT_EQ(s.mix[5][o], 0b1111) << o;
    EXPECT_EQ(P().inputs[5][o], 0b1111) << o;
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(s.mix_trim[5][i][o], 50 + o * 4 + i) << o << "," << i;
      EXPECT_EQ(P().mixTrims[5][i][o], 50 + o * 4 + i);
    }
  }
}

TEST_F(Mixer, ResultsAndCloseFromOutside) {
  EXPECT_EQ(Run(5, [](CWindowWnd*) {}), 1);
  // These two cases register their own handler instead of using Run(), so no confirm click is made
  // and the result comes from the way the window was closed.
  uitest::AnswerNextModal([](CWindowWnd* w) { UiDriver::Key(w, VK_F4, false, true); });
  EXPECT_EQ(ShowMixerWnd(nullptr, 5, manager_.get()), 0);
  uitest::AnswerNextModal([](CWindowWnd* w) {
    EXPECT_EQ(OpenMixerWnd(), w->GetHWND());
    EXPECT_TRUE(CloseMixerWnd(1));
  });
  EXPECT_EQ(ShowMixerWnd(nullptr, 5, manager_.get()), 1);
  EXPECT_EQ(OpenMixerWnd(), nullptr);
  // With no mixer open there is nothing to close, and the call reports that with false.
  EXPECT_FALSE(CloseMixerWnd(1));
}

}  // namespace
