// A message box with a choice of two options: confirm returns 1 for the first option, 2
// for the second; it stays open until one is chosen or the box is cancelled (0).
#pragma once

#include "toolkit/window.h"

namespace DuiLib {
class COptionUI;
}

class CMsgCheckBoxWnd : public DuiLib::WindowImplBase {
 public:
  DuiLib::LPCTSTR GetWindowClassName() const override;
  DuiLib::CDuiString GetSkinFile() override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void OnClick(DuiLib::TNotifyUI& msg) override;

  // Called on the built window before its modal run; empty texts leave the layout's.
  void SetMessageTitle(DuiLib::DuiStr title);
  void SetMessageText(DuiLib::DuiStr text);
  // Binds the two options and gives them their texts, only when both are non-empty.
  void SetOptionTexts(DuiLib::DuiStr first, DuiLib::DuiStr second);

 private:
  DuiLib::CControlUI* mCloseBtn = nullptr;
  DuiLib::COptionUI* mFirst = nullptr;
  DuiLib::COptionUI* mSecond = nullptr;
};

// Runs the box over `parent` with its title, text and two option texts.
int ShowMsgCheckBoxWnd(HWND parent, const char16_t* title, const char16_t* text, const char16_t* first,
                       const char16_t* second);
