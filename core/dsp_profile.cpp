/*
 * Builds, resets and copies a complete settings set and keeps one rule throughout: each channel's
 * eqArray points into the band table of the same object. A plain copy of the fields would leave
 * those pointers in the source's table, so the copy constructor and the assignment copy the fields
 * first and then call RebindBands. The constructor sets the channel count before it calls Reset,
 * because Reset chooses the default speaker codes by it. Reset in turn fills the outputs before
 * the channels, whose crossovers follow from the speaker codes.
 */
#include "core/dsp_profile.h"

#include <functional>

#include "app/shell/log.h"

namespace {

constexpr SpeakerCode kDefaultOutputs[eqmodel::kChannels] = {6, 12, 15, 18, 22, 23};
constexpr SpeakerCode kDefaultOutputsEight[eqmodel::kChannels] = {6, 12, 15, 18, 19, 20};

// Default input masks, per output channel: inputs 1 and 2 to the left and right outputs
// and both to the subwoofers; the low- and high-level sources feed inputs 3 and 4 to the
// rear outputs.
constexpr std::int32_t kStereoMasks[eqmodel::kChannels] = {1, 2, 1, 2, 3, 3};
constexpr std::int32_t kFourChannelMasks[eqmodel::kChannels] = {1, 2, 4, 8, 3, 3};

bool ValidChannel(int channel) { return channel >= 0 && channel < eqmodel::kChannels; }

}  // namespace

// Value-initialising the base zeroes the response curves too, which Reset leaves alone.
DspProfile::DspProfile() : DspProfileFields() {
  for (int c = 0; c < eqmodel::kChannels; ++c) channels[c].eqArray = bandTable[c];
  channelCount = eqmodel::kChannels;
  for (std::int32_t& v : flashVersion) v = 0;
  ktvBassGain = 0;
  ktvTrebleGain = 0;
  Reset();
}

DspProfile::DspProfile(const DspProfile& other) : DspProfileFields(other) { RebindBands(other); }

DspProfile& DspProfile::operator=(const DspProfile& other) {
  if (this != &other) {
    DspProfileFields::operator=(other);
    RebindBands(other);
  }
  return *this;
}

// A pointer into the source's table keeps its offset: one at the start of row 2 lands at the start
// of row 2 here. Null or a pointer to anywhere else falls back to the channel's own row. std::less
// is used because < gives no dependable answer for pointers into different arrays.
void DspProfile::RebindBands(const DspProfile& other) {
  const EqBand* first = &other.bandTable[0][0];
  const EqBand* end = first + eqmodel::kChannels * eqmodel::kBands;
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    const EqBand* p = other.channels[c].eqArray;
    const bool inOther = !std::less<const EqBand*>()(p, first) && std::less<const EqBand*>()(p, end);
    channels[c].eqArray = inOther ? &bandTable[0][0] + (p - first) : bandTable[c];
  }
}

void DspProfile::Reset() {
  // With a count of 8 the loops still run over kChannels entries; the count only picks the table.
  const SpeakerCode* codes = channelCount == eqmodel::kChannels ? kDefaultOutputs
                                                               : kDefaultOutputsEight;
  for (int c = 0; c < eqmodel::kChannels; ++c) outputs[c] = codes[c];
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    for (int j = 0; j < eqmodel::kBands; ++j) {
      bandTable[c][j] = EqBand(0.0f, eqmodel::kDefaultQ, eqmodel::kBandFrequencies[j], true);
    }
  }
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    channels[c] = ChannelConfig(bandTable[c], eqmodel::kBands, GetSpeakerCrossover(outputs[c]),
                                0.0f, 0.0f, 0, 0);
  }

  model = -1;
  masterVersion = -1;
  slaveVersion = -1;
  inputSource = 0;
  mainVolume = -5;
  subVolume = 0;
  targetScene = 0;
  mainVolumeMute = 0;
  for (int s = 0; s < eqmodel::kSources; ++s) {
    const bool fourChannel = s == eqmodel::kSourceLowLevel || s == eqmodel::kSourceHighLevel;
    for (int c = 0; c < eqmodel::kChannels; ++c) {
      // For output 2 the low- and high-level sources get mask 4, which is input 3, and the others
      // get mask 1, which is input 1.
      inputs[s][c] = fourChannel ? kFourChannelMasks[c] : kStereoMasks[c];
    }
    for (int i = 0; i < eqmodel::kInputChannels; ++i) {
      for (int c = 0; c < eqmodel::kChannels; ++c) {
        mixTrims[s][i][c] = 100;
        mixPhases[s][i][c] = 0;
      }
    }
  }
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    linkOutputs[c] = -1;
    showChEqualizer[c] = 0;
  }
  currChannel = 0;
  linkMode = 0;
  lockMode = 0;
  inputThreshold = -40;
  powerOffDelay = 0;
  ktvHowling = 0;
  ktvMicVolume = 60;
  ktvMusicVolume = 60;
  ktvVoiceChanger = 0;
  ktvEchoLevel = 0;
  ktvEchoDelay = 0;
  ktvReverbLevel = 0;
  ktvReverbTime = 0;
}

void DspProfile::SetChannelCount(bool six) {
  channelCount = six ? 6 : 8;
  Reset();
}

EqBand* DspProfile::GetEqBands(int channel) {
  return ValidChannel(channel) ? channels[channel].eqArray : nullptr;
}

const EqBand* DspProfile::GetEqBands(int channel) const {
  return ValidChannel(channel) ? channels[channel].eqArray : nullptr;
}

std::int32_t DspProfile::GetEqSize(int channel) const {
  return ValidChannel(channel) ? channels[channel].eqSize : 0;
}

void DspProfile::CopyChannel(int from, int to) {
  WriteLog(u"copy out config from %d to %d\n", from, to);
  if (!ValidChannel(from) || !ValidChannel(to)) return;
  ChannelConfig& src = channels[from];
  ChannelConfig& dst = channels[to];
  // Held to 0..kBands, so an eqSize outside that cannot run past the row.
  const int count = dst.eqSize < 0 ? 0 : (dst.eqSize > eqmodel::kBands ? eqmodel::kBands : dst.eqSize);
  // Copying a channel onto itself, or between channels that share a row, leaves the bands alone.
  if (src.eqArray != nullptr && dst.eqArray != nullptr && src.eqArray != dst.eqArray) {
    for (int j = 0; j < count; ++j) {
      dst.eqArray[j].gain = src.eqArray[j].gain;
      dst.eqArray[j].q = src.eqArray[j].q;
      dst.eqArray[j].freq = src.eqArray[j].freq;
      dst.eqArray[j].enable = src.eqArray[j].enable;
    }
  }
  dst.crossover.SetHpType(src.crossover.GetHpType());
  dst.crossover.SetLpType(src.crossover.GetLpType());
  dst.crossover.SetHpFs(src.crossover.GetHpFs());
  dst.crossover.SetLpFs(src.crossover.GetLpFs());
  dst.crossover.SetHpSlope(src.crossover.GetHpSlope());
  dst.crossover.SetLpSlope(src.crossover.GetLpSlope());
  dst.bypass = src.bypass;
}

int DspProfile::GetInputChannelCount(int source) {
  if (source == eqmodel::kSourceBluetooth) return 2;
  if (source == eqmodel::kSourceHighLevel) return 4;
  return 0;
}
