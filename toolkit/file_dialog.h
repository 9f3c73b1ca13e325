// The open and save file dialogs (Qt's own dialog, modal over the owner window). The
// test driver can answer the next dialog instead of showing it.
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "toolkit/uidefs.h"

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
};

// The chosen path, or nothing when cancelled.
std::optional<CDuiString> ShowFileDialog(const FileDialogOptions& options);

namespace detail {
using FileDialogHook = std::function<std::optional<CDuiString>(const FileDialogOptions&)>;
void PushFileDialogHook(FileDialogHook hook);
}  // namespace detail

}  // namespace DuiLib
