// A control that keeps a native window of the program over itself: the window follows
// the control's position and visibility.
#pragma once

#include "toolkit/control.h"

class CWndUI : public DuiLib::CControlUI {
 public:
  CWndUI();
  ~CWndUI() override;
  static DuiLib::CControlUI* CreateInstance();
  DuiLib::LPCTSTR GetClass() const override;

  void SetPos(RECT rc, bool bNeedInvalidate = true) override;
  void SetVisible(bool bVisible = true) override;
  void SetInternVisible(bool bVisible = true) override;

  // The window to carry (null for none); it is positioned at once.
  void Attach(HWND hWnd);
  HWND Detach();
  HWND GetHWND() const { return m_hWnd; }

 private:
  void Reposition();
  HWND m_hWnd = nullptr;
};
