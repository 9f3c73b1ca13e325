/*
 * Implements a progress bar, a slider built on it, and the debug text output that the slider
 * writes to. Both controls share one value with its minimum and maximum; the progress bar turns it
 * into a filled rectangle and a percentage, the slider into a thumb position and back again.
 * Pointer events reach the slider's DoEvent, which converts the point to a value, stores it,
 * notifies the manager and asks for a repaint. While the thumb is held, the captured state keeps
 * program calls to SetValue from moving it.
 */
#include "toolkit/slider.h"

#include <cstdlib>
#include <mutex>

#include "platform/format.h"
#include "platform/wstr.h"
#include "toolkit/debug_output.h"
#include "toolkit/manager.h"

namespace {
std::mutex g_sinkMu;
DuiLib::DebugOutputSink g_sink;
}  // namespace

// The sink is copied under the lock and called outside it, so it may itself write debug text or
// install another sink without deadlocking on g_sinkMu.
void OutputDebugStringW(std::u16string_view text) {
  DuiLib::DebugOutputSink sink;
  {
    std::lock_guard<std::mutex> lock(g_sinkMu);
    sink = g_sink;
  }
  if (sink) {
    sink(text);
    return;
  }
  // The environment is looked up once, at the first call that finds no sink; changing the variable
  // later has no effect. Without it the text is dropped.
  static const bool toStderr = std::getenv("ZIVRA_DEBUG_OUTPUT") != nullptr;
  if (toStderr) std::fputs(wstr::WideToUtf8(text).c_str(), stderr);
}

namespace DuiLib {

// Hands back the previous sink so that a caller can restore it afterwards.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink) {
  std::lock_guard<std::mutex> lock(g_sinkMu);
  DebugOutputSink old = std::move(g_sink);
  g_sink = std::move(sink);
  return old;
}

// ---------------------------------------------------------------- progress

CProgressUI::CProgressUI() { m_uTextStyle = DT_SINGLELINE | DT_CENTER | DT_VCENTER; }
LPCTSTR CProgressUI::GetClass() const { return u"ProgressUI"; }
// Each class answers to its own name and passes others to its base, so a slider can be asked for
// "Slider" as well as "Progress". The result is a bare void*, to be cast to the class that the
// name stands for.
void* CProgressUI::GetInterface(DuiStr name) {
  if (name == u"Progress") return this;
  return CLabelUI::GetInterface(name);
}

void CProgressUI::SetHorizontal(bool b) { m_bHorizontal = b; Invalidate(); }
void CProgressUI::SetMinValue(int n) { m_nMin = n; Invalidate(); }
void CProgressUI::SetMaxValue(int n) { m_nMax = n; Invalidate(); }

// Values outside the range are ignored, not clamped, so the limits have to be set before a value
// that depends on them. No notification is sent from here; callers that need one send it
// themselves.
void CProgressUI::SetValue(int n) {
  if (n == m_nValue || n < m_nMin || n > m_nMax) return;
  m_nValue = n;
  Invalidate();
  UpdateText();
}

// Shows the position within the range, not the raw value: with limits -50 and 50, value 0 gives 50
// * 100 / 100, so "50%". The division drops fractions, and an empty or reversed range shows 0%.
// The 64-bit arithmetic keeps wide int ranges from overflowing.
void CProgressUI::UpdateText() {
  if (!m_bShowText) return;
  long long range = static_cast<long long>(m_nMax) - m_nMin;
  long long pct = range > 0 ? (static_cast<long long>(m_nValue) - m_nMin) * 100 / range : 0;
  SetText(fmt16::FormatW(u"%d%%", static_cast<int>(pct)));
}

void CProgressUI::SetAttribute(DuiStr name, DuiStr value) {
  if (name == u"hor") SetHorizontal(attr::IsTrue(value));
  else if (name == u"min") SetMinValue(attr::ToInt(value));
  else if (name == u"max") SetMaxValue(attr::ToInt(value));
  else if (name == u"value") {
    // Written directly because SetValue would reject a value such as 500 while the old limits
    // still apply.
    m_nValue = attr::ToInt(value);  // min and max may follow in the layout
    Invalidate();
  } else if (name == u"isstretchfore") SetStretchForeImage(attr::IsTrue(value));
  else if (name == u"showtext") SetShowText(attr::IsTrue(value));
  else if (name == u"forecolor") SetForeColor(attr::ToColor(value));
  else CLabelUI::SetAttribute(name, value);
}

