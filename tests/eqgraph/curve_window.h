// A window built from a layout string whose builder callback creates the custom controls
// ("Curve", "CurveAc", "SButton", "CircleProgress"), recording every notification.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "curve_fixture.h"
#include "toolkit/window.h"

namespace eqtest {

class CurveWindow : public WindowImplBase {
 public:
  explicit CurveWindow(std::u16string xml) : xml_(std::move(xml)) {}
  CDuiString GetSkinFile() override { return xml_; }
  LPCTSTR GetWindowClassName() const override { return u"CurveTestWnd"; }
  CControlUI* CreateControl(DuiStr tag) override;
  void Notify(TNotifyUI& msg) override {
    seen.push_back({msg.sType, msg.pSender ? msg.pSender->GetUserData() : std::u16string()});
    WindowImplBase::Notify(msg);
  }
  HWND Open() {
    HWND h = Create(nullptr, u"curves", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 0);
    m_pm.UpdateLayout();
    return h;
  }
  CPaintManagerUI& PM() { return m_pm; }
  template <typename T>
  T* Get(DuiStr name) {
    return dynamic_cast<T*>(m_pm.FindControl(name));
  }
  std::vector<Seen> seen;

 private:
  std::u16string xml_;
};

}  // namespace eqtest
