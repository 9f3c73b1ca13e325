// The message box: a title, a text and up to three buttons, run modally over its owner;
// the launchers return which button closed it (1 confirm, 0 cancel or close, 2 third).
#pragma once

#include "toolkit/window.h"

class CMsgWnd : public DuiLib::WindowImplBase {
 public:
  CMsgWnd();

  DuiLib::LPCTSTR GetWindowClassName() const override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  DuiLib::CDuiString GetSkinFile() override;
  LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

  // An empty text leaves the layout's own title or text; a missing control is skipped.
  void SetTitle(DuiLib::DuiStr text);
  void SetMsg(DuiLib::DuiStr text);
  // "confirm_btn" gets captions[0]; below 2, "cancel_btn" is hidden, else it gets
  // captions[1]; from 3, "third_btn" gets captions[2] and is shown.
  void SetButtons(const char16_t* const captions[3], int count);

 private:
  DuiLib::CControlUI* m_pCloseBtn = nullptr;
};

// The window name of the message box (and of the about box): what the main window looks
// for to close an open box on a device change.
inline constexpr char16_t kMsgWndName[] = u"msgwnd";

// Both may be called from any thread; the box runs on the UI thread and the caller waits.
int ShowMsgWnd(HWND hParent, const char16_t* title, const char16_t* text);
int ShowMsgWndEx(HWND hParent, const char16_t* title, const char16_t* text, const char16_t* const captions[3],
                 int count);
