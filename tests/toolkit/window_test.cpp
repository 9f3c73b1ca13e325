// Windows, modal loops, quit handling and the posted-message dispatcher.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "test_window.h"
#include "tests/support/pump.h"
#include "toolkit/file_dialog.h"

namespace tktest {
namespace {

using driver::UiDriver;

// The tests find the buttons by these names. A click on closebtn closes with result 1, while okbtn
// leaves the closing to the test.
const char16_t* kDialog = uR"(<Window size="200,100"><VerticalLayout>
    <Button name="closebtn" height="20"/><Button name="okbtn" height="20"/>
  </VerticalLayout></Window>)";

// Pumping after each test delivers what is still queued, so late messages do not reach the next
// one.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { UiDriver::Init(); }
  void TearDown() override { UiDriver::Pump(); }
};

// A heap dialog that deletes itself, like the program's dialogs.
TestWindow* NewDialog(const std::u16string& cls = u"DlgWnd") {
  auto* d = new TestWindow(kDialog, cls);
  // From here on the dialog owns itself: the pointer must not be used after DestroyWindow or after
  // ShowModal has returned from a close.
  d->deleteOnFinal = true;
  return d;
}

TEST_F(WindowTest, ShowModalReturnsTheCloseResultAndDisablesTheOwner) {
  TestWindow owner(kDialog, u"OwnerWnd");
  owner.Open();
  TestWindow* dlg = NewDialog();
  dlg->Create(owner, u"msgwnd", WS_POPUP, WS_EX_TOOLWINDOW);
  dlg->CenterWindow();
  bool ownerEnabledInside = true;
  // ShowModal blocks, so everything to be done while it runs is registered beforehand.
  UiDriver::OnNextModal([&](CWindowWnd* w) {
    // Read inside the loop, because the owner is enabled again by the time ShowModal returns.
    ownerEnabledInside = owner.IsWindowEnabled();
    EXPECT_EQ(w, dlg);
    EXPECT_EQ(::FindWindow({}, u"MSGWND"), dlg->GetHWND());  // titles compare without case
    UiDriver::Click(UiDriver::Find(w, u"okbtn"));
    static_cast<CWindowWnd*>(w)->Close(2);
  });
  EXPECT_EQ(dlg->ShowModal(), 2u);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(::FindWindow(u"DlgWnd", {}), nullptr);
  owner.DestroyWindow();
}

TEST_F(WindowTest, FindWindowFindsTheNewestOfTwoWithTheSameTitle) {
  TestWindow* under = NewDialog();
  under->Create(nullptr, u"msgwnd", WS_POPUP, WS_EX_TOOLWINDOW);
  TestWindow* over = NewDialog();
  over->Create(nullptr, u"msgwnd", WS_POPUP, WS_EX_TOOLWINDOW);
  const HWND underHwnd = under->GetHWND();
  EXPECT_EQ(::FindWindow({}, u"msgwnd"), over->GetHWND());
  over->DestroyWindow();
  EXPECT_EQ(::FindWindow({}, u"msgwnd"), underHwnd);
  under->DestroyWindow();
  EXPECT_EQ(::FindWindow({}, u"msgwnd"), nullptr);
}

TEST_F(WindowTest, CloseButtonAndSystemCloseGiveTheirResults) {
  // Only the caption button closes with 1; the two system ways give 0.
  struct Case { const char* how; UINT expect; } cases[] = {{"closebtn", 1}, {"altf4", 0}, {"syscommand", 0}};
  for (const Case& c : cases) {
    TestWindow* dlg = NewDialog();
    dlg->Create(nullptr, u"dlg", WS_POPUP, WS_EX_TOOLWINDOW);
    // Capturing c by reference is sound because the hook runs inside the ShowModal call below,
    // within the same turn of the loop.
    UiDriver::OnNextModal([&](CWindowWnd* w) {
      std::string how = c.how;
      if (how == "closebtn") UiDriver::Click(UiDriver::Find(w, u"closebtn"));
      else if (how == "altf4") UiDriver::Key(w, VK_F4, false, true);
      else ::PostMessage(w->GetHWND(), WM_SYSCOMMAND, SC_CLOSE, 0);
    });
    EXPECT_EQ(dlg->ShowModal(), c.expect) << c.how;
  }
}

