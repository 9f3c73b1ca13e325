/*
 * Checks the state of a newly built manager, what its destruction undoes, and that its scene
 * records share no storage with the live record. Both tests build a manager on the heap and read
 * its public fields directly, with no window or processor. The speaker map is reached through free
 * functions, so it can still be queried after the manager is gone.
 */
#include "core/equalizer_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/speaker_positions.h"

namespace {

TEST(EqualizerManager, BuildsResetRecordsAndFillsTheSpeakerMap) {
  auto manager = std::make_unique<EqualizerManager>();
  const DspProfile& live = manager->currentProfile;
  EXPECT_EQ(live.channelCount, 6);
  EXPECT_EQ(live.model, -1);
  EXPECT_EQ(live.outputs[4], 22);
  // Each record's band pointers must lead into its own table; a pointer into another record would
  // make edits leak between them.
  for (int c = 0; c < 6; ++c) EXPECT_EQ(live.channels[c].eqArray, live.bandTable[c]);
  for (int s = 0; s < 10; ++s) {
    const DspProfile& scene = manager->sceneArray[s];
    EXPECT_EQ(scene.channelCount, 6) << s;
    EXPECT_EQ(scene.mainVolume, -5) << s;
    for (int c = 0; c < 6; ++c) EXPECT_EQ(scene.channels[c].eqArray, scene.bandTable[c]);
    for (int u = 0; u < 8; ++u) EXPECT_EQ(manager->sceneName[s][u], u'\0');
  }
  EXPECT_FALSE(manager->forceUpdateRunning.load());
  EXPECT_EQ(manager->mainWnd, nullptr);
  EXPECT_EQ(manager->paintManager, nullptr);
  EXPECT_EQ(manager->wholeFilePath[0], u'\0');
  EXPECT_EQ(manager->mcuImagePath[0], u'\0');
  EXPECT_FALSE(manager->cmdChannel.IsConnected());
  EXPECT_EQ(SpeakerCodeToText(6), std::u16string(u"${front_left_full}"));

  manager.reset();
  EXPECT_EQ(SpeakerCodeToMenuItem(6), nullptr);  // the destructor cleared the map
}

TEST(EqualizerManager, SceneRecordsAreIndependentOfTheLiveRecord) {
  auto manager = std::make_unique<EqualizerManager>();
  manager->currentProfile.GetEqBands(0)[3].gain = 6.0f;
  manager->currentProfile.channels[1].crossover.SetHpSlope(2);
  EXPECT_EQ(manager->sceneArray[0].bandTable[0][3].gain, 0.0f);
  EXPECT_EQ(manager->sceneArray[0].channels[1].crossover.GetHpSlope(), 0);
  // Assignment must copy the bands but not the pointers. Scene 9 first takes the 6.0, then its own
  // write of -3.0 must leave the live 6.0 alone.
  manager->sceneArray[9] = manager->currentProfile;
  manager->sceneArray[9].GetEqBands(0)[3].gain = -3.0f;
  EXPECT_EQ(manager->currentProfile.bandTable[0][3].gain, 6.0f);
  EXPECT_EQ(manager->sceneArray[9].channels[0].eqArray, manager->sceneArray[9].bandTable[0]);
}

}  // namespace
