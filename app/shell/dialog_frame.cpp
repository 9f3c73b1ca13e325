#include "app/shell/dialog_frame.h"

#include "platform/wstr.h"

namespace dialog_frame {

int ResultForButton(DuiLib::DuiStr name) {
  const std::u16string lower = wstr::ToLowerAscii(name);
  if (wstr::EqualsNoCase(lower, u"confirm_btn")) return 1;
  if (wstr::EqualsNoCase(lower, u"cancel_btn")) return 0;
  if (wstr::EqualsNoCase(lower, u"third_btn")) return 2;
  return -1;
}

int Run(DuiLib::WindowImplBase* dialog, HWND parent, DuiLib::DuiStr windowName, const std::function<void()>& prepare) {
  int result = 0;
  const std::u16string name(windowName);
  DuiLib::RunOnUiThread([&] {
    dialog->Create(parent, name, DuiLib::WS_POPUP | DuiLib::WS_CLIPCHILDREN, DuiLib::WS_EX_TOOLWINDOW,
                   DuiLib::CW_USEDEFAULT, DuiLib::CW_USEDEFAULT, DuiLib::CW_USEDEFAULT, DuiLib::CW_USEDEFAULT);
    // Without its layout the window is not created: the program is closing and nothing
    // is shown; the object ends as it does when its window goes.
    if (!dialog->GetHWND()) {
      dialog->OnFinalMessage(nullptr);
      return;
    }
    dialog->CenterWindow();
    if (prepare) prepare();
    result = static_cast<int>(dialog->ShowModal());
  });
  return result;
}

}  // namespace dialog_frame
