// The scene menu's file entries: choose a profile file, then save or load it; loading
// writes the file's records to the processor on a scene thread behind the loading box.
#include <cstring>

#include "app/shell/log.h"
#include "core/equalizer_manager.h"
#include "core/profile_files.h"
#include "platform/appmsg.h"
#include "toolkit/file_dialog.h"

namespace {

constexpr DWORD kFileDialogFlags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;  // 0x81800

// Display text and pattern pairs, the same in both languages.
constexpr char16_t kSceneFilter[] = u"场景配置文件(*.spf)\0*.spf\0所有文件(*.*)\0*.*\0";
constexpr char16_t kWholeFilter[] = u"整机配置文件(*.wpf)\0*.wpf\0所有文件(*.*)\0*.*\0";

// Runs the open or save dialog over the main window into `path` (emptied first, its
// whole size given). False when cancelled.
bool ChooseFile(HWND owner, bool save, const char16_t* filter, const char16_t* defExt, char16_t* path,
                DWORD units) {
  std::memset(path, 0, units * sizeof(char16_t));
  OPENFILENAMEW ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = save ? 0 : 1;
  ofn.lpstrFile = path;
  ofn.nMaxFile = units;
  ofn.lpstrInitialDir = nullptr;  // the current folder
  ofn.Flags = kFileDialogFlags;
  ofn.lpstrDefExt = defExt;
  const BOOL chosen = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  if (!chosen) return false;
  WriteLog(u"GetOpenFileName %s ok\n", path);
  return true;
}

// The loading box is asked for before the thread starts, so the thread's closing request
// always comes after it.
void ShowLoadingAndStart(EqualizerManager* m, void (*thread)(EqualizerManager*)) {
  ::PostMessage(m->mainWnd, WM_SHOW_LOADING, 0, 0);
  if (!m->StartSceneThread(thread)) ::PostMessage(m->mainWnd, WM_CLOSE_LOADING, 0, 0);
}

}  // namespace

void EqualizerManager::SaveSenceConfigToFile() {
  WriteLog(u"%s\n", u"EqualizerManager::SaveSenceConfigToFile");
  char16_t path[kPathUnits];
  if (!ChooseFile(mainWnd, true, kSceneFilter, u"spf", path, kPathUnits)) return;
  ProfileFile file;
  file.SetOwner(mainWnd);
  file.WriteSceneFile(currentProfile, path);
}

void EqualizerManager::LoadSenceConfigFromFile() {
  WriteLog(u"%s\n", u"EqualizerManager::LoadSenceConfigFromFile");
  if (sceneWorkers.Busy()) {
    WriteLog(u"scene operation refused: another one is running\n");
    return;
  }
  char16_t path[kPathUnits];
  if (!ChooseFile(mainWnd, false, kSceneFilter, nullptr, path, kPathUnits)) return;
  ProfileFile file;
  file.SetOwner(mainWnd);
  if (!file.ReadSceneFile(path, &currentProfile)) return;
  ShowLoadingAndStart(this, SetCurSceneThread);
}

void EqualizerManager::SaveWholeConfigToFile() {
  WriteLog(u"%s\n", u"EqualizerManager::SaveWholeConfigToFile");
  if (sceneWorkers.Busy()) {
    WriteLog(u"scene operation refused: another one is running\n");
    return;
  }
  if (!ChooseFile(mainWnd, true, kWholeFilter, u"wpf", wholeFilePath, kPathUnits)) return;
  ShowLoadingAndStart(this, SaveWholeSceneThread);
}

void EqualizerManager::LoadWholeConfigFromFile() {
  WriteLog(u"%s\n", u"EqualizerManager::LoadWholeConfigFromFile");
  if (sceneWorkers.Busy()) {
    WriteLog(u"scene operation refused: another one is running\n");
    return;
  }
  if (!ChooseFile(mainWnd, false, kWholeFilter, nullptr, wholeFilePath, kPathUnits)) return;
  ProfileFile file;
  file.SetOwner(mainWnd);
  if (!file.ReadWholeFile(wholeFilePath, this)) return;
  ShowLoadingAndStart(this, SetWholeProfileThread);
}
