/*
 * Holds the process's one hook table and routes message boxes through it; with no box installed
 * the text is logged and 0 returned, which callers waiting for 1 take as a refusal.
 */
#include "core/manager_hooks.h"

#include "app/shell/log.h"

ManagerHooks& GetManagerHooks() {
  static ManagerHooks hooks;
  return hooks;
}

int ManagerMsgBox(HWND owner, const char16_t* title, const char16_t* text) {
  const ManagerHooks& h = GetManagerHooks();
  if (!h.msgBox) {
    WriteLog(u"message box not installed: %s\n", text ? text : u"");
    return 0;
  }
  return h.msgBox(owner, title, text);
}

int ManagerMsgBoxEx(HWND owner, const char16_t* title, const char16_t* text, const char16_t* const captions[3],
                    int count) {
  static const char16_t* const kConfirm[3] = {u"${confirm}", nullptr, nullptr};
  const ManagerHooks& h = GetManagerHooks();
  if (!h.msgBoxEx) {
    WriteLog(u"message box not installed: %s\n", text ? text : u"");
    return 0;
  }
  // Without captions the given count is ignored, since the default array has one usable entry.
  return h.msgBoxEx(owner, title, text, captions ? captions : kConfirm, captions ? count : 1);
}
