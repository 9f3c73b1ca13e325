#include "core/equalizer_manager.h"

#include "core/speaker_positions.h"

EqualizerManager::EqualizerManager() {
  // The records, the zeroed name table and the channel are built by now, in that order.
  forceUpdateRunning.store(false);
  cmdChannel.SetDeviceInfo(static_cast<std::uint8_t>(eqmodel::kModelCode), eqmodel::kChannels,
                           4, 0);
  currentProfile.SetChannelCount(true);
  InitSpeakerCodeMap();
}

EqualizerManager::~EqualizerManager() {
  ClearSpeakerCodeMap();
  // Members go in reverse order: the command channel (joining its worker) first, then
  // the scene records and the live record.
}
