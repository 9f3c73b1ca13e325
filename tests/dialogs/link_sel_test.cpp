// The output link selection dialog on the real skin: which pairs it offers for a set of
// speaker positions, which it opens selected, what the direction options do, and what
// confirm, cancel and close hand back. Driven with clicks through the window's events.
#include "dialogs/link_sel_wnd.h"

#include <gtest/gtest.h>

#include <QDir>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/format.h"
#include "platform/wstr.h"
#include "tests/app/ui_support.h"
#include "tests/support/render.h"

using namespace DuiLib;

namespace {

using Outputs = std::array<SpeakerCode, 6>;
using Links = std::array<std::int32_t, 6>;
// Partners are zero-based output indexes, so 0 already means output 1 and "no partner" needs -1.
constexpr Links kNoLinks = {-1, -1, -1, -1, -1, -1};

// GoogleTest builds a new fixture for each TEST_F, but the cases looped over inside one test share
// these fields, which is why the loops set `count_` again before each run.
class LinkSelect : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::SetUpSkin();
    LanguageTexts::Instance().SetLanguage(u"en");
  }

  // Output i holds speaker code `o[i]` and names output `links[i]` as its partner. Links {1, 0,
  // -1, ...} therefore join outputs 1 and 2, and they open selected only when `linkMode` is 1 as
  // well.
  void SetOutputs(const Outputs& o, int linkMode = 0, const Links& links = kNoLinks) {
    for (int i = 0; i < 6; ++i) {
      profile_.outputs[i] = o[i];
      profile_.linkOutputs[i] = links[i];
    }
    profile_.linkMode = linkMode;
  }

  // The labels of the visible pair boxes, with "*" after a selected one.
  static std::vector<std::string> Shown(CWindowWnd* w) {
    std::vector<std::string> out;
    // Looks at four boxes although no case fills more than three, so a fourth one showing by
    // mistake would appear in the list.
    for (int b = 0; b < 4; ++b) {
      auto* box = dynamic_cast<COptionUI*>(uitest::Find(w, fmt16::FormatW(u"check_box_%d", b).c_str()));
      EXPECT_NE(box, nullptr);
      if (!box || !box->IsVisible()) continue;
      out.push_back(wstr::WideToUtf8(box->GetText()) + (box->IsSelected() ? "*" : ""));
    }
    return out;
  }

  // Opens the dialog, runs `script` on it once it is up, and returns the result.
  int Run(const std::function<void(CWindowWnd*)>& script) {
    // Without this flag a test whose expectations all sit in the script would pass even if the
    // dialog never opened.
    bool ran = false;
    // The answer has to be registered before the dialog is shown, because the call below returns
    // only when the dialog has closed. The script must therefore close the window itself, by a
    // button or by `Close`.
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      ran = true;
      script(w);
    });
    const int r = ShowMsgLinkSelWnd(nullptr, &profile_, &count_, pairs_);
    EXPECT_TRUE(ran);
    return r;
  }

  DspProfile profile_;
  std::int32_t count_ = 77;
  LinkPair pairs_[kMaxLinkPairs] = {};
};

struct OfferCase {
  const char* what;
  Outputs outputs;
  int linkMode;
  Links links;
  std::vector<std::string> left;   // shown on opening
  std::vector<std::string> right;  // shown after "check_box_right"
};

