/*
 * Drives the message box through its real window and checks the value that each way of closing it
 * returns. ShowMsgWnd and ShowMsgWndEx block until the box closes, so every test first registers a
 * handler with AnswerNextModal, which runs while the box is open and has to end it. Captions and
 * texts pass through the shared LanguageTexts instance.
 */
#include "app/shell/msg_wnd.h"

#include <gtest/gtest.h>

#include <QEventLoop>

#include <atomic>
#include <thread>

#include "platform/wstr.h"
#include "tests/app/ui_support.h"
#include "tests/support/pump.h"

using namespace DuiLib;

namespace {

class MsgBox : public ::testing::Test {
 protected:
  void SetUp() override {
    uitest::SetUpSkin();
    // The language is shared state that one test switches to cn_zh, so each test starts by setting
    // it again.
    LanguageTexts::Instance().SetLanguage(u"en");
  }
};

// Lookup keys, not finished captions: in English they show as Default, Cancel and Clear all.
const char16_t* const kThree[3] = {u"${default}", u"${cancel}", u"${emptied}"};

// The result does not follow the buttons' order: confirm gives 1, cancel and the close button give
// 0, third gives 2. A count of 0 in the table selects ShowMsgWnd, which has no third button.
TEST_F(MsgBox, EachButtonClosesWithItsResult) {
  struct Case {
    const char16_t* button;
    int count;
    int expected;
  } cases[] = {
      {u"confirm_btn", 3, 1}, {u"cancel_btn", 3, 0}, {u"third_btn", 3, 2}, {u"closebtn", 3, 0},
      {u"confirm_btn", 0, 1}, {u"cancel_btn", 0, 0}, {u"closebtn", 0, 0},
  };
  for (const auto& c : cases) {
    bool answered = false;
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      answered = true;
      EXPECT_TRUE(uitest::Click(w, c.button)) << wstr::WideToUtf8(c.button);
    });
    const int r = c.count ? ShowMsgWndEx(nullptr, u"${tips}", u"text", kThree, c.count)
                          : ShowMsgWnd(nullptr, u"${tips}", u"question?");
    // Without this, a call that returned 0 and never showed a box would pass the cancel and close
    // rows.
    EXPECT_TRUE(answered);
    EXPECT_EQ(r, c.expected) << wstr::WideToUtf8(c.button) << " count " << c.count;
  }
}

TEST_F(MsgBox, EscapeKeepsItOpenAndTheSystemCloseGivesZero) {
  uitest::AnswerNextModal([](CWindowWnd* w) {
    uitest::Key(w, VK_ESCAPE);
    // Lets a close that the key might have queued take effect before the window is checked. Return
    // is held to the same rule as Escape.
    QCoreApplication::processEvents();
    EXPECT_TRUE(::IsWindow(w->GetHWND()));
    uitest::Key(w, VK_RETURN);
    QCoreApplication::processEvents();
    EXPECT_TRUE(::IsWindow(w->GetHWND()));
    w->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  });
  EXPECT_EQ(ShowMsgWnd(nullptr, u"${tips}", u"text"), 0);
}

TEST_F(MsgBox, ButtonCountsSetCaptionsAndVisibility) {
  struct Case {
    int count;
    bool cancel, third;
  } cases[] = {{1, false, false}, {2, true, false}, {3, true, true}};
  for (const auto& c : cases) {
    uitest::AnswerNextModal([&](CWindowWnd* w) {
      EXPECT_EQ(w->GetWindowText(), u"msgwnd");
      EXPECT_EQ(uitest::Text(w, u"confirm_btn"), u"Default");
      EXPECT_EQ(uitest::Visible(w, u"confirm_btn"), true);
      EXPECT_EQ(uitest::Visible(w, u"cancel_btn"), c.cancel) << c.count;
      EXPECT_EQ(uitest::Visible(w, u"third_btn"), c.third) << c.count;
      if (c.cancel) {
        EXPECT_EQ(uitest::Text(w, u"cancel_btn"), u"Cancel");
      }
      if (c.third) {
        EXPECT_EQ(uitest::Text(w, u"third_btn"), u"Clear all");
      }
      // The value given to Close becomes the result of the blocked ShowMsgWndEx call below.
      w->Close(1);
    });
    EXPECT_EQ(ShowMsgWndEx(nullptr, u"${tips}", u"text", kThree, c.count), 1);
  }
}

