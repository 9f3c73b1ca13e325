/*
 * Simulates a room-correction run with computed values instead of measurements. Start lays out the
 * whole run as a list of steps, and each Poll reports one of them until the run is done or fails.
 * Only then can Apply copy the correction bands of the chosen outputs into the live settings, once
 * per run. Spectrum and Correction draw on the same level curve, so the correction counteracts the
 * reported response.
 */
#include "sim/room_correction.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// Centre frequencies of the eleven correction bands: every third band of the table.
int CorrectionFreq(int band) { return kBandTable[std::min(band * 3, kBands - 1)]; }

double RoomLevel(int ch, double freq) {
  const double octaves = std::log2(freq / 20.0);
  double level = 4.0 * std::sin(octaves * 1.3 + ch) + 1.5 * std::cos(octaves * 3.1 + 0.5 * ch);
  if (freq > 8000.0) level -= 2.0 * std::log2(freq / 8000.0);
  if (freq < 40.0) level -= 3.0 * std::log2(40.0 / freq);
  return level;
}

}  // namespace

// The walk depends on the mask, so it is built last. An injected failure stays set across runs.
void RoomCorrection::Start(std::uint16_t mask, std::uint8_t eq_mode) {
  mask_ = mask & ((1u << kOutputs) - 1);
  eq_mode_ = eq_mode;
  state_ = State::kRunning;
  pos_ = 0;
  repeats_ = 0;
  last_status_ = kIrcStart;
  last_index_ = 0;
  last_progress_ = 0;
  last_reason_ = 0;
  BuildWalk();
}

// With one poll per status and two outputs the walk has 6 + 4 + 2 = 12 steps, so progress goes
// from 8 to 100.
void RoomCorrection::BuildWalk() {
  walk_.clear();
  for (std::uint8_t s = kIrcSpeakerTest; s <= kIrcRtaTest; ++s)
    for (int i = 0; i < polls_per_status_; ++i) walk_.push_back({s, 0});
  for (int c = 0; c < kOutputs; ++c) {
    if (!(mask_ & (1u << c))) continue;
    walk_.push_back({kIrcRtaUpdate, static_cast<std::uint8_t>(c)});
    walk_.push_back({kIrcEqUpdate, static_cast<std::uint8_t>(c)});
  }
  walk_.push_back({kIrcDataUpdate, 0});
  walk_.push_back({kIrcDone, 0});
}

void RoomCorrection::Stop() {
  if (state_ == State::kIdle) return;
  state_ = State::kEnded;
  last_status_ = kIrcExit;
}

bool RoomCorrection::Apply(Settings& live) {
  if (state_ != State::kDone) return false;
  for (int c = 0; c < kOutputs; ++c) {
    if (!(mask_ & (1u << c))) continue;
    for (int b = 0; b < kCorrectionBands; ++b) live.ch[c].bands[b] = Correction(c, b);
  }
  state_ = State::kEnded;
  last_status_ = kIrcExit;
  return true;
}

void RoomCorrection::Clear() {
  state_ = State::kIdle;
  mask_ = 0;
  walk_.clear();
  last_status_ = kIrcStart;
  last_index_ = last_progress_ = last_reason_ = 0;
}

std::array<std::uint8_t, 5> RoomCorrection::Poll() {
  if (state_ == State::kRunning) {
    if (mask_ == 0) {
      // Nothing to measure: the processor finds no speaker.
      state_ = State::kFailed;
      last_status_ = kIrcFail;
      last_reason_ = 2;
    } else {
      const Step step = walk_[pos_];
      // With a failure at 4, the polls answer 1, 2, 3 and then 11, and progress keeps its last
      // value.
      if (fail_at_ >= 0 && step.status >= fail_at_) {
        state_ = State::kFailed;
        last_status_ = kIrcFail;
        last_reason_ = static_cast<std::uint8_t>(fail_reason_);
      } else {
        last_status_ = step.status;
        last_index_ = step.index;
        last_progress_ = static_cast<std::uint8_t>((pos_ + 1) * 100 / walk_.size());
        if (step.status == kIrcDone) {
          state_ = State::kDone;
        } else {
          // The done step never advances, so pos_ stays inside the walk.
          ++pos_;
        }
      }
    }
  }
  return {last_status_, last_index_, 0, last_progress_, last_reason_};
}

SpectrumPoint RoomCorrection::Spectrum(int ch, int point) {
  // Points are spaced evenly on a logarithmic scale: 0 is 20 Hz, 40 is 200 Hz and 120 is 20 kHz.
  const double freq = 20.0 * std::pow(10.0, 3.0 * point / (kSpectrumPoints - 1));
  return {freq, RoomLevel(ch, freq)};
}

Band RoomCorrection::Correction(int ch, int band) const {
  const int freq = CorrectionFreq(band);
  // The target tilts down towards the top by half a dB per band and step of the mode.
  double gain = -RoomLevel(ch, freq) - 0.5 * eq_mode_ * band / (kCorrectionBands - 1);
  gain = std::clamp(gain, -12.0, 6.0);
  // Adding 18 keeps the sum positive, so it splits into plain digits: +2.5 dB becomes 205, stored
  // as 20 and 5.
  const int tenths = static_cast<int>(std::lround((gain + 18.0) * 10.0));
  Band b;
  b.freq = static_cast<std::uint16_t>(freq);
  b.q_int = 1;
  b.q_hundredths = 41;
  b.gain_int = static_cast<std::uint8_t>(tenths / 10);
  b.gain_tenths = static_cast<std::uint8_t>(tenths % 10);
  return b;
}

std::uint16_t RoomCorrection::DistanceHundredths(int ch) { return static_cast<std::uint16_t>(80 + 35 * ch); }

std::uint8_t RoomCorrection::Level(int sub, int ch) { return static_cast<std::uint8_t>((sub * 7 + ch * 3) & 0x3F); }

}  // namespace sim
