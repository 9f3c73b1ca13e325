// Combo selection rules, list rows, and custom controls from the builder callback.
#include <gtest/gtest.h>

#include "test_window.h"
#include "toolkit/builder.h"
#include "toolkit/container.h"
#include "toolkit/combo_popup.h"
#include "toolkit/list.h"

namespace tktest {
namespace {

using driver::UiDriver;

// Item i2 is hidden so that the tests can tell an item's index from its place among the visible
// rows. The three rows repeat the name "value" so that a search has to be limited to one row.
const char16_t* kLayout = uR"(<VerticalLayout>
  <Combo name="combo" height="24" dropboxsize="0,100">
    <ListLabelElement name="i0" text="zero" height="16"/>
    <ListLabelElement name="i1" text="one" height="16"/>
    <ListLabelElement name="i2" text="two" height="16" visible="false"/>
    <ListLabelElement name="i3" text="three" height="16"/>
  </Combo>
  <List name="listview" height="200">
    <ListHeader name="list_header"><ListHeaderItem text="No."/><ListHeaderItem text="Name"/></ListHeader>
    <ListContainerElement name="listitem0" height="20"><Label name="value" text="a"/></ListContainerElement>
    <ListContainerElement name="listitem1" height="20"><Label name="value" text="b"/></ListContainerElement>
    <ListContainerElement name="listitem2" height="20"><Label name="value" text="c"/></ListContainerElement>
  </List>
  <Knob name="knob" height="30"/>
  <Container name="slot" height="40"/>
</VerticalLayout>)";

// A control the toolkit does not know, created through the window's callback.
class KnobUI : public CControlUI {
 public:
  LPCTSTR GetClass() const override { return u"KnobUI"; }
  // The pointer travels as void*, so a caller that asks for "Knob" must cast it back to KnobUI*
  // and to no other type.
  void* GetInterface(DuiStr name) override { return name == u"Knob" ? this : CControlUI::GetInterface(name); }
  UINT GetControlFlags() const override { return UIFLAG_SETCURSOR; }
  void SetAttribute(DuiStr name, DuiStr value) override {
    if (name == u"turns") turns = attr::ToInt(value);
    else CControlUI::SetAttribute(name, value);
  }
  void DoEvent(TEventUI& e) override {
    // Recorded before any early return, so the list also holds the focus events that the base
    // class never gets.
    events.push_back(e.Type);
    // The user data is set before the notification goes out, so a listener that reads it sees the
    // new value. A control not attached to a window has no manager and stays silent.
    if (e.Type == UIEVENT_BUTTONUP && m_pManager) {
      SetUserData(u"3");
      m_pManager->SendNotify(this, u"knob_turned");
    }
    if (e.Type == UIEVENT_SETFOCUS || e.Type == UIEVENT_KILLFOCUS) return;
    CControlUI::DoEvent(e);
  }
  // The base paints first, so the ellipse and the line land on top of its background.
  bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* stop) override {
    CControlUI::DoPaint(hDC, rcPaint, stop);
    RECT r = GetPos();
    int s = m_pManager->GetDPIObj()->GetScale();
    CRenderEngine::FillEllipse(hDC, r, 0xFF19B3C7, true);
    // The pen width uses integer division: scale 100 and 150 both give 1, 200 gives 2.
    CRenderEngine::DrawLine(hDC, RECT{r.left, r.top, r.right, r.bottom}, s / 100, 0xFFE5484D);
    ++paints;
    return true;
  }
  std::vector<int> events;
  int paints = 0;
  int turns = 0;
};

class ComboListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UiDriver::Init();
    w = std::make_unique<TestWindow>(Layout(kLayout, 300, 400));
    // The callback has to be in place before Open, because the layout's Knob tag can only become a
    // control through it. Any other unknown tag gets null.
    w->createControl = [](DuiStr tag) -> CControlUI* { return tag == u"Knob" ? new KnobUI : nullptr; };
    w->Open();
    // Borrowed pointers into the window's control tree: they can be looked up only once Open has
    // built it, and the fixture does not delete them.
    combo = w->Get<CComboUI>(u"combo");
    list = w->Get<CListUI>(u"listview");
  }
  void TearDown() override {
    // The handler goes first, so nothing raised while the window is destroyed can reach a test's
    // lambda. The pump then runs while the TestWindow object still exists.
    w->onNotify = nullptr;
    w->DestroyWindow();
    UiDriver::Pump();
  }
  std::unique_ptr<TestWindow> w;
  CComboUI* combo = nullptr;
  CListUI* list = nullptr;
};