TEST_F(WindowTest, ModalLoopsNestAndTheInnerReturnsFirst) {
  std::vector<std::string> order;
  TestWindow* outer = NewDialog();
  outer->Create(nullptr, u"outer", WS_POPUP, 0);
  UiDriver::OnNextModal([&](CWindowWnd* w) {
    TestWindow* inner = NewDialog();
    inner->Create(w->GetHWND(), u"inner", WS_POPUP, 0);
    // A hook serves one modal loop. The outer one has already used its hook, so this one goes to
    // the inner dialog.
    UiDriver::OnNextModal([&](CWindowWnd* iw) {
      order.push_back("inner running");
      iw->Close(7);
    });
    // The inner ShowModal runs inside the outer loop's hook, so the outer dialog cannot be closed
    // with 3 until the inner one has returned 7.
    order.push_back("inner returned " + std::to_string(inner->ShowModal()));
    w->Close(3);
  });
  UINT r = outer->ShowModal();
  order.push_back("outer returned " + std::to_string(r));
  EXPECT_EQ(order, (std::vector<std::string>{"inner running", "inner returned 7", "outer returned 3"}));
}

TEST_F(WindowTest, CloseFromAWorkerThreadEndsTheModalLoop) {
  TestWindow* dlg = NewDialog();
  dlg->Create(nullptr, u"dlg", WS_POPUP, 0);
  // Copied now, since the dialog deletes itself when it closes and dlg may not be asked
  // afterwards.
  HWND h = dlg->GetHWND();
  std::thread worker;
  UiDriver::OnNextModal([&](CWindowWnd* w) {
    worker = std::thread([w] { w->Close(5); });
  });
  EXPECT_EQ(dlg->ShowModal(), 5u);
  worker.join();
  EXPECT_FALSE(::IsWindow(h));
}

TEST_F(WindowTest, QuitEndingANestedLoopIsPostedAgainForTheOuterLoop) {
  TestWindow* dlg = NewDialog();
  dlg->Create(nullptr, u"dlg", WS_POPUP, 0);
  // The quit ends the loop without closing the dialog, which is why DestroyWindow is still called
  // on it at the end.
  UiDriver::OnNextModal([&](CWindowWnd*) { ::PostQuitMessage(4); });
  dlg->ShowModal();
  // Nothing else posts a quit here, so this loop returns only if the modal loop passed the quit on
  // with its code 4.
  EXPECT_EQ(CPaintManagerUI::MessageLoop(), 4);
  dlg->DestroyWindow();
}

TEST_F(WindowTest, MessageLoopRunsUntilQuit) {
  TestWindow w(kDialog);
  w.Open();
  int seen = 0;
  w.onMessage = [&](UINT m, WPARAM wp, LPARAM, BOOL& handled) -> LRESULT {
    if (m == WM_USER + 7) {
      seen += static_cast<int>(wp);
      // The two posts carry 1 and 2, so the sum reaches 3 and the quit is posted only once both
      // have been handled.
      if (seen == 3) ::PostQuitMessage(0);
      handled = TRUE;
    }
    return 0;
  };
  std::thread t([&] {
    ::PostMessage(w.GetHWND(), WM_USER + 7, 1, 0);
    ::PostMessage(w.GetHWND(), WM_USER + 7, 2, 0);
  });
  // Joining before the loop starts shows that posts are queued while nobody is pumping.
  t.join();
  EXPECT_EQ(CPaintManagerUI::MessageLoop(), 0);
  EXPECT_EQ(seen, 3);
  // The handler refers to locals declared after the window, which are destroyed before it, so it
  // is taken out first. The other tests here do the same.
  w.onMessage = nullptr;
  w.DestroyWindow();
}

