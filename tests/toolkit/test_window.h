// A window built from a layout string, recording every notification it receives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/testing/ui_driver.h"
#include "toolkit/window.h"

namespace tktest {

using namespace DuiLib;

struct Seen {
  std::u16string type;
  std::u16string sender;
};

// The hooks are empty by default and tested before use, so a plain TestWindow behaves like its
// base class plus the recording.
class TestWindow : public WindowImplBase {
 public:
  explicit TestWindow(std::u16string xml, std::u16string cls = u"TestWnd") : xml_(std::move(xml)), cls_(std::move(cls)) {}
  CDuiString GetSkinFile() override { return xml_; }
  LPCTSTR GetWindowClassName() const override { return cls_.c_str(); }
  void Notify(TNotifyUI& msg) override {
    // The name is copied here, so the record stays readable after the control is deleted. A
    // notification without a sender is stored under an empty name.
    seen.push_back({msg.sType, msg.pSender ? msg.pSender->GetName() : std::u16string()});
    // The hook runs before the base class reacts, so a test sees the message as it was sent.
    if (onNotify) onNotify(msg);
    WindowImplBase::Notify(msg);
  }
  // Null makes the builder record the tag as an unknown control.
  CControlUI* CreateControl(DuiStr tag) override { return createControl ? createControl(tag) : nullptr; }
  void OnFinalMessage(HWND h) override {
    WindowImplBase::OnFinalMessage(h);
    finalCalled = true;
    // This has to stay the last statement, since no member may be touched afterwards. Set the flag
    // just for windows made with new.
    if (deleteOnFinal) delete this;
  }
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override {
    // With a hook set, the hook alone decides bHandled.
    if (onMessage) return onMessage(uMsg, wParam, lParam, bHandled);
    bHandled = FALSE;
    return 0;
  }
  CPaintManagerUI& PM() { return m_pm; }
  template <typename T>
  T* Get(DuiStr name) {
    // Null means either that no control has this name or that it is of another type.
    return dynamic_cast<T*>(m_pm.FindControl(name));
  }
  // Creates the window as a visible frameless window at (0, 0).
  HWND Open(HWND parent = nullptr) {
    HWND h = Create(parent, u"test", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0, 0);
    m_pm.UpdateLayout();
    return h;
  }
  std::vector<std::u16string> Types() const {
    std::vector<std::u16string> v;
    for (auto& s : seen) v.push_back(s.type);
    return v;
  }
  std::vector<std::u16string> Named(const std::u16string& type) const {
    std::vector<std::u16string> v;
    // Senders come back in order of arrival, repeats included.
    for (auto& s : seen)
      if (s.type == type) v.push_back(s.sender);
    return v;
  }
  std::vector<Seen> seen;
  std::function<void(TNotifyUI&)> onNotify;
  std::function<CControlUI*(DuiStr)> createControl;
  std::function<LRESULT(UINT, WPARAM, LPARAM, BOOL&)> onMessage;
  bool finalCalled = false;
  bool deleteOnFinal = false;

 private:
  std::u16string xml_;
  std::u16string cls_;
};

// Wraps a body in a Window element of the given size.
inline std::u16string Layout(const std::u16string& body, int cx = 400, int cy = 300) {
  // Digits and the comma are ASCII, so widening char by char gives correct UTF-16.
  std::string size = std::to_string(cx) + "," + std::to_string(cy);
  return u"<Window size=\"" + std::u16string(size.begin(), size.end()) + u"\">" + body + u"</Window>";
}

}  // namespace tktest
