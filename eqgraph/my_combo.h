// A combo box whose background is a full ellipse in its back colour.
#pragma once

#include "toolkit/list.h"

class CMyComboUI : public DuiLib::CComboUI {
 public:
  CMyComboUI();
  ~CMyComboUI() override;
  static DuiLib::CControlUI* CreateInstance();
  DuiLib::LPCTSTR GetClass() const override;
  void PaintBkColor(DuiLib::HDC hDC) override;
};
