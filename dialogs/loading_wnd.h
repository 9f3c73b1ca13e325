// The loading box: a modal busy notice over a dialog or the main window while a long
// operation with the processor runs. Its opener closes it with 1; the user can close it
// early (the operation still runs to its end).
#pragma once

#include <functional>

#include "toolkit/window.h"

class CLoadingWnd : public DuiLib::WindowImplBase {
 public:
  CLoadingWnd() = default;

  DuiLib::LPCTSTR GetWindowClassName() const override;
  // Deletes the box when its window is destroyed.
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  DuiLib::CDuiString GetSkinFile() override;

  // A text with at least one character replaces the layout's title or text.
  void SetMessageTitle(DuiLib::DuiStr text);
  void SetMessageText(DuiLib::DuiStr text);

 private:
  DuiLib::CControlUI* m_pCloseBtn = nullptr;
};

inline constexpr char16_t kLoadingWndName[] = u"loadingwnd";

// Runs `box` (created by the caller with new) modally over `parent`: 1 when its opener
// closes it, 0 when the user closes it. The box is gone when this returns. `opened` runs
// once the box's window exists, before its modal run (an opener keeps its handle there).
int ShowLoadingWnd(HWND parent, CLoadingWnd* box, const std::function<void()>& opened = {});
