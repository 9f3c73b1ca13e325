// The name entry: one edit for a scene name of up to 8 UTF-16 units, confirmed with
// Return or the confirm button.
#pragma once

#include "core/model_constants.h"
#include "toolkit/window.h"

namespace DuiLib {
class CEditUI;
}

class CNameMsgWnd : public DuiLib::WindowImplBase {
 public:
  CNameMsgWnd() = default;

  DuiLib::LPCTSTR GetWindowClassName() const override;
  // Deletes the box when its window is destroyed.
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  DuiLib::CDuiString GetSkinFile() override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  // The caller's name (8 units, a shorter name ends with a zero unit): shown at start,
  // written on confirmation.
  void SetNameBuffer(char16_t (*name)[eqmodel::kSceneNameUnits]) { m_pName = name; }

  void SetMessageTitle(DuiLib::DuiStr text);
  void SetMessageText(DuiLib::DuiStr text);
  void SetButtonTexts(DuiLib::DuiStr confirm, DuiLib::DuiStr cancel);

 private:
  void Confirm();

  DuiLib::CControlUI* m_pCloseBtn = nullptr;
  DuiLib::CEditUI* m_pNameEdit = nullptr;
  char16_t (*m_pName)[eqmodel::kSceneNameUnits] = nullptr;
};

inline constexpr char16_t kNameMsgWndName[] = u"namemsgwnd";

// 1: `name` holds the confirmed name; 0: cancelled or closed (unchanged); 2: third button.
int ShowNameMsgWnd(HWND parent, char16_t (&name)[eqmodel::kSceneNameUnits]);
