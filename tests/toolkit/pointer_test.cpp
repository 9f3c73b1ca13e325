// System cursors set by controls and tooltips shown over controls.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHelpEvent>
#include <QWidget>

#include "test_window.h"
#include "toolkit/cursors.h"
#include "toolkit/host_widget.h"
#include "toolkit/resources.h"
#include "toolkit/tooltip.h"

namespace tktest {
namespace {

using driver::UiDriver;

// A control that asks for a cursor the way the curve control does: in its own mouse
// handling, through the Windows-shaped calls.
class CursorControl : public CControlUI {
 public:
  // The id asked for on the next press or move; the test changes it between presses, so one
  // control serves every case.
  const char16_t* next = IDC_SIZEWE;
  void DoEvent(TEventUI& e) override {
    // Both events end here and never reach the base class, so nothing in its handling can replace
    // the shape just set.
    if (e.Type == UIEVENT_BUTTONDOWN || e.Type == UIEVENT_MOUSEMOVE) {
      ::SetCursor(::LoadCursor(nullptr, next));
      return;
    }
    CControlUI::DoEvent(e);
  }
};

TEST(Cursors, LoadCursorKnowsTheSystemIds) {
  EXPECT_NE(LoadCursor(nullptr, IDC_ARROW), nullptr);
  EXPECT_NE(LoadCursor(nullptr, IDC_SIZEWE), LoadCursor(nullptr, IDC_SIZENS));
  // The integer 1 stands in the pointer itself, as Windows resource ids do, so it must be compared
  // as a value and never read as a string.
  EXPECT_EQ(LoadCursor(nullptr, reinterpret_cast<const char16_t*>(static_cast<std::uintptr_t>(1))), nullptr);
}

TEST(Cursors, AControlsCursorGoesToTheWindowUnderThePointer) {
  UiDriver::Init();
  // Cursor is not a tag of the builder's own table, so building this layout has to ask the
  // window's createControl hook. The hook must be in place before Open, which builds the layout.
  TestWindow w(Layout(u"<VerticalLayout><Cursor name='c' height='100'/><Control/></VerticalLayout>"));
  CursorControl* control = nullptr;
  w.createControl = [&](DuiStr tag) -> CControlUI* {
    if (tag != u"Cursor") return nullptr;
    // The builder adds the new control to the layout's tree; the pointer is kept here only to
    // drive it.
    control = new CursorControl();
    return control;
  };
  w.Open();
  ASSERT_NE(control, nullptr);
  struct Case {
    const char16_t* id;
    UiCursor shape;
    Qt::CursorShape qt;
  } cases[] = {
      {IDC_SIZEWE, UiCursor::SizeWE, Qt::SizeHorCursor},   {IDC_SIZENS, UiCursor::SizeNS, Qt::SizeVerCursor},
      {IDC_SIZEALL, UiCursor::SizeAll, Qt::SizeAllCursor}, {IDC_HAND, UiCursor::Hand, Qt::PointingHandCursor},
      {IDC_ARROW, UiCursor::Arrow, Qt::ArrowCursor},
  };
  // Each id differs from the one before it, so a shape left over from the previous case fails the
  // check. The arrow comes last to show that the plain pointer can be set again after a special
  // one.
  for (const auto& c : cases) {
    control->next = c.id;
    UiDriver::Press(control);
    UiDriver::Release(control);
    EXPECT_EQ(GetLastSetCursor(), c.shape);
    EXPECT_EQ(GetLastCursorWindow(), w.GetHWND());
    EXPECT_EQ(static_cast<QWidget*>(w.GetHost())->cursor().shape(), c.qt);
  }
  w.DestroyWindow();
  UiDriver::Pump();
}

TEST(ToolTips, TheControlsResolvedTooltipShowsOnRest) {
  UiDriver::Init();
  // The resolver belongs to the single resource manager, not to the window. Ids it does not know
  // come back unchanged, so other texts stay as written.
  CResourceManager::GetInstance()->SetTextResolver([](DuiStr id, int) {
    return id == u"${irc_subwoof_not_test}" ? CDuiString(u"Subwoofer outputs are not calibrated.") : CDuiString(id);
  });
  TestWindow w(Layout(u"<VerticalLayout><Button name='sub' height='40' tooltip='${irc_subwoof_not_test}'/>"
                      u"<Button name='plain' height='40'/><Control/></VerticalLayout>"));
  w.Open();
  CControlUI* sub = w.PM().FindControl(u"sub");
  CControlUI* plain = w.PM().FindControl(u"plain");
  EXPECT_EQ(ToolTipControlAt(&w.PM(), UiDriver::PointIn(sub)), sub);
  EXPECT_EQ(ToolTipControlAt(&w.PM(), UiDriver::PointIn(plain)), nullptr);

  // Sends the event Qt raises when the pointer rests. sendEvent delivers it before returning, so
  // the tooltip text can be read straight afterwards.
  auto rest = [&](CControlUI* c) {
    POINT p = UiDriver::PointIn(c);
    QWidget* host = w.GetHost();
    QHelpEvent e(QEvent::ToolTip, QPoint(p.x, p.y), host->mapToGlobal(QPoint(p.x, p.y)));
    QCoreApplication::sendEvent(host, &e);
  };
  rest(sub);
  EXPECT_EQ(CurrentToolTipText(), u"Subwoofer outputs are not calibrated.");
  // Resting on a control without a tooltip must also clear the text left by the previous one.
  rest(plain);
  EXPECT_EQ(CurrentToolTipText(), u"");
  // The manager outlives this test, so the resolver is taken out again before other tests resolve
  // texts.
  CResourceManager::GetInstance()->SetTextResolver(nullptr);
  w.DestroyWindow();
  UiDriver::Pump();
}

// A button that holds the keyboard focus shows a ring inside its edge in the accent colour
// (or its own focus border colour) once the keyboard is used; the pointer's press gives the
// focus without the ring, and the next key shows it again.
TEST(FocusMark, AFocusedButtonShowsItsRingWhenTheKeysAreUsed) {
  UiDriver::Init();
  TestWindow w(Layout(u"<VerticalLayout bkcolor='#FF1B1E24' inset='20,20,20,20' childpadding='20'>"
                      u"<Button name='a' height='40' width='120' bkcolor='#FF2C323D'/>"
                      u"<Button name='b' height='40' width='120' bkcolor='#FF2C323D' focusbordercolor='#FFE5484D'/>"
                      u"<Control/></VerticalLayout>"));
  w.Open();
  CControlUI* a = w.PM().FindControl(u"a");
  CControlUI* b = w.PM().FindControl(u"b");
  // The ring's pixel: one in from the left edge, half-way down.
  auto ring = [&](CControlUI* c) {
    const RECT r = c->GetPos();
    // The mask drops the alpha byte, leaving RRGGBB to compare. For a button at 20,20,140,60 the
    // pixel read is 21,40, clear of the corners.
    return UiDriver::PixelAt(&w, r.left + 1, (r.top + r.bottom) / 2) & 0xFFFFFF;
  };
  // No key has been used yet, so the pixel still has the button's own bkcolor.
  EXPECT_EQ(ring(a), 0x2C323Du);
  UiDriver::Key(&w, VK_TAB);
  ASSERT_EQ(w.PM().GetFocus(), a);
  // Button a names no focusbordercolor, so its ring takes the accent colour; b names one and must
  // show that instead.
  EXPECT_EQ(ring(a), 0x19B3C7u) << "the focused button shows no ring";
  UiDriver::Key(&w, VK_TAB);
  ASSERT_EQ(w.PM().GetFocus(), b);
  EXPECT_EQ(ring(a), 0x2C323Du) << "the ring stays on the button that lost the focus";
  EXPECT_EQ(ring(b), 0xE5484Du) << "the button's own focus border colour is not used";
  UiDriver::Click(a);
  ASSERT_EQ(w.PM().GetFocus(), a);
  EXPECT_EQ(ring(a), 0x2C323Du) << "a press of the pointer shows the ring";
  // Down is used because another Tab would move the focus on to b, and the check is about a.
  UiDriver::Key(&w, VK_DOWN);
  EXPECT_EQ(ring(a), 0x19B3C7u) << "a key does not bring the ring back";
  w.DestroyWindow();
  UiDriver::Pump();
}

}  // namespace
}  // namespace tktest