TEST_F(WindowTest, PostedMessagesKeepTheirOrderPerPosterAcrossThreads) {
  TestWindow w(kDialog);
  w.Open();
  std::vector<std::pair<WPARAM, LPARAM>> got;
  w.onMessage = [&](UINT m, WPARAM wp, LPARAM lp, BOOL& handled) -> LRESULT {
    if (m == WM_USER + 210) {
      got.emplace_back(wp, lp);
      handled = TRUE;
    }
    return 0;
  };
  // 4 threads with 500 posts each make 2000 messages; wParam carries the poster and lParam its
  // running number.
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> ts;
  for (int t = 0; t < kThreads; ++t)
    ts.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) EXPECT_TRUE(::PostMessage(w.GetHWND(), WM_USER + 210, t, i));
    });
  for (auto& t : ts) t.join();
  UiDriver::Pump();
  ASSERT_EQ(got.size(), static_cast<size_t>(kThreads * kEach));
  // Holds the number expected next from each poster. After message 0 of thread 2, next[2] is 1, so
  // a lost, repeated or swapped message fails. How the threads interleave is left open.
  std::vector<LPARAM> next(kThreads, 0);
  for (auto& [t, i] : got) {
    EXPECT_EQ(i, next[t]);
    next[t] = i + 1;
  }
  w.onMessage = nullptr;
  w.DestroyWindow();
}

// Counters at file scope, because the release callbacks are plain functions and cannot capture a
// test's locals. Each test resets the one it uses.
std::atomic<int> g_freed{0};
std::atomic<int> g_after{0};
// Release callback for a record that came from calloc; lParam holds its address.
void CountFree(WPARAM, LPARAM lp) {
  ++g_freed;
  std::free(reinterpret_cast<void*>(lp));
}
void CountAfter(WPARAM, LPARAM lp) {
  ++g_after;
  std::free(reinterpret_cast<void*>(lp));
}

TEST_F(WindowTest, GoneWindowRefusesPostsAndItsPendingRecordsAreFreed) {
  g_freed = 0;
  auto* w = new TestWindow(kDialog);
  w->Open();
  HWND h = w->GetHWND();
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(winmsg::PostRecord(h, WM_USER + 210, 0, reinterpret_cast<LPARAM>(std::calloc(1, 16)), CountFree));
  // Destroyed without pumping first, so the three records are still queued. The count is checked
  // at once: the destruction itself must free them, not a later pump.
  w->DestroyWindow();
  EXPECT_EQ(g_freed.load(), 3);
  void* rec = std::calloc(1, 16);
  EXPECT_FALSE(winmsg::PostRecord(h, WM_USER + 210, 0, reinterpret_cast<LPARAM>(rec), CountFree));
  std::free(rec);  // the poster still owns it
  EXPECT_FALSE(::PostMessage(h, WM_USER, 0, 0));
  EXPECT_FALSE(::IsWindow(h));
  EXPECT_EQ(::SendMessage(h, WM_USER, 0, 0), 0);
  // A pump after the destruction must not release anything a second time, so the count stays at 3.
  UiDriver::Pump();
  EXPECT_EQ(g_freed.load(), 3);
  // deleteOnFinal is not set on this window, so the test deletes it.
  delete w;
}

TEST_F(WindowTest, OwnedRecordsAreReleasedAfterHandling) {
  g_after = 0;
  TestWindow w(kDialog);
  w.Open();
  int handled = 0;
  w.onMessage = [&](UINT m, WPARAM, LPARAM lp, BOOL& h) -> LRESULT {
    if (m == WM_USER + 211) {
      // The handler only looks at the record. It must not free it, since the release callback does
      // so once handling is over.
      EXPECT_NE(lp, 0);
      ++handled;
      h = TRUE;
    }
    return 0;
  };
  EXPECT_TRUE(winmsg::PostOwned(w.GetHWND(), WM_USER + 211, 0, reinterpret_cast<LPARAM>(std::calloc(1, 8)), CountAfter));
  UiDriver::Pump();
  EXPECT_EQ(handled, 1);
  EXPECT_EQ(g_after.load(), 1);
  w.onMessage = nullptr;
  w.DestroyWindow();
}

