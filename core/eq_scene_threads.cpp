// The scene threads that read the processor's values back or write records to it, and
// hand the refresh of the window to the UI thread behind the replies of their reads.
#include "app/shell/log.h"
#include "core/control_util.h"
#include "core/equalizer_manager.h"
#include "core/manager_hooks.h"
#include "core/profile_files.h"
#include "core/ui_task.h"
#include "platform/appmsg.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Runs fn on the UI thread behind everything already posted to the main window and waits
// for it, but gives up when the manager is shutting down: the UI thread then waits for
// this worker and cannot run the task. A task given up is marked so that it never runs
// later. True when fn ran.
bool RunOnUi(EqualizerManager* m, std::function<void()> fn) {
  struct State {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    bool ran = false;
    bool abandoned = false;
  };
  auto state = std::make_shared<State>();
  const bool posted = PostUiTask(m->mainWnd, [state, fn = std::move(fn)] {
    {
      std::lock_guard<std::mutex> lock(state->mu);
      if (state->abandoned) return;
    }
    fn();
    std::lock_guard<std::mutex> lock(state->mu);
    state->ran = state->done = true;
    state->cv.notify_all();
  });
  if (!posted) return false;
  std::unique_lock<std::mutex> lock(state->mu);
  while (!state->done) {
    if (m->sceneWorkers.Stopping()) {
      state->abandoned = true;
      return false;
    }
    state->cv.wait_for(lock, std::chrono::milliseconds(5));
  }
  return state->ran;
}

}  // namespace

void EqualizerManager::FinishSceneLoad() {
  for (int code = 1; code <= kSpeakerMaxCode; ++code) {
    ctl::SetText(mSpeaker[code], u"");
    ctl::SetVisible(mSpeaker[code], false);
  }
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    const SpeakerCode code = currentProfile.outputs[c];
    const char16_t* text = SpeakerCodeToText(code);
    ctl::SetText(mChOutputBtn[c], text ? text : u"");
    if (code > 0 && code <= kSpeakerMaxCode) ctl::SetVisible(mSpeaker[code], true);
    CalcChannelCurve(c, currentProfile.channels[c].bypass, eqmodel::kCurvePoints);
  }
  UpdateEqualizer(-1);
}

void LoadSenceThread(EqualizerManager* m) {
  WriteLog(u"LoadSenceThread start!\n");
  HidCmdChannel& ch = m->cmdChannel;
  ch.DisableCmdQueue();
  ch.ReadScene(m->sceneIndex, 0);  // the processor copies the stored scene into its live settings
  m->PC_UI_Status_Init();
  // Runs behind every reply of the read-all.
  RunOnUi(m, [m] { m->FinishSceneLoad(); });
  // Edits are sent again only to a processor that is still there.
  if (ch.IsConnected()) ch.EnableCmdQueue();
  ::PostMessage(ch.mSceneWnd.load(), WM_CLOSE_LOADING, 0, 0);
  WriteLog(u"LoadSenceThread end!\n");
}

void SaveWholeSceneThread(EqualizerManager* m) {
  WriteLog(u"SaveWholeSceneThread start!\n");
  HidCmdChannel& ch = m->cmdChannel;
  bool written = false;
  if (ch.IsConnected()) {
    for (int s = 1; s <= eqmodel::kScenes && !m->sceneWorkers.Stopping(); ++s) m->ReadDeviceScene(s);
    ch.ReadScene(0, 0);
    m->PC_UI_Status_Init();
    // The file is written on the UI thread after every reply above has been applied,
    // and only from a processor that is still connected: never from stale values.
    RunOnUi(m, [m, &written] {
      if (!m->cmdChannel.IsConnected() || m->sceneWorkers.Stopping()) return;
      ProfileFile file;
      file.SetOwner(m->mainWnd);
      written = file.WriteWholeFile(m->currentProfile, m->sceneArray, m->sceneName, m->wholeFilePath);
    });
  } else {
    WriteLog(u"SaveWholeSceneThread: no device connected\n");
  }
  RunOnUi(m, [m, written] {
    ManagerMsgBoxEx(m->mainWnd, u"${tips}", written ? u"${profile_save_ok}" : u"${profile_create_error}");
  });
  ::PostMessage(m->mainWnd, WM_CLOSE_LOADING, 0, 0);
  WriteLog(u"SaveWholeSceneThread end!\n");
}

void SetCurSceneThread(EqualizerManager* m) {
  WriteLog(u"SetCurSceneThread start!\n");
  m->SetReadCurProfileToMCU(m->currentProfile);
  RunOnUi(m, [m] { m->SetReadCurProfileToUI(); });
  ::PostMessage(m->mainWnd, WM_CLOSE_LOADING, 0, 0);
  WriteLog(u"SetCurSceneThread end!\n");
}

void SetWholeProfileThread(EqualizerManager* m) {
  WriteLog(u"SetWholeProfileThread start!\n");
  m->SetReadWholeProfileToMCU();
  RunOnUi(m, [m] { m->SetReadCurProfileToUI(); });
  m->sceneWorkers.Sleep(m->wholeProfileDrainMs);  // the queued live commands drain meanwhile
  ::PostMessage(m->mainWnd, WM_CLOSE_LOADING, 0, 0);
  WriteLog(u"SetWholeProfileThread end!\n");
}
