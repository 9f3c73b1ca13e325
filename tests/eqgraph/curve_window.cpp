/*
 * Maps layout tags to new custom controls, ignoring case; the whole tag must match, so "CurveAc"
 * never yields the plain curve, and other tags give null.
 */
#include "curve_window.h"

#include "eqgraph/circle_progress.h"
#include "eqgraph/sbutton.h"
#include "eqgraph/ui_equalizer_ac.h"
#include "platform/wstr.h"

namespace eqtest {

CControlUI* CurveWindow::CreateControl(DuiStr tag) {
  if (wstr::EqualsNoCase(tag, u"Curve")) return new UIEqualizer;
  if (wstr::EqualsNoCase(tag, u"CurveAc")) return new UIEqualizerAc;
  if (wstr::EqualsNoCase(tag, u"SButton")) return new CSButtonUI;
  if (wstr::EqualsNoCase(tag, u"CircleProgress")) return new CCircleProgressUI;
  return nullptr;
}

}  // namespace eqtest