TEST_F(MsgBox, TitlesAndTextsGoThroughTheLanguageLookup) {
  uitest::AnswerNextModal([](CWindowWnd* w) {
    EXPECT_EQ(uitest::Text(w, u"MessageTitle"), u"Notice");
    EXPECT_EQ(uitest::Text(w, u"MessageText"), u"The DSP has been disconnected.");
    EXPECT_EQ(uitest::Text(w, u"confirm_btn"), u"OK");  // the layout's own caption
    EXPECT_TRUE(uitest::Visible(w, u"cancel_btn"));
    EXPECT_FALSE(uitest::Visible(w, u"third_btn"));
    w->Close(0);
  });
  ShowMsgWnd(nullptr, u"${tips}", u"${device_plugout}");

  // A finished text passes unchanged; an empty title keeps the layout's.
  LanguageTexts::Instance().SetLanguage(u"cn_zh");
  uitest::AnswerNextModal([](CWindowWnd* w) {
    EXPECT_EQ(uitest::Text(w, u"MessageTitle"), u"提示");
    EXPECT_EQ(uitest::Text(w, u"MessageText"), u"Scene 3 is empty (already formatted)");
    w->Close(0);
  });
  ShowMsgWnd(nullptr, u"", u"Scene 3 is empty (already formatted)");
}

TEST_F(MsgBox, AWorkerThreadsBoxRunsOnTheUiThreadWhileTheWorkerWaits) {
  std::atomic<bool> done{false};
  std::atomic<int> result{-1};
  std::atomic<bool> onUiThread{false};
  uitest::AnswerNextModal([&](CWindowWnd* w) {
    onUiThread = IsUiThread();
    uitest::Click(w, u"confirm_btn");
  });
  std::thread worker([&] {
    // With a count of 1 the second and third captions may be null.
    const char16_t* const one[3] = {u"${confirm}", nullptr, nullptr};
    result = ShowMsgWndEx(nullptr, u"${tips}", u"${device_plugout}", one, 1);
    done = true;
  });
  // This thread has to pump messages before it joins: the box runs here, so joining first would
  // leave both threads waiting. The worker stores its result before done, so the result is ready
  // when the pump ends.
  testsupport::PumpUntil([&] { return done.load(); }, "the worker's message box to end");
  worker.join();
  EXPECT_TRUE(onUiThread);
  EXPECT_EQ(result, 1);
}

TEST_F(MsgBox, TheOwnerIsDisabledWhileTheBoxRuns) {
  uitest::AnswerNextModal([](CWindowWnd* outer) {
    HWND owner = outer->GetHWND();
    // Registered inside the outer box's handler, just before the nested call, so that it answers
    // the inner box. The owner must be disabled during that call and enabled again once it
    // returns, or the outer box could not be clicked.
    uitest::AnswerNextModal([owner](CWindowWnd* inner) {
      EXPECT_FALSE(CWindowWnd::FromHandle(owner)->IsWindowEnabled());
      uitest::Click(inner, u"third_btn");
    });
    const char16_t* const three[3] = {u"a", u"b", u"c"};
    EXPECT_EQ(ShowMsgWndEx(owner, u"inner", u"nested", three, 3), 2);
    EXPECT_TRUE(CWindowWnd::FromHandle(owner)->IsWindowEnabled());
    uitest::Click(outer, u"confirm_btn");
  });
  EXPECT_EQ(ShowMsgWnd(nullptr, u"outer", u"text"), 1);
}

}  // namespace
