// The equaliser manager: the program's copy of everything the processor holds (the live
// settings, the ten stored scenes and their names) and the command channel to it. The
// main window owns one for its whole life; dialogs and update windows get a pointer to
// it or to one of its records and never outlive it.
//
// Its records belong to the UI thread; worker threads read and write them while the UI
// thread shows a modal loading box, and the model itself holds no lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/dsp_profile.h"
#include "core/model_constants.h"
#include "core/scene_workers.h"
#include "device/hid_cmd_channel.h"
#include "platform/winmsg.h"

namespace DuiLib {
class CPaintManagerUI;
}

class EqualizerManager {
 public:
  static constexpr int kPathUnits = 260;
  static constexpr int kSceneNameAnsiBytes = 16;
  static constexpr int kImagePathUnits = 1024;

  // Builds and resets the live record and the ten scene records, zeroes the scene names,
  // starts the command channel and tells it the device words (model 19, six outputs, four
  // inputs, no trim hundredths), sets the live record to six channels and fills the
  // speaker-code map. Nothing is read from the device before connecting.
  EqualizerManager();
  // Clears the speaker-code map, then stops the command channel (its worker is joined;
  // the device is not closed here: the main window disconnects first), then the records
  // go.
  ~EqualizerManager();
  EqualizerManager(const EqualizerManager&) = delete;
  EqualizerManager& operator=(const EqualizerManager&) = delete;

  HWND mainWnd = nullptr;  // owner of message boxes, receiver of posted messages (borrowed)
  DuiLib::CPaintManagerUI* paintManager = nullptr;  // the main window's (borrowed)
  std::uint8_t sceneIndex = 0;                      // scene 1..10 the scene threads work on
  char16_t wholeFilePath[kPathUnits] = {};          // whole-device file to save or load
  char sceneNameAnsi[kSceneNameAnsiBytes] = {};     // name the scene-save thread sends

  DspProfile currentProfile;                 // device scene 0, the live settings
  DspProfile sceneArray[eqmodel::kScenes];   // entry k-1 holds scene k
  // Entry k-1 names scene k: fewer than 8 units end with a zero unit, 8 units have none.
  char16_t sceneName[eqmodel::kScenes][eqmodel::kSceneNameUnits] = {};

  std::atomic<bool> forceUpdateRunning{false};  // while the forced firmware update runs
  char16_t mcuImagePath[kImagePathUnits] = {};   // built-in firmware images in TMP
  char16_t flashImagePath[kImagePathUnits] = {};

  HidCmdChannel cmdChannel;

  // ---- Device scenes, whole-device writing and profile files ------------------------
  // (core/eq_scenes.cpp, core/profile_menu.cpp)

  // The scene menu's three entries: the scene dialog in load, save or delete mode over
  // the main window, through the launcher that the dialogs install.
  void LoadSenceConfigFromDSP();
  void SaveSenceConfigToDSP();
  void DeleteDSPSenceConfig();
  enum class SceneDialogMode { kLoad = 0, kSave = 1, kDelete = 2 };
  using SceneDialogLauncher = void (*)(HWND parent, EqualizerManager* manager, SceneDialogMode mode);
  static void SetSceneDialogLauncher(SceneDialogLauncher launcher);

  // Reads stored scene 1..10 into sceneArray entry scene-1 (and the ten names); the
  // replies are applied on the UI thread.
  void ReadDeviceScene(int scene);
  // Writes a record to the live settings (scene 0), every command sent at once.
  void SetReadCurProfileToMCU(const DspProfile& profile);
  // Writes scenes 1..10 (sent at once, each saved under its name) and queues the live
  // settings.
  void SetReadWholeProfileToMCU();

  // The scene menu's file entries (file dialogs over the main window).
  void SaveSenceConfigToFile();
  void LoadSenceConfigFromFile();
  void SaveWholeConfigToFile();
  void LoadWholeConfigFromFile();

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
};

// The scene threads (argument: the manager), run through StartSceneThread.
void LoadSenceThread(EqualizerManager* manager);
void SaveSenceThread(EqualizerManager* manager);
void DeleteSenceThread(EqualizerManager* manager);
void SaveWholeSceneThread(EqualizerManager* manager);
void SetCurSceneThread(EqualizerManager* manager);
void SetWholeProfileThread(EqualizerManager* manager);
