// The equaliser manager: the program's copy of everything the processor holds (the live
// settings, the ten stored scenes and their names) and the command channel to it. The
// main window owns one for its whole life; dialogs and update windows get a pointer to
// it or to one of its records and never outlive it.
//
// Its records and the bound controls belong to the UI thread. Worker threads talk to the
// processor and hand everything that reads applied values or touches controls to the UI
// thread with PostUiTask (core/ui_task.h), which runs after the replies their reads
// provoked.
//
// The main window hosts it (app/main_wnd.cpp): it builds the layouts, binds the manager
// with Init, hands it its messages through HandleDeviceMessage, and its notification
// dispatch (app/main_wnd_dispatch.cpp) calls the operations below by the controls' names.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "core/dsp_profile.h"
#include "core/model_constants.h"
#include "core/scene_workers.h"
#include "device/hid_cmd_channel.h"
#include "device/reply_records.h"
#include "platform/winmsg.h"

namespace DuiLib {
class CPaintManagerUI;
class CControlUI;
class CButtonUI;
class COptionUI;
class CEditUI;
class CSliderUI;
class CComboUI;
class CLabelUI;
class CSButtonUI;
}  // namespace DuiLib
class UIEqualizer;
class CommandBatch;  // core/live_edit_support.h
class RequestRun;    // core/request_run.h

// The channel strips' layout, built into the main layout's container "channel_settings".
inline constexpr char16_t kChannelSettingsLayout[] = u"xml/channel_settings.xml";
inline constexpr char16_t kChannelSettingsContainer[] = u"channel_settings";

class EqualizerManager {
 public:
  static constexpr int kPathUnits = 260;
  static constexpr int kSceneNameAnsiBytes = 16;
  static constexpr int kImagePathUnits = 1024;
  static constexpr int kInputBoxes = 6;  // "option_ch_in1_" .. "option_ch_in6_"

  // Builds and resets the live record and the ten scene records, zeroes the scene names,
  // starts the command channel and tells it the device words (model 19, six outputs, four
  // inputs, no trim hundredths), sets the live record to six channels and fills the
  // speaker-code map. Nothing is read from the device before connecting.
  EqualizerManager();
  // Stops and joins the manager's device threads, clears the speaker-code map, then stops
  // the command channel (its worker is joined; the device is not closed here: the main
  // window disconnects first), then the records go.
  ~EqualizerManager();
  EqualizerManager(const EqualizerManager&) = delete;
  EqualizerManager& operator=(const EqualizerManager&) = delete;

  // ==== Host window entry ============================================================
  // Hands one window message to the manager. True when it was one of the manager's (the
  // device replies WM_DSP_VALUE, WM_MCU_VALUE, WM_SCENE_VALUE and WM_KTV_VALUE, the
  // workers' UI tasks, and the read-all's WM_DEVICE_CONNECTED and WM_DEVICE_DISCONNECT):
  // the reply or task has then been applied and its record released. False for every
  // other message, which stays with the window.
  bool HandleDeviceMessage(UINT msg, WPARAM wp, LPARAM lp);

  // ==== Control binding ==============================================================
  // Finds every control of the main window by name, once, on the UI thread, after the
  // layout including the channel strips has been built. A control the layout lacks
  // leaves its reference null; every user skips a null reference.
  void Init(DuiLib::CPaintManagerUI* pm, HWND hwnd);
  void InitInputSourceCombo(DuiLib::CComboUI* combo);

  // ==== Equaliser view, curves and channel-wide equaliser actions ====================
  void CalcChannelCurve(int ch, bool bypassed, int points);
  // Curves of the current channel (and its partner) and the curve control's data; band
  // is the band to select in the control, -1 for none.
  void UpdateEqualizer(int band);
  void UpdateEqBandControls(int ch);
  void SetBypassButtonText(bool showBypass);
  void SetChShow(int ch);
  void SetOutputBypass();
  void SetOutputEqRest();
  void SetEqMode();
  void OnEqEditFocus(int band);
  // The partner of a channel while linked, -1 without one.
  int PartnerOf(int ch) const;

  // ==== Refresh of the main window's controls ========================================
  void SetReadCurProfileToUI();
  void UpdateAllVolumeEdit();

  // ==== Shared with the crossover and level setters ==================================
  // Called by the binding and the refresh; the setters' files use them and must not
  // define them again.
  void SetFreqDivider(int ch);   // shows channel ch's crossover in the six fields
  void SetMainVolumeSlider();    // slider value -> text, model, Main_Volume_Ctrl

