// Device scenes: the scene dialog's entries, the scene threads, reading a stored scene and
// writing one record or the whole device to the processor.
#include <atomic>
#include <cstring>
#include <string>

#include "app/shell/log.h"
#include "core/equalizer_manager.h"
#include "core/request_run.h"
#include "platform/appmsg.h"
#include "platform/wstr.h"

namespace {

// Null until SetSceneDialogLauncher stores a launcher; one pointer serves every manager, since it
// belongs to no object.
std::atomic<EqualizerManager::SceneDialogLauncher> g_sceneDialog{nullptr};

constexpr std::uint8_t kLowPass = 1;
constexpr std::uint8_t kHighPass = 2;
constexpr int kLastChannel = eqmodel::kChannels - 1;

void RunSceneDialog(EqualizerManager* m, EqualizerManager::SceneDialogMode mode) {
  // The pointer is loaded once and that copy is both tested and called, so a change in between
  // cannot lead to a null call.
  if (EqualizerManager::SceneDialogLauncher launch = g_sceneDialog.load()) launch(m->mainWnd, m, mode);
  else WriteLog(u"scene dialog not available\n");
}

// Both helpers keep just the low bits: Byte turns 256 into 0, while Freq holds values up to 65535,
// enough for the 20000 Hz top of the crossover range.
std::uint8_t Byte(std::int32_t v) { return static_cast<std::uint8_t>(v); }
std::uint16_t Freq(std::int32_t v) { return static_cast<std::uint16_t>(v); }

// Sends one command through the run, or straight away (queued commands) without one.
template <typename Command>
void Send(RequestRun* run, Command&& command) {
  if (run) run->Send(command);
  else command();
}

// The per-channel part shared by the live record and every scene: filters and bands,
// speaker codes, trims, mutes, phases, delays, equaliser bypass and the input masks.
// Commands sent at once go through `run`, which skips the rest once it has stopped.
void SendChannels(HidCmdChannel& ch, std::uint8_t scene, const DspProfile& p, bool now, bool logMasks,
                  RequestRun* run) {
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    const ChannelConfig& cc = p.channels[c];
    const Crossover& x = cc.crossover;
    Send(run, [&] {
      ch.Filter_Ctrl(scene, 0, Byte(c), kLowPass, Freq(x.GetLpFs()), Byte(x.GetLpSlope()), Byte(x.GetLpType()), now);
    });
    Send(run, [&] {
      ch.Filter_Ctrl(scene, 0, Byte(c), kHighPass, Freq(x.GetHpFs()), Byte(x.GetHpSlope()), Byte(x.GetHpType()), now);
    });
    const int bands = cc.eqArray == nullptr ? 0 : (cc.eqSize < 0 ? 0 : (cc.eqSize > eqmodel::kBands ? eqmodel::kBands : cc.eqSize));
    for (int b = 0; b < bands; ++b) {
      const EqBand& band = cc.eqArray[b];
      Send(run, [&] { ch.EQ_Ctrl(scene, 0, Byte(c), Byte(b), Freq(band.freq), band.q, band.gain, now); });
    }
  }
  std::uint8_t types[eqmodel::kChannels], mutes[eqmodel::kChannels], phases[eqmodel::kChannels],
      bypass[eqmodel::kChannels];
  float trims[eqmodel::kChannels], delays[eqmodel::kChannels];
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    types[c] = Byte(p.outputs[c]);
    trims[c] = -p.channels[c].gain;  // the command carries attenuation
    mutes[c] = Byte(p.channels[c].mute);
    phases[c] = Byte(p.channels[c].phase);
    delays[c] = p.channels[c].delay;
    bypass[c] = p.channels[c].bypass ? 1 : 0;
  }
  Send(run, [&] { ch.CH_Type_Ctrl(scene, 0, 0, kLastChannel, types, now); });
  Send(run, [&] { ch.Trim_Ctrl(scene, 0, 0, kLastChannel, trims, now); });
  Send(run, [&] { ch.Mute_Ch_Ctrl(scene, 0, 0, kLastChannel, mutes, now); });
  Send(run, [&] { ch.Phase_Ctrl(scene, 0, 0, kLastChannel, phases, now); });
  Send(run, [&] { ch.Delay_Ctrl(scene, 0, 0, kLastChannel, delays, now); });
  Send(run, [&] { ch.PEQ_Bypass_Ctrl(scene, 0, 0, kLastChannel, bypass, now); });
  for (int s = 0; s < eqmodel::kSources; ++s) {
    if (run && run->Stopped()) break;
    if (logMasks) {
      for (int c = 0; c < eqmodel::kChannels; ++c)
        WriteLog(u"source = %d, out_ch=%d, in=0x%x\n", s, c, p.inputs[s][c]);
    }
    Send(run, [&] { ch.Mix_Ch_Ctrl(scene, Byte(s), 0, kLastChannel, p.inputs[s], now); });
  }
}