namespace {
// The part of the rectangle that the value fills.
RECT FilledRect(const RECT& rc, int vmin, int vmax, int v, bool horizontal) {
  // A horizontal bar grows from the left, a vertical one from the bottom: value 25 of 0 to 100 in
  // a height of 80 puts the top 20 above the bottom edge. The offset is clamped because changing
  // the limits doesn't adjust the stored value, which may then lie outside them.
  long long range = static_cast<long long>(vmax) - vmin;
  long long off = std::clamp<long long>(static_cast<long long>(v) - vmin, 0, std::max<long long>(range, 0));
  RECT r = rc;
  // Returning a zero-width or zero-height rectangle also keeps the divisions below from dividing
  // by zero.
  if (range <= 0) {
    if (horizontal) r.right = r.left;
    else r.top = r.bottom;
    return r;
  }
  if (horizontal) r.right = static_cast<LONG>(rc.left + (rc.right - rc.left) * off / range);
  else r.top = static_cast<LONG>(rc.bottom - (rc.bottom - rc.top) * off / range);
  return r;
}
}  // namespace

void CProgressUI::PaintForeColor(HDC hDC) {
  if (m_dwForeColor == 0) return;
  CRenderEngine::DrawColor(hDC, FilledRect(m_rcItem, m_nMin, m_nMax, m_nValue, m_bHorizontal), m_dwForeColor);
}

void CProgressUI::PaintForeImage(HDC hDC) {
  if (m_sForeImage.empty()) return;
  RECT f = FilledRect(m_rcItem, m_nMin, m_nMax, m_nValue, m_bHorizontal);
  if (IsRectEmpty(f)) return;
  RECT clip;
  if (!IntersectRect(&clip, f, m_rcPaint)) return;
  // When stretching, the whole image is fitted into the filled part. Otherwise it is laid out over
  // the full item and the clip uncovers more of it as the value rises.
  CRenderEngine::DrawImageString(hDC, m_pManager, m_bStretchForeImage ? f : m_rcItem, clip, m_sForeImage);
}

// ---------------------------------------------------------------- slider

CSliderUI::CSliderUI() { m_uTextStyle = DT_SINGLELINE | DT_CENTER; }
LPCTSTR CSliderUI::GetClass() const { return u"SliderUI"; }
void* CSliderUI::GetInterface(DuiStr name) {
  if (name == u"Slider") return this;
  return CProgressUI::GetInterface(name);
}
// The flag is offered only while enabled, in line with the UIEVENT_SETCURSOR case in DoEvent,
// which shows the hand only then.
UINT CSliderUI::GetControlFlags() const { return IsEnabled() ? UIFLAG_SETCURSOR : 0; }

void CSliderUI::SetEnabled(bool bEnable) {
  CProgressUI::SetEnabled(bEnable);
  // Capture must be dropped here: a disabled slider skips the button-up code that would clear it,
  // moves would go on dragging the thumb, and SetValue would stay blocked.
  if (!bEnable) m_uButtonState &= ~(UISTATE_CAPTURED | UISTATE_HOT | UISTATE_PUSHED);
}

void CSliderUI::SetValue(int n) {
  if (m_uButtonState & UISTATE_CAPTURED) return;  // the thumb follows only the pointer
  CProgressUI::SetValue(n);
}

// The thumb travels over the item's length less its own, so it stays inside at both ends. With an
// item from 0 to 210, a thumb of 10 and value 25 of 0 to 100, the left edge is 25 * 200 / 100 =
// 50. Vertically the minimum is at the bottom. Hit tests and painting both use this rectangle and
// so agree on where the thumb is.
RECT CSliderUI::GetThumbRect() const {
  int cx = Scale(m_szThumb.cx), cy = Scale(m_szThumb.cy);
  long long range = static_cast<long long>(m_nMax) - m_nMin;
  long long off = static_cast<long long>(m_nValue) - m_nMin;
  if (range <= 0) off = 0, range = 1;  // an empty range puts the thumb at the start
  if (m_bHorizontal) {
    LONG left = static_cast<LONG>(m_rcItem.left + off * (m_rcItem.right - m_rcItem.left - cx) / range);
    LONG top = m_rcItem.top + (m_rcItem.bottom - m_rcItem.top - cy) / 2;
    return RECT{left, top, left + cx, top + cy};
  }
  LONG left = m_rcItem.left + (m_rcItem.right - m_rcItem.left - cx) / 2;
  LONG bottom = static_cast<LONG>(m_rcItem.bottom - off * (m_rcItem.bottom - m_rcItem.top - cy) / range);
  return RECT{left, bottom - cy, left + cx, bottom};
}

