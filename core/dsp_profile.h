// One complete settings set of the processor: the live settings or one stored scene.
#pragma once

#include <cstdint>

#include "core/eq_types.h"
#include "core/model_constants.h"
#include "core/speaker_positions.h"

// The fields of a record, in their order. Kept apart from DspProfile so that copying a
// record can copy them all at once and then rebind each channel to its own bands.
struct DspProfileFields {
  std::int32_t model;           // device model code from the handshake, -1 none
  std::int32_t masterVersion;   // firmware major version
  std::int32_t slaveVersion;    // firmware minor version
  std::int32_t flashVersion[4]; // numbers of the flash-version reply
  std::int32_t inputSource;     // 0..6
  std::int32_t mainVolume;      // whole dB
  std::int32_t subVolume;
  std::int32_t targetScene;     // scene the setters address
  std::int32_t mainVolumeMute;
  std::int32_t channelCount;    // channel records in use
  ChannelConfig channels[eqmodel::kChannels];
  // Per source and output channel, the mask of input channels mixed in (bit 0 = input 1).
  std::int32_t inputs[eqmodel::kSources][eqmodel::kChannels];
  // Per source, input channel and output channel: level in percent, and phase (non-zero
  // = inverted).
  std::int32_t mixTrims[eqmodel::kSources][eqmodel::kInputChannels][eqmodel::kChannels];
  std::int32_t mixPhases[eqmodel::kSources][eqmodel::kInputChannels][eqmodel::kChannels];
  SpeakerCode outputs[eqmodel::kChannels];     // speaker position of each output
  std::int32_t linkOutputs[eqmodel::kChannels];  // partner channel while linked, -1 none
  std::int32_t showChEqualizer[eqmodel::kChannels];  // 1 = curve drawn in the equaliser view
  std::int32_t currChannel;     // channel shown in the editing controls
  std::int32_t linkMode;        // 1 = outputs linked in pairs
  std::int32_t lockMode;        // 1 = speaker assignment locked
  std::int32_t inputThreshold;  // input noise threshold in dB
  std::int32_t powerOffDelay;   // ms
  std::int32_t ktvHowling;
  std::int32_t ktvMicVolume;
  std::int32_t ktvMusicVolume;
  std::int32_t ktvVoiceChanger;
  std::int32_t ktvEchoLevel;
  std::int32_t ktvEchoDelay;
  std::int32_t ktvReverbLevel;
  std::int32_t ktvReverbTime;
  std::int32_t ktvBassGain;
  std::int32_t ktvTrebleGain;
  double hpCurve[eqmodel::kCurvePoints];  // high-pass level (dB) of the channel computed last
  double lpCurve[eqmodel::kCurvePoints];  // low-pass level (dB) of the channel computed last
  double freqAxis[eqmodel::kChannels][eqmodel::kCurvePoints];      // grid frequencies (Hz)
  double channelCurve[eqmodel::kChannels][eqmodel::kCurvePoints];  // total level (dB)
  EqBand bandTable[eqmodel::kChannels][eqmodel::kBands];  // channel c's eqArray points at row c
};

class DspProfile : public DspProfileFields {
 public:
  // Six channels bound to their band rows, then Reset. The flash version and the two
  // karaoke tone gains, which Reset keeps, start at 0.
  DspProfile();
  // A copy holds the same values, and its channels point at its own band table.
  DspProfile(const DspProfile& other);
  DspProfile& operator=(const DspProfile& other);
  ~DspProfile() = default;

  // Sets every field to its default (the response curves excepted); keeps flashVersion,
  // ktvBassGain, ktvTrebleGain and channelCount. Sends nothing.
  void Reset();
  // channelCount 6 when `six`, else 8, then Reset.
  void SetChannelCount(bool six);

  // The band row of channel 0..5, null for any other channel.
  EqBand* GetEqBands(int channel);
  const EqBand* GetEqBands(int channel) const;
  // The channel's eqSize, 0 for a channel outside 0..5.
  std::int32_t GetEqSize(int channel) const;

  // Copies the first eqSize-of-`to` bands, the crossover (through the setters, in the
  // order hp type, lp type, hp fs, lp fs, hp slope, lp slope) and the equaliser bypass
  // flag from channel `from` to channel `to`. Level, delay, mute and phase stay.
  void CopyChannel(int from, int to);

  // Input channels of a source that have their own mix trims: 2 for Bluetooth, 4 for the
  // high-level input, 0 otherwise.
  static int GetInputChannelCount(int source);

  // Whether any output holds `code`.
  bool IsSpeakerCodeUsed(SpeakerCode code) const;
  // False when another channel than `ch` holds a code of the same position whose band
  // bits overlap those of `code`.
  bool IsSpeakerCodeAllowed(SpeakerCode code, int ch) const;
  // Whether two outputs hold mirror codes of each other.
  bool IsLinkable() const;

 private:
  void RebindBands(const DspProfile& other);
};
