/*
 * Drives the main window with simulated mouse and keyboard input and reports what the simulated
 * device received, as short strings that tests compare. The fixture starts from a fresh device,
 * opens the window and waits for the connection. A gesture then looks its control up by name,
 * injects the input at control-relative points and pumps the message loop, so its effects are in
 * place when it returns. The device's trace grows across gestures until Sent() reads and clears
 * it, so a test calls Sent() before an edit to drop earlier traffic and after it to see what that
 * edit sent.
 */
#include "tests/core/live_edit_window.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/shell/msg_wnd.h"
#include "core/link_pairs.h"
#include "core/manager_hooks.h"
#include "dialogs/link_sel_wnd.h"
#include "platform/format.h"
#include "platform/wstr.h"
#include "tests/app/ui_support.h"
#include "toolkit/edit.h"
#include "toolkit/slider.h"

using namespace DuiLib;
using driver::UiDriver;

namespace livetest {

// A byte beyond the end of the data reads as -1, so a short request gives a visibly wrong string
// instead of an out-of-range read.
std::string Describe(const sim::Request& r) {
  const auto& d = r.data;
  auto at = [&](size_t k) { return k < d.size() ? static_cast<int>(d[k]) : -1; };
  char buf[160];
  switch (r.sub) {
    case 0x01: std::snprintf(buf, sizeof buf, "Source 0x%02x", at(0)); break;
    case 0x02: std::snprintf(buf, sizeof buf, "MainVolume %d", at(0)); break;
    case 0x04: std::snprintf(buf, sizeof buf, "MainMute %d", at(0)); break;
    case 0x05:
      // The frequency travels high byte first: bytes 5 and 220 give 5 * 256 + 220 = 1500.
      std::snprintf(buf, sizeof buf, "%s ch%d f%d s%d t%d", at(3) == 2 ? "HP" : "LP", at(2), at(5) * 256 + at(6), at(7),
                    at(4));
      break;
    case 0x06:
      // The gain is whole and tenth steps above -18 dB: bytes 20 and 5 give 20.5 - 18.0 = 2.5.
      std::snprintf(buf, sizeof buf, "EQ ch%d b%d f%d q%d.%d g%.1f", at(2), at(3), at(4) * 256 + at(5), at(6), at(7),
                    at(8) + at(9) / 10.0 - 18.0);
      break;
    case 0x07:
      // Whole milliseconds, then microseconds in two bytes: 14, 3, 190 reads as 14.958.
      std::snprintf(buf, sizeof buf, "Delay ch%d %d.%03d", at(2), at(4), at(5) * 256 + at(6));
      break;
    case 0x08: {
      std::string s = "Trim ch" + std::to_string(at(2));
      // The request covers a channel range, and the last channel is written only when it differs
      // from the first. The levels follow from byte 4 on.
      if (at(3) != at(2)) s += "-" + std::to_string(at(3));
      for (size_t k = 4; k < d.size(); ++k) s += " " + std::to_string(d[k]);
      return s;
    }
    case 0x09: std::snprintf(buf, sizeof buf, "Mute ch%d %d", at(2), at(4)); break;
    case 0x0A: std::snprintf(buf, sizeof buf, "Phase ch%d %d", at(2), at(4)); break;
    case 0x0B: std::snprintf(buf, sizeof buf, "Mix src%d ch%d 0x%x", at(1), at(2), at(4)); break;
    case 0x0D: std::snprintf(buf, sizeof buf, "Type ch%d %d", at(2), at(4)); break;
    case 0x0E: {
      std::string s = "Link " + std::to_string(at(1)) + " [";
      for (int k = 0; k < at(2) * 2; ++k) s += (k ? " " : "") + std::to_string(at(3 + k));
      return s + "]";
    }
    case 0x0F: std::snprintf(buf, sizeof buf, "Lock %d", at(1)); break;
    case 0x11: std::snprintf(buf, sizeof buf, "PeqReset n%d", at(2)); break;
    case 0x12: std::snprintf(buf, sizeof buf, "Bypass ch%d %d", at(2), at(4)); break;
    case 0x24:
      // The byte was widened without its sign, so the cast restores it: 250 becomes -6.
      std::snprintf(buf, sizeof buf, "MixTrim src%d in%d ch%d %d", at(1), at(2), at(3),
                    static_cast<int>(static_cast<std::int8_t>(at(5))));
      break;
    default: std::snprintf(buf, sizeof buf, "cmd 0x%02x/0x%02x", r.mcmd, r.sub); break;
  }
  return buf;
}

// Must be called before the gesture that opens the box. The button name is captured by value
// because the lambda runs later, when the argument may be gone.
void AnswerWith(const std::u16string& button) {
  uitest::AnswerNextModal([button](CWindowWnd* w) { uitest::Click(w, button.c_str()); });
}

void LiveEdit::SetUp() {
  uitest::SetUpSkin();
  // Tests compare English texts such as "Off" and "Inverted".
  LanguageTexts::Instance().SetLanguage(u"en");
  // The message boxes answer as each test says (AnswerWith), nothing answers by itself.
  ManagerHooks& hooks = GetManagerHooks();
  hooks.msgBox = &ShowMsgWnd;
  hooks.msgBoxEx = &ShowMsgWndEx;
  SetLinkSelectLauncher(&ShowMsgLinkSelWnd);
  sim::Options o;
  o.frame_us = 0;
  o.reboot_ms = 0;
  sim::Reset(o);
  win_ = std::make_unique<coretest::MainTestWindow>();
  win_->Open(Dpi());
  M().ConnectDevice(false);
  // Both conditions are needed: the button shows the window's view of the connection, the channel
  // its own.
  testsupport::PumpUntil([&] { return ctl::IsSelected(M().mBtnConnect) && M().cmdChannel.IsConnected(); });
  coretest::PumpIdle();
  // Drops the requests of the connection itself, so a test's first Sent() holds only its own
  // edits.
  Sent();
}

void LiveEdit::TearDown() {
  win_->Close();
  win_.reset();
}

// Sends a marker request through the same channel as the edits and waits until the device has it;
// what precedes it in the trace is the result. This makes an empty result meaningful without a
// fixed delay.
std::vector<std::string> LiveEdit::Sent() {
  coretest::PumpIdle();
  // Alternating between two values keeps a marker of the previous call from being taken for this
  // one.
  marker_ = marker_ == -11 ? -12 : -11;
  const int marker = marker_;
  M().cmdChannel.Input_Ch_Threshold_Ctrl(static_cast<std::int8_t>(marker), false);
  std::vector<sim::Request> reqs;
  size_t at = 0;
  testsupport::PumpUntil([&] {
    reqs = sim::ReceivedRequests();
    for (at = 0; at < reqs.size(); ++at) {
      const sim::Request& r = reqs[at];
      if (r.mcmd == 1 && r.sub == 0x26 && r.op == 0xBB && !r.data.empty() &&
          static_cast<std::int8_t>(r.data[0]) == marker)
        return true;
    }
    return false;
  });
  sim::ClearTrace();
  std::vector<std::string> out;
  // Stops before the marker, which is therefore never reported. If the wait ends without finding
  // it, at equals the trace size and the whole trace is used.
  for (size_t k = 0; k < at; ++k) {
    if (reqs[k].op != 0xBB) continue;  // the read-all's gets
    out.push_back(Describe(reqs[k]));
  }
  return out;
}

CControlUI* LiveEdit::Find(const std::u16string& name) {
  win_->PM().UpdateLayout();
  return win_->PM().FindControl(name);
}

// The placeholder lets a comparison fail with a readable text when the name is not found.
std::u16string LiveEdit::Text(const std::u16string& name) {
  CControlUI* c = Find(name);
  return c ? std::u16string(c->GetText()) : u"<missing>";
}

// False also stands for a missing control or one of another type.
bool LiveEdit::Selected(const std::u16string& name) {
  CControlUI* c = Find(name);
  if (auto* o = dynamic_cast<COptionUI*>(c)) return o->IsSelected();
  if (auto* b = dynamic_cast<CSButtonUI*>(c)) return b->IsSelected();
  return false;
}

// A failed ASSERT leaves only this helper; the calling test goes on.
void LiveEdit::Click(const std::u16string& name) {
  CControlUI* c = Find(name);
  ASSERT_NE(c, nullptr) << wstr::WideToUtf8(name);
  UiDriver::Click(c);
  UiDriver::Pump();
}

namespace {
// Leaves the new text uncommitted; the caller commits it with Return or by moving the focus away.
void Replace(CWindowWnd* w, CControlUI* c, const std::u16string& text) {
  UiDriver::Click(c);
  UiDriver::Pump();
  if (auto* e = dynamic_cast<CEditUI*>(c)) e->SetSelAll();
  UiDriver::Type(w, text);
  UiDriver::Pump();
}
}  // namespace

void LiveEdit::TypeReturn(const std::u16string& name, const std::u16string& text) {
  CControlUI* c = Find(name);
  ASSERT_NE(c, nullptr) << wstr::WideToUtf8(name);
  Replace(win_.get(), c, text);
  UiDriver::Key(win_.get(), VK_RETURN);
  UiDriver::Pump();
}

void LiveEdit::TypeLeave(const std::u16string& name, const std::u16string& text) {
  CControlUI* c = Find(name);
  ASSERT_NE(c, nullptr) << wstr::WideToUtf8(name);
  Replace(win_.get(), c, text);
  // The focus leaves the edit.
  win_->PM().SetFocus(nullptr);
  UiDriver::Pump();
}

void LiveEdit::Wheel(const std::u16string& name, int notches) {
  CControlUI* c = Find(name);
  ASSERT_NE(c, nullptr) << wstr::WideToUtf8(name);
  UiDriver::Wheel(c, notches);
  UiDriver::Pump();
}

void LiveEdit::Key(const std::u16string& name, WPARAM vk) {
  CControlUI* c = Find(name);
  ASSERT_NE(c, nullptr) << wstr::WideToUtf8(name);
  // A control that already has the focus is not clicked again, so repeated keys follow each other
  // directly.
  if (!c->IsFocused()) {
    UiDriver::Click(c);
    UiDriver::Pump();
  }
  UiDriver::Key(win_.get(), vk);
  UiDriver::Pump();
}

// False when the combo is missing or the item cannot be chosen, such as a hidden one.
bool LiveEdit::Pick(const std::u16string& combo, int index) {
  auto* c = FindAs<CComboUI>(combo);
  if (!c) return false;
  const bool ok = UiDriver::PickComboItem(c, index);
  UiDriver::Pump();
  return ok;
}

// Returns the value the slider really took, which can differ from the requested one because a
// pixel may span several values. Tests should compare against the result.
int LiveEdit::DragSlider(const std::u16string& name, int value) {
  auto* s = FindAs<CSliderUI>(name);
  EXPECT_NE(s, nullptr) << wstr::WideToUtf8(name);
  if (!s) return 0;
  const RECT rc = s->GetPos();
  const RECT th = s->GetThumbRect();
  const POINT start{(th.left + th.right) / 2 - rc.left, (th.top + th.bottom) / 2 - rc.top};
  // The point along the track that maps to the value (the nearest one when none does).
  POINT target = start;
  int best = 1 << 30;
  const bool horizontal = s->IsHorizontal();
  const int from = horizontal ? rc.left : rc.top;
  const int to = horizontal ? rc.right : rc.bottom;
  for (int p = from; p < to; ++p) {
    const POINT pt = horizontal ? POINT{p, start.y + rc.top} : POINT{start.x + rc.left, p};
    const int d = std::abs(s->ValueFromPoint(pt) - value);
    // ValueFromPoint takes window coordinates, while the driver wants control-relative ones. The
    // strict comparison keeps the first of two equally near pixels: for 5000, 4950 wins over a
    // later 5050.
    if (d < best) {
      best = d;
      target = POINT{pt.x - rc.left, pt.y - rc.top};
    }
  }
  UiDriver::Press(s, start);
  UiDriver::Move(s, target, true);
  UiDriver::Release(s, target);
  UiDriver::Pump();
  return s->GetValue();
}

void LiveEdit::DragBand(int band, int freq, float gain) {
  UIEqualizer* eq = Curve();
  ASSERT_NE(eq, nullptr);
  const RECT rc = eq->GetPos();
  const POINT p = eq->bandPoint(band);
  const POINT start{p.x - rc.left, p.y - rc.top};
  const POINT target{eq->xFromFreq(static_cast<float>(freq)) - rc.left, eq->yFromGain(gain) - rc.top};
  // The pointer first reaches the band with no button down, as a real mouse would, before the
  // press.
  UiDriver::Move(eq, start, false);
  UiDriver::Press(eq, start);
  UiDriver::Move(eq, target, true);
  UiDriver::Release(eq, target);
  UiDriver::Pump();
}

void LiveEdit::HoverBand(int band) {
  UIEqualizer* eq = Curve();
  ASSERT_NE(eq, nullptr);
  const RECT rc = eq->GetPos();
  const POINT p = eq->bandPoint(band);
  UiDriver::Move(eq, POINT{p.x - rc.left, p.y - rc.top}, false);
  UiDriver::Pump();
}

void LiveEdit::ClickBand(int band) {
  UIEqualizer* eq = Curve();
  ASSERT_NE(eq, nullptr);
  const RECT rc = eq->GetPos();
  const POINT p = eq->bandPoint(band);
  const POINT at{p.x - rc.left, p.y - rc.top};
  UiDriver::Move(eq, at, false);
  UiDriver::Press(eq, at);
  UiDriver::Release(eq, at);
  UiDriver::Pump();
}

void LiveEdit::LinkThroughDialog(const std::vector<int>& boxes, bool rightToLeft) {
  // The answer is set up before the click below, since the dialog opens during that click. Box
  // numbers start at 0.
  uitest::AnswerNextModal([boxes, rightToLeft](CWindowWnd* w) {
    if (rightToLeft) uitest::Click(w, u"check_box_right");
    for (int b : boxes) uitest::Click(w, fmt16::FormatW(u"check_box_%d", b).c_str());
    uitest::Click(w, u"confirm_btn");
  });
  Click(u"btn_link_output");
}

}  // namespace livetest