// A run of writes on the connection in use now, ended early when it changes or the
// program closes.
RequestRun WriteRun(EqualizerManager* m) {
  const std::uint32_t generation = m->ConnectionGeneration();
  return RequestRun(m->cmdChannel, RequestRun::Policy::kWrite,
                    [m, generation] { return m->SameConnection(generation) && !m->sceneWorkers.Stopping(); });
}

// Scene name slot (at most 8 units, no terminator needed) in the ANSI code page, cut on
// a character boundary to at most 16 bytes and zero-filled.
void NameToAnsi(const char16_t (&slot)[eqmodel::kSceneNameUnits], std::uint8_t (&out)[16]) {
  std::memset(out, 0, sizeof out);
  // A full slot has no zero unit, so the length search is bounded by the slot size; without the
  // bound it would run into the next scene's name.
  const std::u16string name(slot, wstr::Len(slot, eqmodel::kSceneNameUnits));
  const std::string ansi = wstr::WideToAnsi(name);
  // Eight two-byte characters fill all 16 bytes and leave no zero at the end, so the result has to
  // be used by its size.
  std::memcpy(out, ansi.data(), wstr::AnsiCutLength(ansi, sizeof out));
}

}  // namespace

void EqualizerManager::SetSceneDialogLauncher(SceneDialogLauncher launcher) { g_sceneDialog.store(launcher); }

void EqualizerManager::LoadSenceConfigFromDSP() {
  WriteLog(u"%s\n", u"EqualizerManager::LoadSenceConfigFromDSP");
  RunSceneDialog(this, SceneDialogMode::kLoad);
}

void EqualizerManager::SaveSenceConfigToDSP() {
  WriteLog(u"%s\n", u"EqualizerManager::SaveSenceConfigToDSP");
  RunSceneDialog(this, SceneDialogMode::kSave);
}

void EqualizerManager::DeleteDSPSenceConfig() {
  WriteLog(u"%s\n", u"EqualizerManager::DeleteDSPSenceConfig");
  RunSceneDialog(this, SceneDialogMode::kDelete);
}

bool EqualizerManager::StartSceneThread(void (*thread)(EqualizerManager*)) {
  if (thread == nullptr) return false;
  // The thread works on this manager through a bare pointer; the destructor's StopAndJoin on
  // sceneWorkers keeps the members in place until it has ended.
  const bool started = sceneWorkers.Start([this, thread] { thread(this); });
  if (!started) WriteLog(u"scene operation refused: another one is running\n");
  return started;
}

void EqualizerManager::ReadDeviceScene(int s, RequestRun& run) {
  WriteLog(u"read scene sceneId(%d)\n", s);
  if (s < 1 || s > eqmodel::kScenes) return;
  HidCmdChannel& ch = cmdChannel;
  const std::uint8_t scene = Byte(s);
  // Every request needs its answer: a stored scene read only in part would be saved with
  // values the processor does not hold. The run stops at the first one left unanswered.
  if (!run.Send([&] { ch.ReadScene(scene, 255); })) return;
  sceneWorkers.Sleep(sceneReadSettleMs);
  run.Send([&] { ch.Get_CH_Type(scene, 0, 0, kLastChannel); });
  run.Send([&] { ch.Get_CH_Link(scene); });
  run.Send([&] { ch.Get_CH_Lock(scene); });
  run.Send([&] { ch.Get_Filter(scene, 0, 0, 3); });
  run.Send([&] { ch.Get_Filter(scene, 0, 4, 7); });
  run.Send([&] { ch.Get_PEQ_Bypass(scene, 0, 0, kLastChannel); });
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    const int size = currentProfile.GetEqSize(c);
    for (int b = 0; b < size; b += 8) {
      const int end = b + 7 < size - 1 ? b + 7 : size - 1;
      run.Send([&] { ch.Get_EQ(scene, 0, Byte(c), Byte(b), Byte(end)); });
    }
  }
  run.Send([&] { ch.Get_Delay(scene, 0, 0, kLastChannel); });
  run.Send([&] { ch.Get_Trim(scene, 0, 0, kLastChannel); });
  run.Send([&] { ch.Get_Mute_Ch(scene, 0, 0, kLastChannel); });
  run.Send([&] { ch.Get_Phase(scene, 0, 0, kLastChannel); });
  for (int src = 0; src < eqmodel::kSources; ++src)
    run.Send([&] { ch.Get_Mix_Ch(scene, Byte(src), 0, kLastChannel); });
  for (int src = 0; src < eqmodel::kSources; ++src) {
    for (int i = 0; i < DspProfile::GetInputChannelCount(src); ++i)
      run.Send([&] { ch.Get_Input_Mix_CH_Trim(scene, Byte(src), Byte(i), 0, kLastChannel); });
  }
  for (int k = 1; k <= eqmodel::kScenes; ++k) run.Send([&] { ch.Get_Scene_Name(Byte(k)); });
}