TEST_F(WindowTest, SendMessageFromAWorkerWaitsForTheResult) {
  TestWindow w(kDialog);
  w.Open();
  w.onMessage = [&](UINT m, WPARAM wp, LPARAM, BOOL& h) -> LRESULT {
    if (m != WM_USER + 9) return 0;
    h = TRUE;
    return static_cast<LRESULT>(wp * 2);
  };
  std::atomic<LRESULT> r{0};
  std::atomic<bool> done{false};
  std::thread t([&] {
    r = ::SendMessage(w.GetHWND(), WM_USER + 9, 21, 0);
    done = true;
  });
  // The UI thread has to keep pumping, because the worker's SendMessage waits for it to handle the
  // message. Joining first would leave both threads waiting for each other.
  testsupport::PumpUntil([&] { return done.load(); }, "the worker's SendMessage to return");
  t.join();
  // The handler doubles the wParam, so 21 comes back as 42.
  EXPECT_EQ(r.load(), 42);
  w.onMessage = nullptr;
  w.DestroyWindow();
}

TEST_F(WindowTest, ModalDialogCanBeRunFromAWorkerThread) {
  // Starts at a value that no close gives here, so a result that was never stored cannot pass for
  // 1.
  std::atomic<UINT> result{99};
  std::atomic<bool> done{false};
  UiDriver::OnNextModal([](CWindowWnd* w) { UiDriver::Click(UiDriver::Find(w, u"closebtn")); });
  std::thread t([&] {
    TestWindow* dlg = NewDialog();
    dlg->Create(nullptr, u"msgwnd", WS_POPUP, WS_EX_TOOLWINDOW);
    result = dlg->ShowModal();
    done = true;
  });
  // The dialog is created and run by the worker, yet the UI thread must go on pumping for it to
  // end, so the join waits until done is set.
  testsupport::PumpUntil([&] { return done.load(); }, "the worker's modal dialog to end");
  t.join();
  EXPECT_EQ(result.load(), 1u);
}

TEST_F(WindowTest, WindowTimersDeliverWmTimer) {
  TestWindow w(kDialog);
  w.Open();
  int ticks = 0;
  w.onMessage = [&](UINT m, WPARAM wp, LPARAM, BOOL& h) -> LRESULT {
    if (m == WM_TIMER && wp == 77) {
      ++ticks;
      // The timer is stopped from within its own second tick; the extra pumps below give a timer
      // of 1 ms the chance to show a third.
      if (ticks == 2) ::KillTimer(w.GetHWND(), 77);
      h = TRUE;
    }
    return 0;
  };
  ASSERT_TRUE(::SetTimer(w.GetHWND(), 77, 1));
  testsupport::PumpUntil([&] { return ticks >= 2; }, "two timer ticks");
  for (int i = 0; i < 20; ++i) UiDriver::Pump();
  EXPECT_EQ(ticks, 2);
  w.onMessage = nullptr;
  w.DestroyWindow();
}

TEST_F(WindowTest, MessagesReachHandleCustomMessageWithTheHandledFlag) {
  TestWindow w(kDialog);
  w.Open();
  std::vector<UINT> seen;
  w.onMessage = [&](UINT m, WPARAM, LPARAM, BOOL& h) -> LRESULT {
    seen.push_back(m);
    // Leaves the message unhandled, so the window's own processing goes on after the hook has seen
    // it.
    h = FALSE;
    return 0;
  };
  ::PostMessage(w.GetHWND(), WM_USER + 250, 0, 0);
  ::PostMessage(w.GetHWND(), WM_DEVICECHANGE, 0x8000, 0);
  UiDriver::Pump();
  // The hook sees the window's other messages too, so only the two posted here are kept before
  // their order is compared.
  std::vector<UINT> mine;
  for (UINT m : seen)
    if (m == WM_USER + 250 || m == WM_DEVICECHANGE) mine.push_back(m);
  EXPECT_EQ(mine, (std::vector<UINT>{WM_USER + 250, WM_DEVICECHANGE}));
  w.onMessage = nullptr;
  w.DestroyWindow();
}

TEST_F(WindowTest, FileDialogsCanBeAnsweredByTheDriver) {
  FileDialogOptions o;
  o.filters = {{u"Scene (*.spf)", u"*.spf"}};
  o.defaultExt = u"spf";
  UiDriver::OnNextFileDialog([](const FileDialogOptions& seen) -> std::optional<CDuiString> {
    EXPECT_EQ(seen.filters.size(), 1u);
    EXPECT_EQ(seen.defaultExt, u"spf");
    return CDuiString(u"/tmp/场景.spf");
  });
  EXPECT_EQ(ShowFileDialog(o), std::optional<CDuiString>(u"/tmp/场景.spf"));
  // An empty optional stands for a dialog the user cancelled. The first hook was used up by the
  // first dialog, so a second is set.
  UiDriver::OnNextFileDialog([](const FileDialogOptions&) { return std::optional<CDuiString>(); });
  EXPECT_FALSE(ShowFileDialog(o).has_value());
}

