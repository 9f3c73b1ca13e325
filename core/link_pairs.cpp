/*
 * Holds the installed launcher in an atomic, so setting and reading it cannot tear.
 */
#include "core/link_pairs.h"

#include <atomic>

namespace {
std::atomic<LinkSelectLauncher> g_launcher{nullptr};
}

void SetLinkSelectLauncher(LinkSelectLauncher launcher) { g_launcher.store(launcher); }

LinkSelectLauncher GetLinkSelectLauncher() { return g_launcher.load(); }
