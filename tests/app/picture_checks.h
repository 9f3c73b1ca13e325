// Checks of what a rendered window shows: colours probed at known places, controls that
// stand outside their window, texts wider than their control, windows outside a screen.
#pragma once

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/wstr.h"
#include "toolkit/container.h"
#include "toolkit/label.h"
#include "toolkit/manager.h"
#include "toolkit/render.h"
#include "toolkit/window.h"

namespace pictures {

// An ARGB colour of the skin as Qt's opaque RGB.
inline QRgb Rgb(DWORD argb) { return qRgb((argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff); }

inline bool Near(QRgb a, QRgb b, int tol) {
  return std::abs(qRed(a) - qRed(b)) <= tol && std::abs(qGreen(a) - qGreen(b)) <= tol &&
         std::abs(qBlue(a) - qBlue(b)) <= tol;
}

// The number of pixels within `area` (clipped to the picture) that show `want`, each
// channel within `tol`.
inline int CountNear(const QImage& img, QRect area, QRgb want, int tol = 24) {
  area = area.intersected(img.rect());
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) n += Near(img.pixel(x, y), want, tol);
  return n;
}

inline QRect Q(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Every visible control of the window's tree, the root first.
inline std::vector<DuiLib::CControlUI*> VisibleControls(DuiLib::CPaintManagerUI* pm) {
  std::vector<DuiLib::CControlUI*> out;
  std::vector<DuiLib::CControlUI*> todo{pm ? pm->GetRoot() : nullptr};
  while (!todo.empty()) {
    DuiLib::CControlUI* c = todo.back();
    todo.pop_back();
    if (!c || !c->IsVisible()) continue;
    out.push_back(c);
    if (auto* box = dynamic_cast<DuiLib::CContainerUI*>(c))
      for (int i = box->GetCount() - 1; i >= 0; --i) todo.push_back(box->GetItemAt(i));
  }
  return out;
}

inline std::string Describe(DuiLib::CControlUI* c) {
  const RECT r = c->GetPos();
  return wstr::WideToUtf8(c->GetName()) + " \"" + wstr::WideToUtf8(c->GetText()) + "\" (" + std::to_string(r.left) +
         "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// Visible controls with a size that do not lie wholly inside a window of `size`.
inline std::vector<std::string> ControlsOutside(DuiLib::CPaintManagerUI* pm, QSize size) {
  std::vector<std::string> out;
  const QRect window(QPoint(0, 0), size);
  for (DuiLib::CControlUI* c : VisibleControls(pm)) {
    const QRect r = Q(c->GetPos());
    if (r.isEmpty()) continue;
    if (!window.contains(r)) out.push_back(Describe(c));
  }
  return out;
}

// Visible controls with a size that stick out of their parent's rectangle: the parent
// clips them, so a part of them (a border, the text) is not painted.
inline std::vector<std::string> ControlsOutsideTheirParent(DuiLib::CPaintManagerUI* pm) {
  std::vector<std::string> out;
  for (DuiLib::CControlUI* c : VisibleControls(pm)) {
    DuiLib::CControlUI* parent = c->GetParent();
    const QRect r = Q(c->GetPos());
    if (!parent || r.isEmpty()) continue;
    if (!Q(parent->GetPos()).contains(r)) out.push_back(Describe(c) + " in " + Describe(parent));
  }
  return out;
}

// Visible single-line labels, buttons and options whose text, in their font, is wider
// than the room their rectangle leaves inside its text padding (by more than a pixel).
inline std::vector<std::string> TextsWiderThanTheirControl(DuiLib::CPaintManagerUI* pm) {
  std::vector<std::string> out;
  for (DuiLib::CControlUI* c : VisibleControls(pm)) {
    auto* label = dynamic_cast<DuiLib::CLabelUI*>(c);
    if (!label || dynamic_cast<DuiLib::CContainerUI*>(c)) continue;
    const std::u16string text = label->GetText();
    if (text.empty() || (label->GetTextStyle() & DuiLib::DT_WORDBREAK)) continue;
    const RECT pos = c->GetPos();
    if (pos.right <= pos.left) continue;
    const RECT pad = label->GetTextPadding();
    RECT rc{0, 0, 20, 20};
    DuiLib::CRenderEngine::DrawText(nullptr, pm, rc, text, 0xff000000, label->GetFont(),
                                    (label->GetTextStyle() & ~DuiLib::DT_END_ELLIPSIS) | DuiLib::DT_CALCRECT);
    const int room = (pos.right - pos.left) - pad.left - pad.right;
    if (rc.right - rc.left > room + 1) out.push_back(Describe(c) + " needs " + std::to_string(rc.right - rc.left));
  }
  return out;
}

// Whether the window's rectangle lies inside `screen`.
inline bool Inside(const RECT& window, const RECT& screen) {
  return window.left >= screen.left && window.top >= screen.top && window.right <= screen.right &&
         window.bottom <= screen.bottom;
}

}  // namespace pictures