TEST(WindowDeathTest, MissingLayoutEndsTheProcessWithExitCodeOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The layout name must also appear in what the child writes to stderr, so the message has to
  // tell which layout was missing.
  EXPECT_EXIT(
      {
        UiDriver::Init();
        TestWindow w(u"XML_NOT_IN_THE_SKIN");
        w.Create(nullptr, u"x", WS_POPUP, 0);
      },
      ::testing::ExitedWithCode(1), "XML_NOT_IN_THE_SKIN");
}

TEST_F(WindowTest, SystemCommandsAndTheCaptionButtons) {
  TestWindow w(uR"(<Window size="300,200"><HorizontalLayout>
      <Button name="minbtn" width="20"/><Button name="maxbtn" width="20"/>
      <Button name="restorebtn" width="20" visible="false"/></HorizontalLayout></Window>)",
               u"SysWnd");
  HWND h = w.Create(nullptr, u"Zivra DSP Audio", UI_WNDSTYLE_FRAME, 0, 0, 0, 1230, 650);
  EXPECT_EQ(w.GetClientRect(), (RECT{0, 0, 300, 200}));  // the layout's size wins
  EXPECT_EQ(::FindWindow(u"SysWnd", u"zivra dsp audio"), h);
  w.ResizeClient(320, 240);
  EXPECT_EQ(w.GetClientRect(), (RECT{0, 0, 320, 240}));
  UiDriver::Click(w.Get<CControlUI>(u"maxbtn"));
  UiDriver::Pump();
  EXPECT_TRUE(w.IsMaximized());
  // The maximize and restore buttons take turns: just one of them is visible in either state.
  EXPECT_FALSE(w.Get<CControlUI>(u"maxbtn")->IsVisible());
  EXPECT_TRUE(w.Get<CControlUI>(u"restorebtn")->IsVisible());
  // Sent, not posted, so the state can be checked without pumping.
  w.SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(w.IsMaximized());
  EXPECT_TRUE(w.Get<CControlUI>(u"maxbtn")->IsVisible());
  w.SetWindowText(u"新标题");
  EXPECT_EQ(w.GetWindowText(), u"新标题");
  EXPECT_EQ(::FindWindow({}, u"新标题"), h);
  w.SetStyle(w.GetStyle() & ~(WS_MAXIMIZEBOX | WS_THICKFRAME));
  EXPECT_EQ(w.GetStyle() & WS_THICKFRAME, 0u);
  w.DestroyWindow();
  EXPECT_EQ(::FindWindow(u"SysWnd", {}), nullptr);
}

TEST_F(WindowTest, CenterWindowPlacesTheWindowOverItsOwnerInsideTheWorkArea) {
  TestWindow owner(kDialog, u"OwnerWnd");
  owner.Open();
  owner.SetWindowPos(100, 100, 400, 300);
  TestWindow dlg(kDialog);
  dlg.Create(owner, u"dlg", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW);
  dlg.CenterWindow();
  RECT r = dlg.GetWindowRect();
  // The owner spans 100 to 500 across and 100 to 400 down, so its centre is 300,250. The 200 x 100
  // dialog therefore lands at 200,200.
  EXPECT_EQ((r.left + r.right) / 2, 300);
  EXPECT_EQ((r.top + r.bottom) / 2, 250);
  // The owner now lies wholly at negative coordinates. Centring over it would put the dialog there
  // too, so it has to be moved back into the work area.
  owner.SetWindowPos(-1000, -1000, 400, 300);
  dlg.CenterWindow();
  RECT work = GetWorkArea(dlg);
  r = dlg.GetWindowRect();
  EXPECT_GE(r.left, work.left);
  EXPECT_GE(r.top, work.top);
  dlg.DestroyWindow();
  owner.DestroyWindow();
}

}  // namespace
}  // namespace tktest
