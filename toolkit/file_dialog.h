// Open and save file dialogs with the shape of the Windows common dialogs: a filter list
// of (display text, pattern) pairs, a 1-based filter index, a caller's path buffer of a
// given size, an initial folder, a default extension and the OFN_* flags. They are Qt's
// own (non-native) file dialogs, run modally over the owner window on the UI thread.
//
// Tests answer a dialog through SetFileDialogHook: the hook gets the running dialog and
// drives it (typing a name, choosing a filter, accepting or cancelling) through Qt's
// ordinary event path.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "toolkit/uidefs.h"

class QFileDialog;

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
  // Pairs of zero-terminated strings (display text, then pattern with ';' between
  // patterns), the list ended by an empty string.
  const char16_t* lpstrFilter = nullptr;
  DWORD nFilterIndex = 0;              // 1-based; 0 picks the first filter
  char16_t* lpstrFile = nullptr;       // in: initial name (may be empty); out: the path
  DWORD nMaxFile = 0;                  // units of lpstrFile, terminator included
  const char16_t* lpstrInitialDir = nullptr;  // null: the current folder
  const char16_t* lpstrTitle = nullptr;
  DWORD Flags = 0;
  const char16_t* lpstrDefExt = nullptr;  // appended (after a '.') to a name without one
};

// True when the user chose a file; its full path is then in lpstrFile and nFilterIndex is
// the chosen filter. False when cancelled, or when the path does not fit lpstrFile
// (CommDlgExtendedError gives FNERR_BUFFERTOOSMALL then, else 0). Any thread may call
// them: the dialog runs on the UI thread while the caller waits.
BOOL GetOpenFileNameW(OPENFILENAMEW* ofn);
BOOL GetSaveFileNameW(OPENFILENAMEW* ofn);
DWORD CommDlgExtendedError();

namespace DuiLib {

// Splits a filter list into its (display text, pattern) pairs.
std::vector<std::pair<std::u16string, std::u16string>> ParseFileFilter(const char16_t* filter);

// Called with each file dialog once it is shown (null removes the hook). The hook may
// answer it at once or schedule input; the dialog runs until it is accepted or rejected.
using FileDialogHook = std::function<void(QFileDialog* dialog)>;
void SetFileDialogHook(FileDialogHook hook);

// Helpers for hooks: type a file name into the dialog's name field and press Return, or
// press Escape; both go through the dialog's own key handling.
void TypeFileNameAndAccept(QFileDialog* dialog, const std::u16string& name);
void CancelFileDialog(QFileDialog* dialog);

}  // namespace DuiLib
