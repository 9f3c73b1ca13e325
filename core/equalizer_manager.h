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
};
