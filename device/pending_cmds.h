// The commands the worker has taken off the queue and not yet written. A set command
// that only sets the value of one target (an equaliser band, a filter, a per-channel
// value, the main volume or mute) is dropped when a newer command for the same target
// arrives before it is written: the newer one keeps its own place, every other command
// keeps its order. Any other command (a get, a link, a reset, a scene or system command)
// is a barrier: nothing queued before it is dropped for a command queued after it, so
// a command that reads or copies values always sees them as they were queued.
#pragma once

#include <cstddef>
#include <deque>

#include "device/cmd_queue.h"

namespace zdev {

// True when `newer` sets exactly what `older` sets (same command, scene, source and
// channel, band or filter), so that writing `older` first changes nothing at the end.
bool Supersedes(const McuCmd& newer, const McuCmd& older);
// True for the set commands that may supersede one another.
bool IsTargetSet(const McuCmd& cmd);

class PendingCmds {
 public:
  PendingCmds() = default;
  PendingCmds(const PendingCmds&) = delete;
  PendingCmds& operator=(const PendingCmds&) = delete;
  // Frees the payloads still held.
  ~PendingCmds();

  // Appends a command (taking its payload); returns how many held commands it superseded,
  // each of which has been freed and removed.
  int Add(const McuCmd& cmd);
  // The oldest held command, handed over with its payload; false when none is held.
  bool TakeFront(McuCmd& out);
  bool Empty() const { return cmds_.empty(); }
  std::size_t Size() const { return cmds_.size(); }

 private:
  std::deque<McuCmd> cmds_;
  // Commands at this index and above came after the last barrier.
  std::size_t sinceBarrier_ = 0;
};

}  // namespace zdev
