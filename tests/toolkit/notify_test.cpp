// Notifications, focus order, option groups and clicks through the event path.
#include <gtest/gtest.h>

#include "test_window.h"
#include "tests/support/pump.h"
#include "toolkit/container.h"
#include "toolkit/edit.h"
#include "toolkit/label.h"
#include "toolkit/resources.h"

namespace tktest {
namespace {

using driver::UiDriver;

// Fixture for tests that lay out a window from markup, drive it with simulated input, then look at
// the notifications it raised. Make builds and opens the window; a test reads the record back with
// Named, which lists sender names for one notification type in order of arrival, or installs
// onNotify to watch each one as it is delivered.
class NotifyTest : public ::testing::Test {
 protected:
  void SetUp() override { UiDriver::Init(); }
  void TearDown() override {
    // The handlers capture locals of the test body by reference, and those are gone once TearDown
    // runs. Clearing the hook first keeps a notification raised by DestroyWindow or Pump from
    // reaching them.
    if (w) w->onNotify = nullptr;
    if (w && w->GetHWND()) w->DestroyWindow();
    UiDriver::Pump();
  }
  // The fixture keeps ownership; the returned pointer lasts until the next Make or the end of the
  // test.
  TestWindow* Make(const std::u16string& body) {
    w = std::make_unique<TestWindow>(Layout(body));
    w->Open();
    return w.get();
  }
  std::unique_ptr<TestWindow> w;
};

const char16_t* kControls = uR"(<VerticalLayout>
    <Button name="btn" height="30" text="go"/>
    <Edit name="e1" height="24"/>
    <Edit name="e2" height="24"/>
    <HorizontalLayout height="30">
      <Option name="o1" group="g"/><Option name="o2" group="g"/><Option name="o3" group="g"/>
      <CheckBox name="chk"/>
    </HorizontalLayout>
    <Control/>
  </VerticalLayout>)";

TEST_F(NotifyTest, ClickThroughTheEventPathRaisesClickOnce) {
  Make(kControls);
  UiDriver::Click(w->Get<CControlUI>(u"btn"));
  // Comparing the whole vector checks the count as well as the sender: a second click would give
  // two entries.
  EXPECT_EQ(w->Named(u"click"), std::vector<std::u16string>{u"btn"});
}

TEST_F(NotifyTest, PressOutsideThenReleaseInsideDoesNotClick) {
  Make(kControls);
  CControlUI* btn = w->Get<CControlUI>(u"btn");
  UiDriver::Press(btn);
  // y = 200 lies well below the 30-high button, so the release reaches the pressed button from
  // outside it.
  UiDriver::Move(btn, POINT{5, 200}, true);
  UiDriver::Release(btn, POINT{5, 200});
  EXPECT_TRUE(w->Named(u"click").empty());
}

TEST_F(NotifyTest, NotificationsAreSynchronousAndReentrant) {
  Make(kControls);
  std::vector<std::u16string> order;
  auto* btn = w->Get<CButtonUI>(u"btn");
  // SendNotify re-enters this lambda with "inner" while the "click" call is still running. The
  // branch on "click" ends the nesting at the second level.
  w->onNotify = [&](TNotifyUI& m) {
    order.push_back(m.sType);
    if (m.sType == u"click") {
      // A notification raised inside a handler is delivered before the handler ends.
      w->PM().SendNotify(btn, u"inner");
      order.push_back(u"after-inner");
    }
  };
  EXPECT_TRUE(btn->Activate());
  order.push_back(u"returned");
  EXPECT_EQ(order, (std::vector<std::u16string>{u"click", u"inner", u"after-inner", u"returned"}));
}

TEST_F(NotifyTest, AsynchronousNotifyArrivesThroughThePostedQueue) {
  Make(kControls);
  auto* btn = w->Get<CButtonUI>(u"btn");
  w->PM().SendNotify(btn, u"later", 0, 0, true);
  EXPECT_TRUE(w->Named(u"later").empty());
  UiDriver::Pump();
  EXPECT_EQ(w->Named(u"later"), std::vector<std::u16string>{u"btn"});
}

TEST_F(NotifyTest, FocusMoveRaisesKillfocusOnLoserBeforeSetfocusOnWinner) {
  Make(kControls);
  auto* e1 = w->Get<CEditUI>(u"e1");
  auto* e2 = w->Get<CEditUI>(u"e2");
  std::vector<std::u16string> order;
  w->onNotify = [&](TNotifyUI& m) {
    if (m.sType == u"setfocus" || m.sType == u"killfocus") {
      // The last part records which control holds the focus during the handler, with "-" for none.
      // So "killfocus:e1:-" shows that e1 has already lost the focus when it is told, while e2
      // does not have it yet.
      order.push_back(m.sType + u":" + m.pSender->GetName() + u":" + (w->PM().GetFocus() ? w->PM().GetFocus()->GetName() : u"-"));
    }
  };
  e1->SetFocus();
  UiDriver::Click(e2);
  EXPECT_EQ(order, (std::vector<std::u16string>{u"setfocus:e1:e1", u"killfocus:e1:-", u"setfocus:e2:e2"}));
  EXPECT_FALSE(e1->IsEditing());
  EXPECT_TRUE(e2->IsEditing());
}

TEST_F(NotifyTest, KillfocusHandlerMovingTheFocusStillEndsOnTheTarget) {
  Make(kControls);
  auto* e1 = w->Get<CEditUI>(u"e1");
  auto* e2 = w->Get<CEditUI>(u"e2");
  auto* btn = w->Get<CButtonUI>(u"btn");
  e1->SetFocus();
  // Limits the handler to one diversion, made while e2->SetFocus() is still in progress; that
  // outer call must still win.
  bool once = true;
  w->onNotify = [&](TNotifyUI& m) {
    if (m.sType == u"killfocus" && m.pSender == e1 && once) {
      once = false;
      btn->SetFocus();
    }
  };
  e2->SetFocus();
  EXPECT_EQ(w->PM().GetFocus(), e2);
}

TEST_F(NotifyTest, OptionGroupSelectsOneAndCodeSetSelectionIsSilent) {
  Make(kControls);
  auto* o1 = w->Get<COptionUI>(u"o1");
  auto* o2 = w->Get<COptionUI>(u"o2");
  auto* o3 = w->Get<COptionUI>(u"o3");
  o1->Selected(true, false);
  // The group rule applies to silent changes too: o1 is deselected although no selectchanged is
  // raised.
  o2->Selected(true, false);
  EXPECT_FALSE(o1->IsSelected());
  EXPECT_TRUE(o2->IsSelected());
  EXPECT_TRUE(w->Named(u"selectchanged").empty());
  UiDriver::Click(o3);
  EXPECT_TRUE(o3->IsSelected());
  EXPECT_FALSE(o2->IsSelected());
  EXPECT_EQ(w->Named(u"click"), std::vector<std::u16string>{u"o3"});
  // The loser and the winner both report; clicking the selected member changes nothing.
  EXPECT_EQ(w->Named(u"selectchanged"), (std::vector<std::u16string>{u"o2", u"o3"}));
  UiDriver::Click(o3);
  EXPECT_TRUE(o3->IsSelected());
  EXPECT_EQ(w->Named(u"selectchanged").size(), 2u);
}

TEST_F(NotifyTest, CheckBoxTogglesOnClick) {
  Make(kControls);
  auto* chk = w->Get<CCheckBoxUI>(u"chk");
  UiDriver::Click(chk);
  EXPECT_TRUE(chk->GetCheck());
  UiDriver::Click(chk);
  EXPECT_FALSE(chk->GetCheck());
  EXPECT_EQ(w->Named(u"selectchanged").size(), 2u);
  // This is a real change from unchecked to checked, yet the count stays at the 2 left by the
  // clicks.
  chk->SetCheck(true);
  EXPECT_EQ(w->Named(u"selectchanged").size(), 2u);
}

TEST_F(NotifyTest, DisabledButtonIgnoresClicks) {
  Make(kControls);
  auto* btn = w->Get<CButtonUI>(u"btn");
  btn->SetEnabled(false);
  UiDriver::Click(btn);
  EXPECT_FALSE(btn->Activate());
  EXPECT_TRUE(w->Named(u"click").empty());
}

TEST_F(NotifyTest, TabWalksTheTabStopsInTreeOrder) {
  Make(kControls);
  w->Get<CControlUI>(u"btn")->SetFocus();
  UiDriver::Key(w.get(), VK_TAB);
  EXPECT_EQ(w->PM().GetFocus()->GetName(), u"e1");
  // From an open line edit Tab is consumed (it moves only in layered windows).
  UiDriver::Key(w.get(), VK_TAB);
  EXPECT_EQ(w->PM().GetFocus()->GetName(), u"e1");
  w->PM().SetLayered(true);
  UiDriver::Key(w.get(), VK_TAB);
  EXPECT_EQ(w->PM().GetFocus()->GetName(), u"e2");
}

TEST_F(NotifyTest, TextsAreResolvedThroughTheInstalledResolver) {
  Make(kControls);
  auto* btn = w->Get<CButtonUI>(u"btn");
  btn->SetText(u"${go}");
  EXPECT_EQ(btn->GetText(), u"${go}");
  CResourceManager::GetInstance()->SetTextResolver([](DuiStr id, int) {
    return id == u"${go}" ? CDuiString(u"出发") : CDuiString(id);
  });
  // No second SetText is needed: the stored key is resolved when the text is read, so a new
  // resolver takes effect on existing controls.
  EXPECT_EQ(btn->GetText(), u"出发");
  EXPECT_EQ(btn->GetRawText(), u"${go}");
  // The resource manager is shared and outlives this window, so a resolver left installed would
  // affect later tests.
  CResourceManager::GetInstance()->SetTextResolver(nullptr);
}

// A control that counts its timer events.
class TickUI : public CControlUI {
 public:
  void DoEvent(TEventUI& e) override {
    if (e.Type == UIEVENT_TIMER) ids.push_back(static_cast<UINT>(e.wParam));
    else CControlUI::DoEvent(e);
  }
  std::vector<UINT> ids;
};

TEST_F(NotifyTest, ControlTimersDeliverTimerEventsUntilKilled) {
  Make(kControls);
  auto* root = static_cast<CContainerUI*>(w->PM().GetRoot());
  auto* tick = new TickUI;
  root->Add(tick);
  ASSERT_TRUE(w->PM().SetTimer(tick, 5, 1));
  testsupport::PumpUntil([&] { return tick->ids.size() >= 3; }, "three timer events");
  EXPECT_TRUE(w->PM().KillTimer(tick, 5));
  // Counted after KillTimer, so ticks that arrived before it do not matter; the pumps that follow
  // would expose a late one.
  size_t n = tick->ids.size();
  for (int i = 0; i < 20; ++i) UiDriver::Pump();
  EXPECT_EQ(tick->ids.size(), n);
  EXPECT_EQ(tick->ids.front(), 5u);
  // A deleted control's timers stop with it.
  ASSERT_TRUE(w->PM().SetTimer(tick, 6, 1));
  root->Remove(tick);
  for (int i = 0; i < 20; ++i) UiDriver::Pump();
  // Remove has deleted the control, so tick serves here just as the timer's key and must not be
  // dereferenced. False means timer 6 was no longer registered.
  EXPECT_FALSE(w->PM().KillTimer(tick, 6));
}

}  // namespace
}  // namespace tktest
