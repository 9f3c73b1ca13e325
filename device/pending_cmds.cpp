#include "device/pending_cmds.h"

#include <cstdlib>
#include <cstring>

#include "device/protocol.h"

namespace zdev {

namespace {

// Payload bytes that name the target of a set command of main command MCMD_DSP, by
// sub-command; -1 for a command that is no plain set of one target.
int TargetBytes(std::uint8_t sub) {
  switch (sub) {
    case DSP_VOLUME:
    case DSP_MUTE:
      return 0;
    case DSP_FILTER:    // scene, source, channel, filter
    case DSP_EQ_CH:     // scene, source, channel, band
    case DSP_DELAY_CH:  // scene, source, first and last channel
    case DSP_TRIM_CH:
    case DSP_MUTE_CH:
    case DSP_PHASE_CH:
    case DSP_CH_TYPE:
    case DSP_EQ_BYPASS:
      return 4;
    default:
      return -1;
  }
}

}  // namespace

bool IsTargetSet(const McuCmd& cmd) {
  if (cmd.mcmd != MCMD_DSP || cmd.optype != OP_SET) return false;
  const int n = TargetBytes(cmd.subcmd);
  return n >= 0 && cmd.len >= n && (n == 0 || cmd.cmd_data != nullptr);
}

bool Supersedes(const McuCmd& newer, const McuCmd& older) {
  if (!IsTargetSet(newer) || !IsTargetSet(older)) return false;
  if (newer.subcmd != older.subcmd || newer.len != older.len) return false;
  const int n = TargetBytes(newer.subcmd);
  return n == 0 || std::memcmp(newer.cmd_data, older.cmd_data, static_cast<std::size_t>(n)) == 0;
}

PendingCmds::~PendingCmds() {
  for (McuCmd& c : cmds_) std::free(c.cmd_data);
}

int PendingCmds::Add(const McuCmd& cmd) {
  int dropped = 0;
  if (IsTargetSet(cmd)) {
    // At most one held command per target since the barrier: the scan stops at it.
    for (std::size_t i = cmds_.size(); i > sinceBarrier_; --i) {
      if (!Supersedes(cmd, cmds_[i - 1])) continue;
      std::free(cmds_[i - 1].cmd_data);
      cmds_.erase(cmds_.begin() + static_cast<std::ptrdiff_t>(i - 1));
      ++dropped;
      break;
    }
    cmds_.push_back(cmd);
  } else {
    cmds_.push_back(cmd);
    sinceBarrier_ = cmds_.size();
  }
  return dropped;
}

bool PendingCmds::TakeFront(McuCmd& out) {
  if (cmds_.empty()) return false;
  out = cmds_.front();
  cmds_.pop_front();
  if (sinceBarrier_ > 0) --sinceBarrier_;
  return true;
}

}  // namespace zdev
