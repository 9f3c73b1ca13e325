// Plugging and unplugging the simulated processor from outside the process: the demo
// listens on a named pipe (ZIVRA_SIM_CONTROL) for one word a line, so a person or a
// script can pull the cable at any moment of a long operation:
//   unplug   leave the bus (removal notice)
//   plug     arrive again (arrival notice)
//   reboot   restart into the application, off the bus for the reboot time
//   loader   restart into the boot loader
#pragma once

#include <string>

namespace sim {

// Starts the listener on `path` once per process: a missing path is made as a FIFO of
// mode 0600; anything else than a FIFO there is refused with a line on standard error.
// The listener blocks in open/read while nobody writes, so it never wakes the process.
// False when nothing listens.
bool StartControlFifo(const std::string& path);

// What one line of the pipe does; false for a word it does not know.
bool ApplyControlWord(const std::string& word);

}  // namespace sim