  // ==== Device connection and read-all ===============================================
  void ConnectDevice(bool showError);
  void DisconnectDevice();
  void OnDeviceConnected();
  void DevicePlugin();
  void DevicePlugOut();
  // WM_UPGRADE_LINK_ENDED: a firmware transfer has ended (`how`: UpgradeLinkEnd) on the
  // device's opening `opened` (HidCmdChannel::mOpenCount); the window is brought to what
  // the processor now is, unless the device has been opened again since.
  void OnUpgradeLinkEnded(WPARAM how, LPARAM opened);
  void ResetMcuFactoryDefault();
  // The handshake and the read-all, on the calling (worker) thread: -1 when the handshake
  // was not answered or the processor fell silent (three requests in a row unanswered),
  // else 0. The replies are applied later on the UI thread.
  int PC_UI_Status_Init();
  // The same for values that must all arrive (a scene load, the whole-device save): with
  // `everyReply`, the first request left without its answer ends the read-all with -1.
  int PC_UI_Status_Init(bool everyReply);
  // The connection in use: bumped by every disconnection. Workers take it when they start
  // and stop, without reporting anything as done, once it has changed.
  std::uint32_t ConnectionGeneration() const { return mConnectGeneration.load(); }
  bool SameConnection(std::uint32_t generation) const { return ReadAllCurrent(generation); }
  // UI thread: a worker's reads of connection `generation` went unanswered. Ends as the
  // read-all does then ("${device_connect_fail}", the disconnected state), unless that
  // connection has already ended.
  void EndUnansweredRead(std::uint32_t generation);
  // Enables the command queue after a read, and sends what the read left to send (the
  // unlink of a processor found linked but unlocked).
  void ResumeCommandQueue();
  // Dims the editing areas of the main window while the processor is not connected.
  void DimDeviceAreas(bool dim);
  // The connect button's three looks.
  void SetConnectButtonDisconnected();
  void SetConnectButtonConnecting();
  void SetConnectButtonConnected();
  // The firmware gate: model 19 from the application firmware older than 15.1.
  bool NeedsForcedUpdate() const;
  // WM_FORCE_UPDATE: runs the forced update (through its hook); when it finished, reads
  // every value again.
  void ForceUpdateFirmware();

  // ==== Applying device values =======================================================
  void ReadDspValueCallback(WPARAM type, LPARAM lParam);
  void ReadKtvValueCallback(WPARAM item, LPARAM value);
  void ReadMcuValueCallback(WPARAM type, LPARAM lParam);
  void ReadSenceValueCallback(WPARAM type, LPARAM lParam);

  // ==== Live editing: bands, crossovers, levels, inputs, outputs, links and locks =====
  // Each setter writes the live record, refreshes the controls and curves it affects,
  // and then queues its commands (scene targetScene, source 0 unless stated). Band,
  // crossover and level edits follow the linked partner. An index from a control
  // (channel, band, speaker code, combo item) outside its table does nothing.
  //
  // Equaliser bands of the current channel.
  // cmd 0: band `index` dragged on the curve; 1 and 2: its high- and low-pass handles.
  void EqualizerCallback(int index, int cmd);
  void SetChEqEdit(int band);    // commits the band's three edits ("killfocus")
  void SetChEqSlider(int band);  // the band's gain slider moved
  void SetEqFreqUp(int band, bool up);
  void SetEqQUp(int band, bool up);
  void SetEqGainUp(int band, bool up);
  void OnEqEnable(int band);     // the band's switch
  void ResendChannel(int ch);    // level 0, bands and filters of one channel again
  // Crossover of the current channel.
  void SetHpFreqEdit();
  void SetLpFreqEdit();
  void SetHpFreqUp(bool up);
  void SetLpFreqUp(bool up);
  void SetHpSlope();
  void SetLpSlope();
  void SetHpType();
  void SetLpType();
  // Channel level, delay, mute and phase; main volume and mute.
  void SetChVolumeSlider(int ch);
  void SetChVolumeEdit(int ch);
  void SetChVolumeUp(int ch, bool up);
  void SetChMute(int ch);
  void SetChPhase(int ch);
  void SetChDelaySlider(int ch);
  void SetChDelayEdit(int ch);
  void SetChDelayUp(int ch, bool up);
  void SetChDelayUnit();
  void SetMainVolumeEdit();
  void SetMainVolumeUp(bool up);
  void SetMainMute();
  void HideChDelaySlider();
  void ShowChDelaySlider(int ch);
  // Input source and mixing.
  void SetInputSource();
  void SetChInput1(int ch);
  void SetChInput2(int ch);
  void SetChInput3(int ch);
  void SetChInput4(int ch);
  void SetChInput5(int ch);
  void SetChInput6(int ch);
  // Current channel, speaker assignment, links and locks. The link button opens the
  // selection installed with SetLinkSelectLauncher (core/link_pairs.h).
  void SetCurChannelChange(int ch);
  void SetSpeakerFocus(int code);
  void SetOutputValue(int ch, std::u16string_view item);
  void SetOutputReset();
  void SetOutpuLock();
  void SetOutputLink();

