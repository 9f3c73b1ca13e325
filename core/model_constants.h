// Sizes and limits shared by the parameter model and everything that edits it.
#pragma once

#include <cstdint>

namespace eqmodel {

inline constexpr int kChannels = 6;         // output channel records
inline constexpr int kBands = 31;           // equaliser bands per channel
inline constexpr int kSources = 7;          // input sources 0..6
inline constexpr int kInputChannels = 8;    // input channels per source in the mix tables
inline constexpr int kScenes = 10;          // stored scenes 1..10
inline constexpr int kSceneNameUnits = 8;   // UTF-16 units of a scene name
inline constexpr int kCurvePoints = 512;    // points of a response curve
inline constexpr double kCurveSampleRate = 48000.0;

// Input sources.
inline constexpr int kSourceOptical = 0;
inline constexpr int kSourceCoaxial = 1;
inline constexpr int kSourceBluetooth = 2;
inline constexpr int kSourceAux = 3;
inline constexpr int kSourceLowLevel = 4;
inline constexpr int kSourceHighLevel = 5;
inline constexpr int kSourceDmp = 6;

// Device model code of this processor.
inline constexpr std::int32_t kModelCode = 19;

// Crossover and band frequencies.
inline constexpr std::int32_t kMinFreq = 20;
inline constexpr std::int32_t kMaxFreq = 20000;

// Band Q.
inline constexpr float kMinQ = 0.5f;
inline constexpr float kMaxQ = 9.0f;
inline constexpr float kDefaultQ = 5.8f;

// Band gain in dB: the span of the band sliders and of the curve control.
inline constexpr float kMinBandGainDb = -18.0f;
inline constexpr float kMaxBandGainDb = 12.0f;

// Filter slope as the filter order, 0 = off; the slope combos offer 0 .. 8.
inline constexpr int kMaxSlope = 8;

// Channel delay in ms and its display in centimetres and inches (value * 519 / 15 and
// value * 204 / 15).
inline constexpr float kMaxDelayMs = 15.0f;
inline constexpr int kMaxDelayCm = 519;
inline constexpr int kMaxDelayInch = 204;
inline constexpr double kCmPerMs = 34.0;
inline constexpr double kInchPerCm = 0.3937;

// Channel level in dB (the level slider counts tenths).
inline constexpr float kMinLevelDb = -60.0f;
inline constexpr float kMaxLevelDb = 0.0f;

// The third-octave centre frequencies of the 31 bands (31 standing for 31.5).
inline constexpr std::int32_t kBandFrequencies[kBands] = {
    20,   25,   31,   40,   50,   63,   80,   100,  125,   160,   200,   250,   315,  400,  500,  630,
    800,  1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

}  // namespace eqmodel
