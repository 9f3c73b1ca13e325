// The scene threads that read the processor's values back or write records to it, and
// hand the refresh of the window to the UI thread behind the replies of their reads.
#include "app/shell/log.h"
#include "core/control_util.h"
#include "core/equalizer_manager.h"
#include "core/manager_hooks.h"
#include "core/profile_files.h"
#include "core/request_run.h"
#include "core/ui_task.h"
#include "platform/appmsg.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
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

namespace {

// The loading box of the main window goes, then the notice: the box is not left over a
// question the user must answer.
void CloseLoadingThenTell(EqualizerManager* m, const char16_t* text) {
  ::PostMessage(m->mainWnd, WM_CLOSE_LOADING, 0, 0);
  if (text) PostUiTask(m->mainWnd, [m, text] { ManagerMsgBoxEx(m->mainWnd, u"${tips}", text); });
}

// Waits until the command worker has sent every queued command and read its reply, at
// most `ms`; false when a queued command failed meanwhile, the connection changed or
// the time ran out.
bool DrainQueue(EqualizerManager* m, std::uint32_t generation, std::uint32_t failuresBefore, int ms) {
  HidCmdChannel& ch = m->cmdChannel;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (ch.QueuedFailures() != failuresBefore || !m->SameConnection(generation) || !ch.IsConnected()) return false;
    if (ch.IsCmdQueueIdle()) return ch.QueuedFailures() == failuresBefore;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || m->sceneWorkers.Stopping()) return false;
    m->sceneWorkers.Sleep(static_cast<int>(std::min<std::int64_t>(left.count(), 10)));
  }
}

}  // namespace

void LoadSenceThread(EqualizerManager* m) {
  WriteLog(u"LoadSenceThread start!\n");
  HidCmdChannel& ch = m->cmdChannel;
  const std::uint32_t generation = m->ConnectionGeneration();
  ch.DisableCmdQueue();
  // The processor copies the stored scene into its live settings; then every live value
  // is read back, and each one must arrive: a value left unanswered would stay on screen
  // from before the load.
  const bool copied = ch.ReadScene(m->sceneIndex, 0) != 0;
  const bool read = copied && m->PC_UI_Status_Init(true) == 0 && m->SameConnection(generation);
  // Runs behind every reply of the read-all. Edits are sent again only to a processor
  // that is still there and has answered everything.
  RunOnUi(m, [m, read] {
    m->FinishSceneLoad();
    if (read && m->cmdChannel.IsConnected()) m->ResumeCommandQueue();
  });
  ::PostMessage(ch.mSceneWnd.load(), WM_CLOSE_LOADING, 0, 0);
  if (!read) {
    WriteLog(u"LoadSenceThread: the processor did not answer every request\n");
    PostUiTask(m->mainWnd, [m, generation] { m->EndUnansweredRead(generation); });
  }
  WriteLog(u"LoadSenceThread end!\n");
}

void SaveWholeSceneThread(EqualizerManager* m) {
  WriteLog(u"SaveWholeSceneThread start!\n");
  HidCmdChannel& ch = m->cmdChannel;
  const std::uint32_t generation = m->ConnectionGeneration();
  const char16_t* outcome = u"${device_connect_fail}";
  if (ch.IsConnected()) {
    // Every value goes into the file, so every request needs its answer, from the
    // connection the save started on: a lost reply or a dropout ends the reads at once,
    // and the file is left as it was.
    RequestRun run(ch, RequestRun::Policy::kStopAtFirstLoss,
                   [m, generation] { return m->SameConnection(generation) && !m->sceneWorkers.Stopping(); });
    for (int s = 1; s <= eqmodel::kScenes && !run.Stopped(); ++s) m->ReadDeviceScene(s, run);
    run.Send([&] { ch.ReadScene(0, 0); });
    if (!run.Stopped() && m->PC_UI_Status_Init(true) != 0) run.Stop();
    bool written = false;
    bool complete = run.Complete();
    // The file is written on the UI thread after every reply above has been applied,
    // and only from the processor the values came from.
    if (complete) {
      RunOnUi(m, [m, generation, &written, &complete] {
        complete = m->SameConnection(generation) && m->cmdChannel.IsConnected() && !m->sceneWorkers.Stopping();
        if (!complete) return;
        ProfileFile file;
        file.SetOwner(m->mainWnd);
        written = file.WriteWholeFile(m->currentProfile, m->sceneArray, m->sceneName, m->wholeFilePath);
      });
    }
    if (!complete) WriteLog(u"SaveWholeSceneThread: the processor was lost, nothing written\n");
    outcome = !complete ? u"${profile_save_lost}" : written ? u"${profile_save_ok}" : u"${profile_create_error}";
  } else {
    WriteLog(u"SaveWholeSceneThread: no device connected\n");
  }
  RunOnUi(m, [m, outcome] { ManagerMsgBoxEx(m->mainWnd, u"${tips}", outcome); });
  // After a dropout the box may be the reconnection's, up while it reads everything
  // again: that read closes it, and an edit made before it has ended would be lost.
  if (!ch.IsConnected() || m->SameConnection(generation)) ::PostMessage(m->mainWnd, WM_CLOSE_LOADING, 0, 0);
  WriteLog(u"SaveWholeSceneThread end!\n");
}

void SetCurSceneThread(EqualizerManager* m) {
  WriteLog(u"SetCurSceneThread start!\n");
  // A file opened with no processor connected is still shown in the window (it can be
  // looked at and saved again); the user is told that nothing reached the processor.
  const bool connected = m->cmdChannel.IsConnected();
  const bool written = connected && m->SetReadCurProfileToMCU(m->currentProfile);
  RunOnUi(m, [m] { m->SetReadCurProfileToUI(); });
  CloseLoadingThenTell(m, !connected ? u"${device_connect_fail}" : written ? nullptr : u"${profile_write_fail}");
  WriteLog(u"SetCurSceneThread end!\n");
}

void SetWholeProfileThread(EqualizerManager* m) {
  WriteLog(u"SetWholeProfileThread start!\n");
  HidCmdChannel& ch = m->cmdChannel;
  const std::uint32_t generation = m->ConnectionGeneration();
  const std::uint32_t failuresBefore = ch.QueuedFailures();
  const bool connected = ch.IsConnected();
  bool written = connected && m->SetReadWholeProfileToMCU();
  RunOnUi(m, [m] { m->SetReadCurProfileToUI(); });
  // The queued live commands drain meanwhile: the box stays until the worker has sent
  // them all, a queued one failed or the device went, at most the drain time.
  if (written) written = DrainQueue(m, generation, failuresBefore, m->wholeProfileDrainMs);
  CloseLoadingThenTell(m, !connected ? u"${device_connect_fail}" : written ? nullptr : u"${profile_write_fail}");
  WriteLog(u"SetWholeProfileThread end!\n");
}