bool EqualizerManager::SetReadCurProfileToMCU(const DspProfile& p) {
  WriteLog(u"%s\n", u"EqualizerManager::SetReadCurProfileToMCU");
  RequestRun run = WriteRun(this);
  run.Send([&] { cmdChannel.Main_Volume_Ctrl(static_cast<std::int8_t>(6 - p.mainVolume), true); });
  run.Send([&] { cmdChannel.Mute_Ctrl(Byte(p.mainVolumeMute), true); });
  SendChannels(cmdChannel, 0, p, true, true, &run);
  if (!run.Complete()) WriteLog(u"SetReadCurProfileToMCU: the processor did not take every command\n");
  return run.Complete();
}

bool EqualizerManager::SetReadWholeProfileToMCU() {
  WriteLog(u"%s\n", u"EqualizerManager::SetReadWholeProfileToMCU");
  HidCmdChannel::LogTimeStamp();
  RequestRun run = WriteRun(this);
  for (int s = 1; s <= eqmodel::kScenes && !run.Stopped(); ++s) {
    WriteLog(u"set scene(%d)\n", s);
    HidCmdChannel::LogTimeStamp();
    SendChannels(cmdChannel, Byte(s), sceneArray[s - 1], true, false, &run);
    std::uint8_t name[16];
    NameToAnsi(sceneName[s - 1], name);
    run.Send([&] { cmdChannel.SetSceneName(Byte(s), name, sizeof name); });
    run.Send([&] { cmdChannel.SaveScene(Byte(s), 1); });
    HidCmdChannel::LogTimeStamp();
  }
  if (!run.Complete()) {
    // The live settings are not queued behind a write that has failed.
    WriteLog(u"SetReadWholeProfileToMCU: the processor did not take every command\n");
    return false;
  }
  cmdChannel.Main_Volume_Ctrl(static_cast<std::int8_t>(6 - currentProfile.mainVolume), false);
  cmdChannel.Mute_Ctrl(Byte(currentProfile.mainVolumeMute), false);
  SendChannels(cmdChannel, 0, currentProfile, false, false, nullptr);
  sceneWorkers.Sleep(200);
  HidCmdChannel::LogTimeStamp();
  return true;
}

namespace {

// A scene operation that the processor did not acknowledge: what it holds in the slot
// is asked for once more while it still answers, and the scene window is told (the
// scene number, and 1 when the slot already shows the processor's name: read back, or
// `nameTaken`, the new name the processor acknowledged). The name's reply reaches the
// main window before the scene window hears of the failure.
void ReportSceneFailure(EqualizerManager* m, std::uint8_t scene, bool nameTaken) {
  HidCmdChannel& ch = m->cmdChannel;
  bool reread = false;
  if (ch.IsConnected()) {
    ch.Get_Scene_Name(scene);
    reread = HidCmdChannel::LastOutcome() == HidCmdChannel::Outcome::kAccepted;
  }
  WriteLog(u"scene %d: the processor did not acknowledge\n", scene);
  ::PostMessage(ch.mSceneWnd.load(), WM_SCENE_OP_FAILED, scene, reread || nameTaken ? 1 : 0);
}

bool Accepted() { return HidCmdChannel::LastOutcome() == HidCmdChannel::Outcome::kAccepted; }

}  // namespace

void SaveSenceThread(EqualizerManager* m) {
  WriteLog(u"SaveSenceThread start!\n");
  HidCmdChannel& ch = m->cmdChannel;
  const std::uint8_t scene = m->sceneIndex;
  // The scene is saved only under the name the processor took; its acknowledgement
  // reaches the scene window by itself.
  ch.SetSceneName(scene, reinterpret_cast<const std::uint8_t*>(m->sceneNameAnsi), EqualizerManager::kSceneNameAnsiBytes);
  const bool named = Accepted();
  const bool saved = named && (ch.SaveScene(scene, 0), Accepted());
  if (!saved) ReportSceneFailure(m, scene, named);
  WriteLog(u"SaveSenceThread end!\n");
}

void DeleteSenceThread(EqualizerManager* m) {
  WriteLog(u"DeleteSenceThread start!\n");
  const std::uint8_t scene = m->sceneIndex;
  m->cmdChannel.DeleteScene(scene);
  if (!Accepted()) ReportSceneFailure(m, scene, false);
  WriteLog(u"DeleteSenceThread end!\n");
}
