// Linking outputs in pairs: the pair record the output link selection dialog hands back,
// and the launcher through which the link button opens that dialog. The dialog lives
// above this library, so the window that owns the manager installs the launcher.
#pragma once

#include <cstdint>

#include "platform/winmsg.h"

class DspProfile;

// Zero-based output channels; the settings of `from` are copied onto `to`.
struct LinkPair {
  std::int32_t from;
  std::int32_t to;
};

// Room the caller of a launcher provides for pairs.
inline constexpr int kMaxLinkPairs = 16;

// Runs the selection over `parent` and returns its result: 1 with `count` and `pairs`
// written, 0 with both untouched.
using LinkSelectLauncher = int (*)(HWND parent, DspProfile* profile, std::int32_t* count, LinkPair* pairs);

// The launcher the link button uses; none installed answers 0 (nothing chosen, nothing
// changed).
void SetLinkSelectLauncher(LinkSelectLauncher launcher);
LinkSelectLauncher GetLinkSelectLauncher();
