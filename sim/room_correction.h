// The processor's automatic room correction: a run over the chosen outputs that walks
// its statuses poll by poll, with a measured spectrum (121 points) and a correction
// equaliser (11 bands) per measured output.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "sim/settings.h"

namespace sim {

constexpr int kSpectrumPoints = 121;
constexpr int kCorrectionBands = 11;

// Statuses reported by the status poll.
enum IrcStatus : std::uint8_t {
  kIrcStart = 0,
  kIrcSpeakerTest = 1,
  kIrcLevelTest = 2,
  kIrcDelayTest = 3,
  kIrcTrimTest = 4,
  kIrcEqTest = 5,
  kIrcRtaTest = 6,
  kIrcRtaUpdate = 7,
  kIrcEqUpdate = 8,
  kIrcDataUpdate = 9,
  kIrcDone = 10,
  kIrcFail = 11,
  kIrcExit = 12,
};

struct SpectrumPoint {
  double freq;
  double level;
};

class RoomCorrection {
 public:
  // Starts a run over the outputs in `mask` (bits above the output count are ignored).
  void Start(std::uint16_t mask, std::uint8_t eq_mode);
  // Ends a run; the status poll answers 12 from then on.
  void Stop();
  // Copies the correction into bands 0..10 of every measured output; false unless a run
  // has completed.
  bool Apply(Settings& live);
  void Clear();

  // One status poll: advances the walk and returns the reply data
  // [status, update index, 0, progress, failure reason].
  std::array<std::uint8_t, 5> Poll();

  // A failure injected when the walk would enter `at_status` (1..10); reason 0..5 as the
  // processor reports it. at_status < 0 switches it off.
  void SetFailure(int at_status, int reason) {
    fail_at_ = at_status;
    fail_reason_ = reason;
  }
  void SetPollsPerStatus(int n) { polls_per_status_ = n < 1 ? 1 : n; }

  std::uint16_t mask() const { return mask_; }
  bool completed() const { return state_ == State::kDone; }

  // Measured values, deterministic per output.
  static SpectrumPoint Spectrum(int ch, int point);
  Band Correction(int ch, int band) const;
  static std::uint16_t DistanceHundredths(int ch);
  static std::uint8_t Level(int sub, int ch);

 private:
  enum class State { kIdle, kRunning, kDone, kFailed, kEnded };
  struct Step {
    std::uint8_t status;
    std::uint8_t index;
  };
  void BuildWalk();

  State state_ = State::kIdle;
  std::uint16_t mask_ = 0;
  std::uint8_t eq_mode_ = 0;
  std::vector<Step> walk_;
  std::size_t pos_ = 0;
  int repeats_ = 0;
  std::uint8_t last_status_ = kIrcStart;
  std::uint8_t last_index_ = 0;
  std::uint8_t last_progress_ = 0;
  std::uint8_t last_reason_ = 0;
  int fail_at_ = -1;
  int fail_reason_ = 0;
  int polls_per_status_ = 1;
};

}  // namespace sim