TEST_F(ComboListTest, SelectItemRaisesItemselectOnlyOnChangeAndHiddenItemsAreSelectable) {
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->GetCount(), 4);
  EXPECT_EQ(combo->GetCurSel(), -1);
  // The rows run in order on one combo, and events is the running total. Selecting 1 twice leaves
  // it at 1, hidden item 2 raises it to 2, the refused indexes 7 and -1 change neither selection
  // nor total, and 0 makes it 3.
  struct Case { int index; bool ok; int cur; size_t events; } cases[] = {
      {1, true, 1, 1}, {1, true, 1, 1}, {2, true, 2, 2}, {7, false, 2, 2}, {-1, false, 2, 2}, {0, true, 0, 3}};
  for (const Case& c : cases) {
    EXPECT_EQ(combo->SelectItem(c.index, false), c.ok) << c.index;
    EXPECT_EQ(combo->GetCurSel(), c.cur);
    EXPECT_EQ(w->Named(u"itemselect").size(), c.events) << c.index;
  }
  EXPECT_EQ(combo->GetText(), u"zero");
  // The second argument of SelectItem decides about the focus: the calls with false have left it
  // alone, the one with true moves it to the combo.
  EXPECT_NE(w->PM().GetFocus(), combo);
  combo->SelectItem(3, true);
  EXPECT_EQ(w->PM().GetFocus(), combo);
}

TEST_F(ComboListTest, DropDownShowsVisibleItemsWithTheirHeightsAndPicksByClick) {
  combo->SetDropBoxSize(SIZE{0, 64});
  EXPECT_EQ(combo->GetDropBoxSize(), (SIZE{0, 64}));
  // The index counts the hidden item as well: 3 is "three", although it is the third row on
  // screen.
  ASSERT_TRUE(UiDriver::PickComboItem(combo, 3));
  EXPECT_EQ(combo->GetCurSel(), 3);
  EXPECT_FALSE(combo->IsDropped());
  EXPECT_EQ(w->Named(u"itemselect"), std::vector<std::u16string>{u"combo"});
  EXPECT_FALSE(UiDriver::PickComboItem(combo, 2));  // hidden: not offered to the user
  // Closing without a pick must leave the earlier selection as it was.
  combo->CloseDropDown();
  UiDriver::Pump();
  EXPECT_EQ(combo->GetCurSel(), 3);
}

TEST_F(ComboListTest, DropDownHeightIsTheGivenSizeElseFitsItsVisibleItems) {
  struct Case { SIZE size; int height; } cases[] = {
      {SIZE{0, 100}, 100},  // as the layout gives it, though three items need 48
      {SIZE{0, 0}, 48},     // three visible items of 16: no empty space below them
  };
  for (const Case& c : cases) {
    combo->SetDropBoxSize(c.size);
    UiDriver::Click(combo);
    ASSERT_TRUE(combo->IsDropped());
    EXPECT_EQ(combo->GetPopup()->height(), c.height) << c.size.cy;
    // Each round closes the popup and lets that finish, so the next click opens a new one with the
    // new size.
    combo->CloseDropDown();
    UiDriver::Pump();
  }
}

TEST_F(ComboListTest, FindSubControlByNameFindsComboItemsAndRowParts) {
  EXPECT_EQ(w->PM().FindSubControlByName(combo, u"i2"), combo->GetItemAt(2));
  CControlUI* row1 = list->GetItemAt(1);
  // Every row has a "value" label, so the search must stay below row1: it has to give "b", not the
  // "a" of the first row.
  CControlUI* value = w->PM().FindSubControlByName(row1, u"value");
  ASSERT_TRUE(value);
  EXPECT_EQ(value->GetText(), u"b");
  // The header is reached through GetHeader and does not count as a row.
  EXPECT_EQ(list->GetCount(), 3);
  EXPECT_TRUE(list->GetHeader());
}