// Takes the point as the thumb's centre, the inverse of GetThumbRect at scale 100: in an item from
// 0 to 210 with a thumb of 10 and limits 0 and 100, x = 55 gives 100 * (55 - 5) / 200 = 25. Points
// within half a thumb of an end, or beyond it, return that end's limit, so a drag that leaves the
// item still reaches the minimum or maximum.
int CSliderUI::ValueFromPoint(POINT pt) const {
  const int w = m_szThumb.cx, h = m_szThumb.cy;  // unscaled, as the stepping rules define
  long long range = static_cast<long long>(m_nMax) - m_nMin;
  if (m_bHorizontal) {
    if (pt.x >= m_rcItem.right - w / 2) return m_nMax;
    if (pt.x <= m_rcItem.left + w / 2) return m_nMin;
    long long track = static_cast<long long>(m_rcItem.right) - m_rcItem.left - w;
    // The track is zero or negative when the item is no longer than the thumb; this check guards
    // the division.
    if (track <= 0 || range <= 0) return m_nMin;
    return static_cast<int>(m_nMin + range * (pt.x - w / 2 - m_rcItem.left) / track);
  }
  if (pt.y >= m_rcItem.bottom - h / 2) return m_nMin;
  if (pt.y <= m_rcItem.top + h / 2) return m_nMax;
  long long track = static_cast<long long>(m_rcItem.bottom) - m_rcItem.top - h;
  if (track <= 0 || range <= 0) return m_nMin;
  return static_cast<int>(m_nMin + (m_rcItem.bottom - h / 2 - pt.y) * range / track);
}

// Used by the button events in place of SetValue, which refuses changes while captured. The value
// is stored before the notification, so a handler reading it sees the new one. An unchanged or
// out-of-range value sends nothing.
void CSliderUI::ChangeTo(int v) {
  if (v == m_nValue || v < m_nMin || v > m_nMax) return;
  m_nValue = v;
  if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED);
  Invalidate();
}

void CSliderUI::DoEvent(TEventUI& event) {
  // With the mouse disabled, mouse events go to the parent, so it can react as though this control
  // weren't there.
  if (!IsMouseEnabled() && event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND) {
    if (m_pParent) m_pParent->DoEvent(event);
    else CProgressUI::DoEvent(event);
    return;
  }
  switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK: {
      RECT t = GetThumbRect();
      OutputDebugStringW(fmt16::FormatW(u"on UIEVENT_BUTTONDOWN x(%d) y(%d)\n", event.ptMouse.x, event.ptMouse.y));
      OutputDebugStringW(fmt16::FormatW(u"thumb rect left(%d) top(%d) right(%d) bottom(%d)\n", t.left, t.top, t.right,
                                        t.bottom));
      bool inThumb = PtInRect(t, event.ptMouse);
      if (inThumb) OutputDebugStringW(u"get mouse in thumb rect\n");
      if (!IsEnabled() || !inThumb) return;  // a press on the track does nothing
      m_uButtonState |= UISTATE_CAPTURED;
      OutputDebugStringW(u"UISTATE_CAPTURED\n");
      // Captured was set just above, so SetValue would do nothing at this point. Pressing off the
      // thumb's centre can already shift the value, because the pointer is taken as the new
      // centre.
      ChangeTo(ValueFromPoint(event.ptMouse));
      UpdateText();
      return;
    }
    case UIEVENT_BUTTONUP:
    case UIEVENT_RBUTTONUP: {
      if (!IsEnabled()) break;
      // Released before anything else so that handlers notified below can call SetValue again.
      m_uButtonState &= ~UISTATE_CAPTURED;
      RECT t = GetThumbRect();
      int nv = m_nValue;
      // Because a press on the track is ignored, stepping happens on release: beside the thumb the
      // value moves by one step towards the pointer. In a vertical slider, above means larger.
      if (PtInRect(t, event.ptMouse)) {
        OutputDebugStringW(u"get mouse in thumb rect\n");
        nv = ValueFromPoint(event.ptMouse);
      } else if (m_bHorizontal) {
        if (event.ptMouse.x < t.left) nv = m_nValue - m_nStep;
        else if (event.ptMouse.x >= t.right) nv = m_nValue + m_nStep;
      } else {
        if (event.ptMouse.y < t.top) nv = m_nValue + m_nStep;
        else if (event.ptMouse.y >= t.bottom) nv = m_nValue - m_nStep;
      }
      ChangeTo(nv);  // a step that would leave the range is dropped, not clamped
      UpdateText();
      return;
    }
    case UIEVENT_CONTEXTMENU:
      return;
    case UIEVENT_SCROLLWHEEL: {
      if (!IsEnabled()) break;
      // SetValue drops out-of-range steps and does nothing during a drag, so comparing with the
      // old value limits the notification to real changes.
      int before = m_nValue;
      if (LOWORD(event.wParam) == SB_LINEUP) SetValue(m_nValue + m_nStep);
      else if (LOWORD(event.wParam) == SB_LINEDOWN) SetValue(m_nValue - m_nStep);
      if (m_nValue != before && m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_VALUECHANGED);
      return;
    }
    case UIEVENT_MOUSEMOVE: {
      // A drag continues wherever the pointer goes, with no test against the thumb rectangle.
      if (m_uButtonState & UISTATE_CAPTURED) {
        OutputDebugStringW(fmt16::FormatW(u"on UIEVENT_MOUSEMOVE x(%d) y(%d)\n\n", event.ptMouse.x, event.ptMouse.y));
        int v = ValueFromPoint(event.ptMouse);
        if (v != m_nValue) {
          // The value follows the pointer in any case; m_bSendMove decides only whether the text
          // and the move notification keep up. Without it the text is refreshed on release.
          m_nValue = v;
          if (m_bSendMove) {
            UpdateText();
            if (m_pManager) m_pManager->SendNotify(this, DUI_MSGTYPE_MOVEVALUECHANGED);
          }
        }
        Invalidate();
      }
      if (IsEnabled() && PtInRect(GetThumbRect(), event.ptMouse)) m_uButtonState |= UISTATE_HOT;
      else m_uButtonState &= ~UISTATE_HOT;
      Invalidate();
      return;
    }
    case UIEVENT_SETCURSOR:
      if (!IsEnabled()) break;
      if (m_pManager) m_pManager->SetCursor(UiCursor::Hand);
      return;
    case UIEVENT_MOUSELEAVE:
      if (IsEnabled()) SetHot(false);
      return;
    default:
      break;
  }
  CProgressUI::DoEvent(event);
}

