// Internals shared by the paint manager, the windows and the test driver.
#pragma once

#include <functional>

#include "toolkit/uidefs.h"

class QWidget;

namespace DuiLib {
class CWindowWnd;
class CPaintManagerUI;

namespace detail {

// Creates the QApplication when there is none and installs the message dispatcher.
void EnsureApplication();
int RunMessageLoop();
// Repaints (part of) a widget; callable from any thread.
void UpdateWidget(QWidget* w, const RECT* rc);
void FocusHost(QWidget* w);
void SetHostCursor(QWidget* w, UiCursor c);
void SetHostManager(QWidget* w, CPaintManagerUI* pm);
bool IsShiftDown();
// Delivers every queued message now (tests and the driver).
void ProcessPendingMessages();
size_t PendingMessageCount();
// The next modal loop that starts calls fn with its window once it runs.
void PushModalHook(std::function<void(CWindowWnd*)> fn);
void SetModalClassPassedOver(std::u16string className);
size_t ModalDepth();

}  // namespace detail
}  // namespace DuiLib