  // ==== Model ========================================================================
  HWND mainWnd = nullptr;  // owner of message boxes, receiver of posted messages (borrowed)
  DuiLib::CPaintManagerUI* paintManager = nullptr;  // the main window's (borrowed)
  std::uint8_t sceneIndex = 0;                      // scene 1..10 the scene threads work on
  char16_t wholeFilePath[kPathUnits] = {};          // whole-device file to save or load
  char sceneNameAnsi[kSceneNameAnsiBytes] = {};     // name the scene-save thread sends

  DspProfile currentProfile;                 // device scene 0, the live settings
  DspProfile sceneArray[eqmodel::kScenes];   // entry k-1 holds scene k
  // Entry k-1 names scene k: fewer than 8 units end with a zero unit, 8 units have none.
  char16_t sceneName[eqmodel::kScenes][eqmodel::kSceneNameUnits] = {};

  // ==== Bound controls (borrowed from the toolkit; null when the layout lacks one) ====
  DuiLib::CSButtonUI* mBtnConnect = nullptr;       // "btnConnect"
  DuiLib::CButtonUI* mBtnAdvance = nullptr;        // "btn_advance"
  DuiLib::CComboUI* mInputSource = nullptr;        // "btn_input_source"
  UIEqualizer* mEqualizer = nullptr;               // "equalizer"
  DuiLib::CEditUI* mEditMainVolume = nullptr;      // "edit_main_volume"
  DuiLib::CSliderUI* mSliderMainVolume = nullptr;  // "slider_main_volume"
  DuiLib::COptionUI* mMainMute = nullptr;          // "main_mute"
  DuiLib::CComboUI* mChDelayUnit = nullptr;        // "comb_ch_unit"
  DuiLib::CComboUI* mHpType = nullptr;             // "hp_type"
  DuiLib::CComboUI* mLpType = nullptr;             // "lp_type"
  DuiLib::CEditUI* mHpFreq = nullptr;              // "hp_freq"
  DuiLib::CEditUI* mLpFreq = nullptr;              // "lp_freq"
  DuiLib::CComboUI* mHpSlope = nullptr;            // "hp_slop"
  DuiLib::CComboUI* mLpSlope = nullptr;            // "lp_slop"
  DuiLib::CButtonUI* mBtnResetEq = nullptr;        // "btn_reset_eq"
  DuiLib::CButtonUI* mBtnBypass = nullptr;         // "btn_bypass"
  DuiLib::CSButtonUI* mBtnArgEq = nullptr;         // "btn_arg_eq": selected = parametric
  DuiLib::CButtonUI* mBtnResetOutput = nullptr;    // "btn_reset_output"
  DuiLib::CSButtonUI* mBtnLockOutput = nullptr;    // "btn_lock_output"
  DuiLib::CSButtonUI* mBtnLinkOutput = nullptr;    // "btn_link_output"

  // Per band 0..30.
  DuiLib::CEditUI* mEqFreq[eqmodel::kBands] = {};       // "eq_freq_%d"
  DuiLib::CEditUI* mEqQ[eqmodel::kBands] = {};          // "eq_q_%d"
  DuiLib::CEditUI* mEqGain[eqmodel::kBands] = {};       // "eq_gain_%d"
  DuiLib::CSliderUI* mEqSlider[eqmodel::kBands] = {};   // "eq_slider_%d", tenths of a dB
  DuiLib::CSButtonUI* mPtEnable[eqmodel::kBands] = {};  // "pt_enable_%d"

