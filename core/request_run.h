// A run of requests that a worker thread sends at once to the processor (reading every
// value of a scene, writing a whole settings set): it records what became of each
// request and says when the run must stop, so that the caller never reports values or a
// write that did not reach the processor.
#pragma once

#include <functional>
#include <utility>

#include "device/hid_cmd_channel.h"

class RequestRun {
 public:
  enum class Policy {
    // Reads whose values end up in a file or on screen: the first request without its
    // values stops the run.
    kStopAtFirstLoss,
    // Writes: a refusal or a failed write stops the run at once; unanswered requests are
    // passed over until three in a row say the processor has fallen silent.
    kWrite,
  };

  // `current` says whether the connection the run started on is still the one in use
  // (false: the device went, came back as another connection, or the program is ending).
  RequestRun(HidCmdChannel& channel, Policy policy, std::function<bool()> current)
      : mChannel(channel), mPolicy(policy), mCurrent(std::move(current)) {}

  // Sends one request, unless the run has stopped, and records its outcome. True when the
  // processor accepted it.
  template <typename Request>
  bool Send(Request&& request) {
    if (mStopped) return false;
    if (!mCurrent() || !mChannel.IsConnected()) {
      Stop();
      return false;
    }
    request();
    switch (HidCmdChannel::LastOutcome()) {
      case HidCmdChannel::Outcome::kAccepted:
        mUnansweredInARow = 0;
        return true;
      case HidCmdChannel::Outcome::kUnanswered:
        ++mFailures;
        if (mPolicy == Policy::kStopAtFirstLoss || ++mUnansweredInARow >= kSilentAfter) Stop();
        return false;
      case HidCmdChannel::Outcome::kRefused:
      case HidCmdChannel::Outcome::kNotSent:
        break;
    }
    ++mFailures;
    Stop();
    return false;
  }

  // Nothing more is sent: a request failed as the policy says, or the connection changed.
  bool Stopped() const { return mStopped; }
  // Every request was accepted and the run was never stopped.
  bool Complete() const { return !mStopped && mFailures == 0; }
  // Ends the run from outside (the caller found a reason of its own).
  void Stop() { mStopped = true; }

  // Unanswered requests in a row after which the processor counts as silent.
  static constexpr int kSilentAfter = 3;

 private:
  HidCmdChannel& mChannel;
  Policy mPolicy;
  std::function<bool()> mCurrent;
  bool mStopped = false;
  int mFailures = 0;
  int mUnansweredInARow = 0;
};