TEST_F(LinkSelect, OffersMirrorPairsInEitherDirection) {
  // Codes 1 and 7, 6 and 12, 14 and 17, 15 and 18, 22 and 23 form pairs, whichever output comes
  // first: {12, 0, 6, ...} gives "CH3 -> CH1". The right direction is a search of its own, not a
  // flipped list: with {6, 6, 12, ...} both left outputs offer CH3, yet CH3 offers only CH1. In
  // the last case outputs 4 and 6 name their partners, but those don't name them back, so no box
  // opens selected.
  const OfferCase cases[] = {
      {"highs, rear lows and subwoofers", {1, 7, 14, 17, 22, 23}, 0, kNoLinks,
       {"CH1 -> CH2", "CH3 -> CH4", "CH5 -> CH6"}, {"CH2 -> CH1", "CH4 -> CH3", "CH6 -> CH5"}},
      {"factory outputs, outputs 1 and 2 linked", {6, 12, 15, 18, 22, 23}, 1, {1, 0, -1, -1, -1, -1},
       {"CH1 -> CH2*", "CH3 -> CH4", "CH5 -> CH6"}, {"CH2 -> CH1*", "CH4 -> CH3", "CH6 -> CH5"}},
      {"links in the table but not linked", {6, 12, 15, 18, 22, 23}, 0, {1, 0, 3, 2, -1, -1},
       {"CH1 -> CH2", "CH3 -> CH4", "CH5 -> CH6"}, {"CH2 -> CH1", "CH4 -> CH3", "CH6 -> CH5"}},
      {"right-side output first", {12, 0, 6, 0, 23, 22}, 1, {2, -1, 0, -1, 5, 4},
       {"CH3 -> CH1*", "CH6 -> CH5*"}, {"CH1 -> CH3*", "CH5 -> CH6*"}},
      {"centre beside an empty output", {19, 0, 21, 24, 0, 20}, 0, kNoLinks, {}, {}},
      {"two left outputs share one right output", {6, 6, 12, 0, 0, 0}, 0, kNoLinks,
       {"CH1 -> CH3", "CH2 -> CH3"}, {"CH3 -> CH1"}},
      {"four candidates, three boxes", {1, 1, 1, 1, 7, 0}, 0, kNoLinks,
       {"CH1 -> CH5", "CH2 -> CH5", "CH3 -> CH5"}, {"CH5 -> CH1"}},
      {"partner table from a damaged file", {6, 12, 15, 18, 22, 23}, 1, {1000000, -7, 6, 2, 4, 4},
       {"CH1 -> CH2", "CH3 -> CH4", "CH5 -> CH6"}, {"CH2 -> CH1", "CH4 -> CH3", "CH6 -> CH5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetOutputs(c.outputs, c.linkMode, c.links);
    count_ = 77;
    const int r = Run([&](CWindowWnd* w) {
      EXPECT_EQ(Shown(w), c.left);
      EXPECT_FALSE(uitest::Visible(w, u"check_box_3"));
      // Going right and back left must restore the labels and the selection marks exactly.
      uitest::Click(w, u"check_box_right");
      EXPECT_EQ(Shown(w), c.right);
      uitest::Click(w, u"check_box_left");
      EXPECT_EQ(Shown(w), c.left);
      uitest::Click(w, u"cancel_btn");
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(count_, 77);  // cancel leaves the caller's count alone
  }
}

// Pairs come back as zero-based indexes in box order, not click order: clicking box 2 and later
// box 0 still gives {0, 1} before {4, 5}. The selection belongs to the box, so box 1 chosen as 2
// to 3 comes back as 3 to 2 once the direction is reversed.
TEST_F(LinkSelect, ConfirmHandsBackTheSelectedPairsInTheChosenDirection) {
  SetOutputs({1, 7, 14, 17, 22, 23});
  struct Case {
    const char* what;
    std::vector<const char16_t*> clicks;
    std::vector<std::pair<int, int>> pairs;
  } cases[] = {
      {"nothing selected", {}, {}},
      {"first and third", {u"check_box_0", u"check_box_2"}, {{0, 1}, {4, 5}}},
      {"selected twice is off", {u"check_box_1", u"check_box_1"}, {}},
      {"reversed keeps the boxes", {u"check_box_1", u"check_box_right"}, {{3, 2}}},
      {"reversed and back", {u"check_box_2", u"check_box_right", u"check_box_0", u"check_box_left"}, {{0, 1}, {4, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A value no case expects, so the "nothing selected" case proves that confirm writes a 0.
    count_ = 77;
    const int r = Run([&](CWindowWnd* w) {
      for (const char16_t* name : c.clicks) EXPECT_TRUE(uitest::Click(w, name));
      uitest::Click(w, u"confirm_btn");
    });
    EXPECT_EQ(r, 1);
    // This stops the test on a mismatch, since the loop below uses `count_` to index both lists.
    ASSERT_EQ(count_, static_cast<int>(c.pairs.size()));
    for (int i = 0; i < count_; ++i) {
      EXPECT_EQ(pairs_[i].from, c.pairs[i].first) << i;
      EXPECT_EQ(pairs_[i].to, c.pairs[i].second) << i;
    }
  }
}

TEST_F(LinkSelect, CloseButtonAndSystemCloseGiveZero) {
  SetOutputs({6, 12, 15, 18, 22, 23}, 1, {1, 0, -1, -1, -1, -1});
  count_ = 5;
  EXPECT_EQ(Run([](CWindowWnd* w) {
              // A box is selected first to show that closing drops the choice instead of handing
              // it back.
              uitest::Click(w, u"check_box_1");
              uitest::Click(w, u"closebtn");
            }),
            0);
  EXPECT_EQ(Run([](CWindowWnd* w) { w->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0); }), 0);
  EXPECT_EQ(count_, 5);
  // The dialog only reads the settings.
  EXPECT_EQ(profile_.linkOutputs[0], 1);
  EXPECT_EQ(profile_.outputs[2], 15);
}

// An empty offer can still be confirmed: the result is 1 as for any confirm, and only the count of
// 0 tells the caller that there is nothing to link.
TEST_F(LinkSelect, WithoutCandidatesConfirmGivesNoPair) {
  SetOutputs({19, 0, 21, 0, 24, 0});
  EXPECT_EQ(Run([](CWindowWnd* w) { uitest::Click(w, u"confirm_btn"); }), 1);
  EXPECT_EQ(count_, 0);
}

TEST_F(LinkSelect, WindowNameClassAndSkin) {
  SetOutputs({6, 12, 15, 18, 22, 23});
  Run([](CWindowWnd* w) {
    EXPECT_EQ(std::u16string(w->GetWindowClassName()), u"CMsgLinkSelWnd");
    // Finds the window by class and title together, so both strings have to match.
    EXPECT_EQ(::FindWindow(u"CMsgLinkSelWnd", u"msgcbwnd"), w->GetHWND());
    w->Close(0);
  });
}

// Pictures in both languages at 100 and 150 %, with one pair selected.
TEST_F(LinkSelect, Renders) {
  const QString dir = testsupport::RenderDir();
  SetOutputs({6, 12, 15, 18, 22, 23}, 1, {1, 0, -1, -1, -1, -1});
  for (const char16_t* lang : {u"en", u"cn_zh"}) {
    LanguageTexts::Instance().SetLanguage(lang);
    for (int dpi : {96, 144}) {
      Run([&](CWindowWnd* w) {
        uitest::Manager(w)->SetDPI(dpi);
        // Lets events queued by the scale change run before the click and the picture.
        QCoreApplication::processEvents();
        uitest::Click(w, u"check_box_2");
        const QImage image = uitest::Render(w);
        EXPECT_FALSE(image.isNull());
        const SIZE init = uitest::Manager(w)->GetInitSize();
        // The initial size is kept at 96 dpi, so at 144 a width of 400 would have to come out as
        // 600.
        EXPECT_EQ(image.width(), init.cx * dpi / 96);
        image.save(dir + QStringLiteral("/link_sel_%1_%2.png")
                             .arg(QString::fromUtf16(lang))
                             .arg(dpi * 100 / 96));
        w->Close(0);
      });
    }
  }
  // The language sits in a shared instance that outlives this fixture, so it is put back for
  // whatever runs next.
  LanguageTexts::Instance().SetLanguage(u"en");
}

}  // namespace