  // Per channel 0..5.
  DuiLib::COptionUI* mChShow[eqmodel::kChannels] = {};          // "ch_show_%d"
  DuiLib::CSButtonUI* mChEnable[eqmodel::kChannels] = {};       // "ch_enable_%d"
  DuiLib::CButtonUI* mChOutputBtn[eqmodel::kChannels] = {};     // "ch_output_btn_%d"
  DuiLib::CSliderUI* mSliderChVolume[eqmodel::kChannels] = {};  // "slider_ch_volume_%d"
  DuiLib::CControlUI* mChVolumeBg[eqmodel::kChannels] = {};     // "ch_volume_bg_%d"
  DuiLib::CEditUI* mEditChVolume[eqmodel::kChannels] = {};      // "edit_ch_volume_%d"
  DuiLib::COptionUI* mChMute[eqmodel::kChannels] = {};          // "ch_mute_%d"
  DuiLib::COptionUI* mChPhase[eqmodel::kChannels] = {};         // "ch_phase_%d"
  DuiLib::CSliderUI* mSliderChDelay[eqmodel::kChannels] = {};   // "slider_ch_delay_%d", us
  DuiLib::CLabelUI* mDelayLabel[eqmodel::kChannels] = {};       // "delay_lable_%d" (optional)
  DuiLib::CEditUI* mEditChDelay[eqmodel::kChannels] = {};       // "edit_ch_delay_%d"
  DuiLib::CControlUI* mControlEmpty[eqmodel::kChannels] = {};   // "control_empty_%d" (optional)
  // [k][c]: "option_ch_in<k+1>_<c>". Inputs 5 and 6 (k = 4, 5) are never bound.
  DuiLib::COptionUI* mOptionChIn[kInputBoxes][eqmodel::kChannels] = {};
  DuiLib::CControlUI* mInput123[eqmodel::kChannels] = {};       // "input_123_%d"
  DuiLib::CControlUI* mInput456[eqmodel::kChannels] = {};       // "input_456_%d"

  // Speaker buttons by code 1..24 ("speaker_%d"); entry 0 stays null.
  DuiLib::CSButtonUI* mSpeaker[kSpeakerMaxCode + 1] = {};

  // ==== Firmware update state ========================================================
  std::atomic<bool> forceUpdateRunning{false};  // while the forced firmware update runs
  char16_t mcuImagePath[kImagePathUnits] = {};   // built-in firmware images in TMP
  char16_t flashImagePath[kImagePathUnits] = {};

  HidCmdChannel cmdChannel;

  // ---- Device scenes, whole-device writing and profile files ------------------------
  // (core/eq_scenes.cpp, core/eq_scene_threads.cpp, core/profile_menu.cpp,
  // core/profile_files.h)

  // The scene menu's three entries: the scene dialog in load, save or delete mode over
  // the main window, through the launcher that the dialogs install.
  void LoadSenceConfigFromDSP();
  void SaveSenceConfigToDSP();
  void DeleteDSPSenceConfig();
  enum class SceneDialogMode { kLoad = 0, kSave = 1, kDelete = 2 };
  using SceneDialogLauncher = void (*)(HWND parent, EqualizerManager* manager, SceneDialogMode mode);
  static void SetSceneDialogLauncher(SceneDialogLauncher launcher);

  // Reads stored scene 1..10 into sceneArray entry scene-1 (and the ten names) through
  // `run`, which stops at the first request left unanswered; the replies are applied on
  // the UI thread.
  void ReadDeviceScene(int scene, RequestRun& run);
  // Writes a record to the live settings (scene 0), every command sent at once. True when
  // the processor accepted every command; the write stops at a refused or failed command,
  // when the device goes, or after three commands in a row went unanswered.
  bool SetReadCurProfileToMCU(const DspProfile& profile);
  // Writes scenes 1..10 (sent at once, each saved under its name) and queues the live
  // settings. True when every scene command was accepted and the live settings were
  // queued; the write stops as SetReadCurProfileToMCU's does, before the live settings.
  bool SetReadWholeProfileToMCU();

  // The scene menu's file entries (file dialogs over the main window).
  void SaveSenceConfigToFile();
  void LoadSenceConfigFromFile();
  void SaveWholeConfigToFile();
  void LoadWholeConfigFromFile();

  // The UI-thread end of loading a scene: speaker buttons and output captions from the
  // loaded codes, every channel's curve and the equaliser view.
  void FinishSceneLoad();

  // Starts one of the scene threads below; false, starting nothing, while another scene
  // or profile operation runs, or during shutdown.
  bool StartSceneThread(void (*thread)(EqualizerManager*));

  // Milliseconds the whole-device writer keeps the loading box after its last command,
  // while the queued live commands drain (tests shorten it).
  int wholeProfileDrainMs = 20000;
  // Milliseconds between asking the processor for a stored scene and reading it.
  int sceneReadSettleMs = 1000;

  // Declared last so that it goes first: every scene thread is joined before the
  // channel and the records they use are destroyed.
  SceneWorkers sceneWorkers;

