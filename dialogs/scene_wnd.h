// The scene dialog: the processor's ten scenes by number and name, and one operation on
// the scene the user picks: load it, save the live settings into it under a name, or
// delete it. The work runs on the manager's scene threads behind a loading box, which the
// thread's end or the processor's acknowledgement closes.
#pragma once

#include <string>

#include "core/model_constants.h"
#include "toolkit/window.h"

class EqualizerManager;
namespace DuiLib {
class CListUI;
}

enum SceneMode { SENCE_LOAD = 0, SENCE_SAVE = 1, SENCE_DELETE = 2 };

class CSceneWnd : public DuiLib::WindowImplBase {
 public:
  CSceneWnd() = default;

  // Each runs the dialog modally over `parent` and returns 0. The caller deletes the
  // dialog afterwards.
  int ShowLoadSence(HWND parent, EqualizerManager* manager);
  int ShowSaveSence(HWND parent, EqualizerManager* manager);
  int ShowDeleteSence(HWND parent, EqualizerManager* manager);

  DuiLib::LPCTSTR GetWindowClassName() const override;
  void InitWindow() override;
  void OnFinalMessage(HWND hWnd) override;
  void Notify(DuiLib::TNotifyUI& msg) override;
  void OnClick(DuiLib::TNotifyUI& msg) override;
  DuiLib::CDuiString GetSkinFile() override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;

  // Rows 0..9 show the names of scenes 1..10.
  void RefreshSceneList();
  void SetMessageTitle(DuiLib::DuiStr text);
  void SetMessageText(DuiLib::DuiStr text);
  void SetButtonTexts(DuiLib::DuiStr confirm, DuiLib::DuiStr cancel);

  // The three operations on scene 1..10.
  void LoadSence(int scene);
  void SaveSence(int scene);
  void DeleteSence(int scene);

  // The language text `key` used as a format when its conversions are exactly
  // `conversions` (for example "ds"); a text with any other placeholders is shown as it
  // stands. The result is cut to 1024 units.
  template <typename... A>
  static std::u16string FormatText(const char16_t* key, const char* conversions, const A&... args);

 private:
  int Run(HWND parent, EqualizerManager* manager, SceneMode mode, const char16_t* title, const char16_t* confirm);
  void Pick();
  // Opens the loading box and starts `thread`; false when another scene operation runs.
  bool StartOperation(int scene, void (*thread)(EqualizerManager*));
  // Keeps the slot's name from before a save or delete of `scene`.
  void RememberSlot(int scene);
  // The processor did not acknowledge the save or delete of `scene`: the row (from
  // before unless `slotKnown`), the loading box and the failure notice.
  void OnOperationFailed(int scene, bool slotKnown);
  std::u16string SlotName(int slot) const;

  DuiLib::CControlUI* m_pCloseBtn = nullptr;
  DuiLib::CListUI* m_pList = nullptr;
  DuiLib::CControlUI* m_pListHeader = nullptr;
  SceneMode m_mode = SENCE_LOAD;
  HWND m_hLoading = nullptr;  // the open loading box, none when null
  int m_opScene = 0;          // scene of the last save or delete
  char16_t m_opSlotBefore[eqmodel::kSceneNameUnits] = {};  // its name before
  EqualizerManager* m_pManager = nullptr;
};

inline constexpr char16_t kSceneWndName[] = u"scenewnd";

// Installs the scene dialog as the manager's scene-menu launcher.
void InstallSceneDialog();