TEST_F(ComboListTest, ListSelectsOnClickAndActivatesOnDoubleClickAndReturn) {
  UiDriver::Click(list->GetItemAt(1));
  EXPECT_EQ(list->GetCurSel(), 1);
  // Selection is reported under the list's name, activation under the row's name.
  EXPECT_EQ(w->Named(u"itemselect"), std::vector<std::u16string>{u"listview"});
  UiDriver::DoubleClick(list->GetItemAt(2));
  EXPECT_EQ(list->GetCurSel(), 2);
  EXPECT_EQ(w->Named(u"itemactivate"), std::vector<std::u16string>{u"listitem2"});
  // The keys need the focus on the list. From row 2, Up selects row 1 and Return activates it,
  // which adds "listitem1" to the names already gathered.
  list->SetFocus();
  UiDriver::Key(w.get(), VK_UP);
  EXPECT_EQ(list->GetCurSel(), 1);
  UiDriver::Key(w.get(), VK_RETURN);
  EXPECT_EQ(w->Named(u"itemactivate"), (std::vector<std::u16string>{u"listitem2", u"listitem1"}));
  list->GetHeader()->SetFixedHeight(25);
  w->PM().UpdateLayout();
  EXPECT_EQ(list->GetHeader()->GetHeight(), 25);
}

TEST_F(ComboListTest, CustomControlFromTheCallbackGetsEventsPaintsAndNotifies) {
  auto* knob = w->Get<KnobUI>(u"knob");
  ASSERT_TRUE(knob);
  UiDriver::Click(knob);
  std::vector<int> mouse;
  // A click can bring other events too, so only press and release are kept. The expected 13 and 14
  // also pin the numeric values of the two constants.
  for (int t : knob->events)
    if (t == UIEVENT_BUTTONDOWN || t == UIEVENT_BUTTONUP) mouse.push_back(t);
  EXPECT_EQ(mouse, (std::vector<int>{13, 14}));
  EXPECT_EQ(w->Named(u"knob_turned"), std::vector<std::u16string>{u"knob"});
  EXPECT_EQ(knob->GetUserData(), u"3");
  UiDriver::PixelAt(w.get(), 0, 0);  // renders
  EXPECT_GT(knob->paints, 0);
}

TEST_F(ComboListTest, LayoutBuildsIntoANamedContainer) {
  auto* slot = w->Get<CContainerUI>(u"slot");
  CDialogBuilder b;
  // The window is passed as the callback, so Knob works here too, and slot is passed as the
  // parent, so the new root goes into it and is not deleted by this test.
  CControlUI* made = b.Create(uR"(<HorizontalLayout name="strip"><Button name="inner" width="30"/><Knob name="k2"/></HorizontalLayout>)",
                              {}, w.get(), &w->PM(), slot);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->GetName(), u"strip");
  EXPECT_EQ(slot->GetCount(), 1);
  EXPECT_TRUE(w->PM().FindControl(u"inner"));
  EXPECT_TRUE(w->Get<KnobUI>(u"k2"));
  w->PM().UpdateLayout();
  EXPECT_EQ(w->Get<CControlUI>(u"inner")->GetPos().left, slot->GetPos().left);
}

TEST_F(ComboListTest, UnknownTagsWithoutACallbackAreSkipped) {
  CDialogBuilder b;
  // Without a callback Mystery is left out and its sibling is still built. There is no parent
  // either, so the caller owns the tree and deletes it below; malformed XML gives null instead of
  // a partial tree.
  CControlUI* c = b.Create(u"<VerticalLayout><Mystery/><Label name=\"l\"/></VerticalLayout>", {}, nullptr, nullptr);
  ASSERT_TRUE(c);
  EXPECT_EQ(static_cast<CContainerUI*>(c)->GetCount(), 1);
  delete c;
  EXPECT_EQ(b.Create(u"<broken", {}, nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace tktest