 private:
  // Worker threads, joined before the manager goes.
  void StartWorker(void (*body)(EqualizerManager*, std::uint32_t));
  void JoinWorkers();
  static void ReadMcuValueThread(EqualizerManager* self, std::uint32_t generation);
  static void FactoryDefaultThread(EqualizerManager* self, std::uint32_t generation);
  static void DisconnectMsgThread(HWND owner);
  // "${device_plugout}" on a thread of its own.
  void ShowUnplugNotice();
  // UI-thread end of the read-all: curves, connected/closing messages, firmware gate.
  void FinishReadAll(std::uint32_t generation, bool answered);
  bool UpgradeInProgress() const;
  bool ReadAllCurrent(std::uint32_t generation) const;

  // Applying single DSP reply kinds.
  void ApplyFilter(const FilterValue& v);
  void ApplyBand(const EqBandValue& v);
  void ApplyDelay(const ChFloatValue& v);
  void ApplyTrim(const ChFloatValue& v);
  void ApplyMix(const MixValue& v);
  void ApplySpeakerType(const ChIntValue& v);
  void ApplyLink(const LinkValue& v);
  void ApplyLock(const LockValue& v);
  void ApplyMixTrim(const InputMixTrimValue& v);
  void ShowSpeakerButtons();
  void ActivateCurrentChannel();

  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;  // set as the thread's last act
  };
  std::mutex mWorkerLock;
  std::list<Worker> mWorkers;
  std::atomic<bool> mStopping{false};
  // A reply applied while the queue was off asked for the outputs to be unlinked; it is
  // sent once the queue is on again.
  std::atomic<bool> mUnlinkPending{false};
  // Bumped by every disconnection: a read-all of an earlier connection stops asking and
  // its UI work is dropped.
  std::atomic<std::uint32_t> mConnectGeneration{0};
  // The unplug notice was shown since the device was last opened (UI thread): the
  // removal notice and the update engine's report of the same loss tell it once.
  bool mLossTold = false;

  // ---- Live editing helpers ----------------------------------------------------------
  std::uint8_t LiveScene() const;
  bool IsValidBand(int ch, int band) const;
  bool IsFlatChannel(int ch) const;
  // The band's row shows exactly these values (its gain as shown: 0 while bypassed or off).
  bool BandShowsValues(int ch, int band, std::int32_t freq, float q, float gain) const;
  void StoreBand(int ch, int band, std::int32_t freq, float q, float gain);
  // A bypassed current channel gives up its stored gains (and its partner's) on an edit.
  void GiveUpBypassedGains(CommandBatch& batch);
  // The band's switch and the bypass button after an edit; returns the new bypass flag.
  bool ShowBandGainState(int band, bool carriesGain);
  void StoreBypassFlag(int ch, bool flag, CommandBatch* batch);
  void QueueBand(CommandBatch& batch, int ch, int band, std::int32_t freq, float q, float gain);
  void QueueBypass(CommandBatch& batch, int ch);
  void QueueFilter(CommandBatch& batch, int ch, bool highPass);
  void QueueFilterWithPartner(CommandBatch& batch, bool highPass);
  void SetFreqEdit(bool highPass);
  void StepFreq(bool highPass, bool up);
  void SetFilterItem(bool highPass, bool slope);
  void OnCrossoverHandle(bool highPass);
  void QueueTrim(CommandBatch& batch, int ch);
  void QueueDelay(int ch);
  // Slider and edit of a channel's level from the record; "${off}" at the minimum when asked.
  void ShowChannelLevel(int ch, bool offAtMinimum);
  // The partner moves by the same slider units; without one the mirrored subwoofer takes the level.
  void FollowLevel(int ch, int deltaUnits, float level, CommandBatch& batch);
  void SetChInput(int ch, int input);
  void QueueUnlink(CommandBatch& batch);
  void QueueLock(CommandBatch& batch);
  void EnableOutputButtons(bool enable);
  void ActivateChannelButton(int ch);
  void ShowOutputAssignments();
  void CopySubwooferLevel(int from, SpeakerCode targetCode, CommandBatch* batch);
};

// The scene threads (argument: the manager), run through StartSceneThread.
void LoadSenceThread(EqualizerManager* manager);
void SaveSenceThread(EqualizerManager* manager);
void DeleteSenceThread(EqualizerManager* manager);
void SaveWholeSceneThread(EqualizerManager* manager);
void SetCurSceneThread(EqualizerManager* manager);
void SetWholeProfileThread(EqualizerManager* manager);