void CSliderUI::SetAttribute(DuiStr name, DuiStr value) {
  if (name == u"step") SetChangeStep(attr::ToInt(value));
  else if (name == u"thumbsize") SetThumbSize(attr::ToSize(value));
  else if (name == u"sendmove") SetSendMove(attr::IsTrue(value));
  else if (name == u"thumbimage") SetThumbImage(value);
  else if (name == u"thumbhotimage") SetThumbHotImage(value);
  else if (name == u"thumbpushedimage") SetThumbPushedImage(value);
  else if (name == u"thumbcolor") SetThumbColor(attr::ToColor(value));
  else CProgressUI::SetAttribute(name, value);
}

void CSliderUI::PaintForeColor(HDC hDC) { CProgressUI::PaintForeColor(hDC); }

// Left empty so that the inherited status painting doesn't run; the thumb shows the hot and held
// states instead.
void CSliderUI::PaintStatusImage(HDC) {}

void CSliderUI::PaintForeImage(HDC hDC) {
  // The fill goes first so the thumb lies on top of it. The base method returns early without a
  // fore image, but the thumb is still painted.
  CProgressUI::PaintForeImage(hDC);
  PaintThumb(hDC);
}

void CSliderUI::PaintThumb(HDC hDC) {
  RECT t = GetThumbRect();
  // The dest attribute is built relative to the item's corner and in scaled-back units, while the
  // colour fallback below fills the window rectangle t directly.
  RECT rel{t.left - m_rcItem.left, t.top - m_rcItem.top, t.right - m_rcItem.left, t.bottom - m_rcItem.top};
  const CDPI* dpi = m_pManager ? m_pManager->GetDPIObj() : nullptr;
  RECT relUnscaled = dpi ? RECT{dpi->ScaleBack(rel.left), dpi->ScaleBack(rel.top), dpi->ScaleBack(rel.right),
                                dpi->ScaleBack(rel.bottom)}
                         : rel;
  std::string d = "dest='" + std::to_string(relUnscaled.left) + "," + std::to_string(relUnscaled.top) + "," +
                  std::to_string(relUnscaled.right) + "," + std::to_string(relUnscaled.bottom) + "'";
  std::u16string modify(d.begin(), d.end());
  const CDuiString* img = &m_sThumbImage;
  // Held takes precedence over hot, and a state without its own image falls back to the normal
  // one.
  if ((m_uButtonState & UISTATE_CAPTURED) && !m_sThumbPushedImage.empty()) img = &m_sThumbPushedImage;
  else if ((m_uButtonState & UISTATE_HOT) && !m_sThumbHotImage.empty()) img = &m_sThumbHotImage;
  // The colour is used when no image is set or when DrawImage reports failure.
  if (!img->empty() && DrawImage(hDC, *img, modify)) return;
  if (m_dwThumbColor) {
    DWORD c = m_dwThumbColor;
    if (m_uButtonState & (UISTATE_HOT | UISTATE_CAPTURED)) {
      // A little lighter while hot or held: a quarter of the way to white.
      DWORD out = c & 0xFF000000;
      // Goes through blue, green and red in turn, leaving alpha alone. A channel of 64 becomes 64
      // + 191 / 4 = 111, and 255 stays 255, so no channel can overflow into the next.
      for (int sh = 0; sh <= 16; sh += 8) {
        DWORD ch = (c >> sh) & 0xFF;
        out |= (ch + (255 - ch) / 4) << sh;
      }
      c = out;
    }
    CRenderEngine::FillRoundRect(hDC, t, Scale(4), Scale(4), c);
  }
}

}  // namespace DuiLib
