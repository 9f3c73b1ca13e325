// The open and save file dialogs (Qt's own dialog, modal over the owner window), in two
// shapes: ShowFileDialog with plain options, and the Windows common-dialog calls
// GetOpenFileNameW / GetSaveFileNameW that the system code makes (filter pairs, a
// 1-based filter index, the caller's path buffer of a given size, an initial folder, a
// default extension and the OFN_* flags).
//
// Tests answer a dialog in one of two ways: the driver's OnNextFileDialog (a hook that
// answers instead of showing it), or SetFileDialogHook, which gets the real running
// dialog to drive through Qt's event path (typing a name, accepting, cancelling).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/uidefs.h"

class QFileDialog;

namespace DuiLib {

struct FileDialogOptions {
  HWND owner = nullptr;
  bool save = false;
  CDuiString title;
  // (name, patterns) pairs; patterns separated by ';' as in "*.spf;*.wpf".
  std::vector<std::pair<CDuiString, CDuiString>> filters;
  int filterIndex = 1;  // 1-based
  CDuiString initialDir;  // empty: the current folder
  CDuiString defaultExt;  // without the dot, appended when the user gives none
  bool mustExist = true;  // open: the file and its folder must exist
  bool confirmOverwrite = true;  // save: ask before replacing a file
  CDuiString initialFile;  // preselected name or path
};

// The chosen path, or nothing when cancelled. `chosenFilter` (may be null) receives the
// 1-based index of the filter in use when the dialog closed.
std::optional<CDuiString> ShowFileDialog(const FileDialogOptions& options, int* chosenFilter = nullptr);

namespace detail {
using FileDialogHook = std::function<std::optional<CDuiString>(const FileDialogOptions&)>;
void PushFileDialogHook(FileDialogHook hook);
}  // namespace detail

// Splits a Windows filter list (zero-terminated display text and pattern pairs, ended by
// an empty string) into its pairs.
std::vector<std::pair<std::u16string, std::u16string>> ParseFileFilter(const char16_t* filter);

// Called with each real file dialog once it is shown (null removes the hook).
using RunningFileDialogHook = std::function<void(QFileDialog* dialog)>;
void SetFileDialogHook(RunningFileDialogHook hook);

// Helpers for such hooks: type a file name into the dialog's name field and press Return,
// or press Escape; both go through the dialog's own key handling.
void TypeFileNameAndAccept(QFileDialog* dialog, const std::u16string& name);
void CancelFileDialog(QFileDialog* dialog);

}  // namespace DuiLib

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_EXPLORER = 0x00080000;

// Extended errors (CommDlgExtendedError).
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;

struct OPENFILENAMEW {
  DWORD lStructSize = sizeof(OPENFILENAMEW);
  HWND hwndOwner = nullptr;
  const char16_t* lpstrFilter = nullptr;  // pairs of display text and pattern, see ParseFileFilter
  DWORD nFilterIndex = 0;                 // 1-based; 0 picks the first filter
  char16_t* lpstrFile = nullptr;          // in: initial name (may be empty); out: the path
  DWORD nMaxFile = 0;                     // units of lpstrFile, terminator included
  const char16_t* lpstrInitialDir = nullptr;  // null: the current folder
  const char16_t* lpstrTitle = nullptr;
  DWORD Flags = 0;
  const char16_t* lpstrDefExt = nullptr;  // appended (after a '.') to a name without one
};

// True when the user chose a file; its full path is then in lpstrFile and nFilterIndex is
// the chosen filter. False when cancelled, or when the path does not fit lpstrFile
// (CommDlgExtendedError gives FNERR_BUFFERTOOSMALL then, else 0). A save dialog can
// always name a new file (the must-exist flag applies to opening); it asks before
// replacing a file only with OFN_OVERWRITEPROMPT. Any thread may call them: the dialog
// runs on the UI thread while the caller waits.
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn);
DWORD CommDlgExtendedError();
