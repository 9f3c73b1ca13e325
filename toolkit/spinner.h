// A busy mark that turns ("Spinner"): its background image, drawn rotated about the
// control's centre, advances by one step of a full turn at every tick of a timer of its
// own, which runs from its first paint for as long as it stays in its window.
// Attributes: "steps" (steps to a full turn, 10 by default), "interval" (milliseconds a
// step lasts, 80 by default), and those of any control.
#pragma once

#include "toolkit/control.h"

namespace DuiLib {

class CSpinnerUI : public CControlUI {
 public:
  CSpinnerUI();
  ~CSpinnerUI() override;

  LPCTSTR GetClass() const override;
  void* GetInterface(DuiStr name) override;
  void SetAttribute(DuiStr name, DuiStr value) override;
  void DoEvent(TEventUI& event) override;
  bool DoPaint(HDC hDC, const RECT& rcPaint, CControlUI* pStopControl) override;
  void PaintBkImage(HDC hDC) override;

  // The step the mark stands at (0 .. steps - 1) and whether its timer runs.
  int Phase() const { return m_nPhase; }
  bool Turning() const { return m_bTurning; }

 private:
  static constexpr UINT kTimerId = 0x5b1d;
  int m_nSteps = 10;
  int m_nInterval = 80;
  int m_nPhase = 0;
  bool m_bTurning = false;
};

}  // namespace DuiLib
