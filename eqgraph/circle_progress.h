// A progress control drawn as a ring: the background colour as a full disc, the value as
// a pie in the fore colour from the bottom clockwise, and a white inner disc 10 pixels in.
#pragma once

#include "toolkit/slider.h"

class CCircleProgressUI : public DuiLib::CProgressUI {
 public:
  CCircleProgressUI();
  ~CCircleProgressUI() override;
  static DuiLib::CControlUI* CreateInstance();

  DuiLib::LPCTSTR GetClass() const override;
  void PaintBkColor(DuiLib::HDC hDC) override;
  void PaintForeColor(DuiLib::HDC hDC) override;
  void PaintForeImage(DuiLib::HDC hDC) override;

  // Whole degrees of the fore pie for the current value; 0 when the range is empty.
  int SweepDegrees() const;
};
