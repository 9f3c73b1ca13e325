// The debugger-output channel: free-form trace lines that controls write apart from the
// program's log. Lines go to an installed sink (tests), or to standard error when the
// environment variable ZIVRA_DEBUG_OUTPUT is set; otherwise nowhere.
#pragma once

#include <functional>
#include <string_view>

void OutputDebugStringW(std::u16string_view text);

namespace DuiLib {
using DebugOutputSink = std::function<void(std::u16string_view)>;
// Installs a sink (null removes it); returns the previous one.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);
}  // namespace DuiLib
