// The message box as the equaliser manager reaches it. The box itself lives with the
// application shell, which stands above this library; the shell installs it at start-up
// (tests install the real box too). Without one, a notice is logged and answered 0.
#pragma once

#include <functional>

#include "platform/winmsg.h"

namespace notice_box {

using BoxFn = std::function<int(HWND owner, const char16_t* title, const char16_t* text,
                                const char16_t* const captions[3], int count)>;

void Install(BoxFn box);  // an empty function removes it

// Title "${tips}", one button "${confirm}"; `text` is shown as given (a "${...}" key is
// resolved by the box). Callable from any thread; returns the box's result.
int Tell(HWND owner, const char16_t* text);

}  // namespace notice_box
