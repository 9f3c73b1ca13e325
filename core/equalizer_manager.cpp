#include "core/equalizer_manager.h"

#include <cstdlib>

#include "app/shell/log.h"
#include "core/speaker_positions.h"
#include "core/ui_task.h"
#include "eqgraph/sbutton.h"
#include "eqgraph/ui_equalizer.h"
#include "platform/appmsg.h"
#include "platform/wstr.h"

EqualizerManager::EqualizerManager() {
  // The records, the zeroed name table and the channel are built by now, in that order.
  forceUpdateRunning.store(false);
  cmdChannel.SetDeviceInfo(static_cast<std::uint8_t>(eqmodel::kModelCode), eqmodel::kChannels,
                           4, 0);
  currentProfile.SetChannelCount(true);
  InitSpeakerCodeMap();
}

EqualizerManager::~EqualizerManager() {
  JoinWorkers();
  // The scene threads end here too, while every member they use is still there (a
  // read-all of theirs stops asking once JoinWorkers has run).
  sceneWorkers.StopAndJoin();
  ClearSpeakerCodeMap();
  // Members go in reverse order: the command channel (joining its worker) first, then
  // the scene records and the live record.
}

bool EqualizerManager::HandleDeviceMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_DSP_VALUE:
      ReadDspValueCallback(wp, lp);
      return true;
    case WM_MCU_VALUE:
      ReadMcuValueCallback(wp, lp);
      return true;
    case WM_SCENE_VALUE:
      ReadSenceValueCallback(wp, lp);
      return true;
    case WM_KTV_VALUE:
      ReadKtvValueCallback(wp, lp);
      return true;
    case WM_RUN_ON_UI:
      RunUiTask(wp, lp);
      return true;
    case WM_DEVICE_CONNECTED:
      OnDeviceConnected();
      return true;
    case WM_DEVICE_DISCONNECT:
      DisconnectDevice();
      return true;
    case WM_UPGRADE_LINK_ENDED:
      OnUpgradeLinkEnded(wp, lp);
      return true;
    default:
      return false;
  }
}

void EqualizerManager::StartWorker(void (*body)(EqualizerManager*, std::uint32_t)) {
  std::lock_guard<std::mutex> lock(mWorkerLock);
  // Threads that have ended are joined here, so the list holds only running ones.
  for (auto it = mWorkers.begin(); it != mWorkers.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = mWorkers.erase(it);
    } else {
      ++it;
    }
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  const std::uint32_t generation = mConnectGeneration.load();
  mWorkers.push_back(Worker{std::thread([this, body, generation, done] {
                              body(this, generation);
                              done->store(true);
                            }),
                            done});
}

void EqualizerManager::JoinWorkers() {
  mStopping.store(true);
  mConnectGeneration.fetch_add(1);
  std::list<Worker> workers;
  {
    std::lock_guard<std::mutex> lock(mWorkerLock);
    workers.swap(mWorkers);
  }
  for (Worker& w : workers)
    if (w.thread.joinable()) w.thread.join();
}
