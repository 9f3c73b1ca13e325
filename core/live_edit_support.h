// Shared by the setters behind the main window's controls: every setter first writes the
// live record, then refreshes the controls and curves, and only then queues its commands.
// A CommandBatch collects the commands in their order while the first two steps run.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "core/equalizer_manager.h"
#include "core/model_constants.h"

class CommandBatch {
 public:
  template <typename F>
  void Add(F&& fn) {
    cmds_.emplace_back(std::forward<F>(fn));
  }
  bool Empty() const { return cmds_.empty(); }
  // Hands every command to the channel's queue, in the order added.
  void Queue() {
    for (auto& fn : cmds_) fn();
    cmds_.clear();
  }

 private:
  std::vector<std::function<void()>> cmds_;
};

namespace live {

inline bool ValidChannel(int ch) { return ch >= 0 && ch < eqmodel::kChannels; }
inline bool ValidIndex(int v, int count) { return v >= 0 && v < count; }

// Bands in use of a channel record (never more than the table holds).
inline int BandsInUse(const ChannelConfig& ch) {
  return ch.eqSize < 0 ? 0 : ch.eqSize > eqmodel::kBands ? eqmodel::kBands : ch.eqSize;
}

// The gain the row and the curve show for a band: 0 while the channel is bypassed or the
// band is off.
inline float ShownGain(const ChannelConfig& ch, const EqBand& band) {
  return (ch.bypass || !band.enable) ? 0.0f : band.gain;
}

}  // namespace live
