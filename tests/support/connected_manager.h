// An equaliser manager connected to a fresh simulated processor (no frame wait, instant
// reboots), its command queue on and the trace of the opening cleared; closed again when
// the fixture ends.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/equalizer_manager.h"
#include "sim/sim_control.h"

namespace testsupport {

inline sim::Options InstantSim() {
  sim::Options o;
  o.frame_us = 0;
  o.reboot_ms = 0;
  return o;
}

class ConnectedManager {
 public:
  // Opens the device; a test that finds it closed fails here, in its set-up.
  void Connect(const sim::Options& options = InstantSim()) {
    sim::Reset(options);
    manager_ = std::make_unique<EqualizerManager>();
    manager_->cmdChannel.OpenHIDDevice();
    ASSERT_TRUE(manager_->cmdChannel.IsConnected());
    manager_->cmdChannel.EnableCmdQueue();
    sim::ClearTrace();
  }
  void Disconnect() {
    if (!manager_) return;
    manager_->cmdChannel.CloseHIDDevice(false);
    manager_.reset();
  }
  ~ConnectedManager() { Disconnect(); }

  EqualizerManager* get() const { return manager_.get(); }
  EqualizerManager* operator->() const { return manager_.get(); }
  EqualizerManager& operator*() const { return *manager_; }
  explicit operator bool() const { return manager_ != nullptr; }

 private:
  std::unique_ptr<EqualizerManager> manager_;
};

}  // namespace testsupport
