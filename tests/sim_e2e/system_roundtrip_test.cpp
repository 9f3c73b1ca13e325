// Scenes, system values, karaoke and room correction through the device link and the
// simulated processor.
#include <array>
#include <cstring>

#include "sim/room_correction.h"
#include "tests/sim_e2e/e2e_fixture.h"

namespace {

using e2e::DeviceLink;

// Seven letters, then nine zero bytes from the initializer. All 16 bytes are sent and compared,
// padding included.
const std::uint8_t kName[16] = {'E', 'v', 'e', 'n', 'i', 'n', 'g'};

TEST_F(DeviceLink, HandshakeInBothModes) {
  EXPECT_TRUE(ch_->Hand_Connect());
  EXPECT_EQ(ch_->mModel.load(), 19);
  EXPECT_EQ(ch_->mAppRunning.load(), 1);
  {
    // This scope empties the dispatcher and frees the first handshake's record, so the counts
    // further down cover only the later handshakes.
    auto in = Take();
    const auto h = in->Records<HandshakeInfo>(main_, WM_MCU_VALUE, 8);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].model, 19);
    EXPECT_EQ(h[0].master_version, 15);
    EXPECT_EQ(h[0].slave_version, 1);
  }
  sim::SetVersion(15, 0);
  sim::SetModel(7);
  EXPECT_TRUE(ch_->Hand_Connect());
  EXPECT_EQ(ch_->mModel.load(), 7);
  sim::SetBootMode(true);
  EXPECT_TRUE(ch_->Hand_Connect());
  EXPECT_EQ(ch_->mAppRunning.load(), 0);
  // The handshake in boot mode leaves the model learned before it in place.
  EXPECT_EQ(ch_->mModel.load(), 7);
  auto in = Take();
  EXPECT_EQ(in->Params(main_, WM_DEVICE_BOOT_MODE).size(), 1u);
  const auto h = in->Records<HandshakeInfo>(main_, WM_MCU_VALUE, 8);
  // Two handshakes have run since the last Take(), yet only one record is expected: the one in
  // boot mode is announced by WM_DEVICE_BOOT_MODE instead.
  ASSERT_EQ(h.size(), 1u);
  EXPECT_EQ(h[0].slave_version, 0);
}

TEST_F(DeviceLink, SystemValues) {
  sim::Modify([](sim::Processor& p) { p.flash_version = {0, 15, 1, 2}; });
  ch_->PC_Connect(1);
  EXPECT_TRUE(sim::PcPresent());
  ch_->Get_Flash_Version();
  ch_->Get_Bootloader_Version();
  ch_->SetPWD("abcd", 4);
  ch_->Get_PWD();
  ch_->Set_Power_Off_Time(5000, true);
  ch_->Get_Delay_Power_Off_Time();
  // The bootloader version is checked through the channel's own field, the other values through
  // the messages they cause.
  EXPECT_EQ(ch_->mBootloaderVersion.load(), 1);
  auto in = Take();
  const auto f = in->Records<FlashVersion>(main_, WM_MCU_VALUE, 11);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].digit[0], 0);
  EXPECT_EQ(f[0].digit[1], 15);
  EXPECT_EQ(f[0].digit[2], 1);
  EXPECT_EQ(f[0].digit[3], 2);
  const auto p = in->Records<PasswordInfo>(main_, WM_MCU_VALUE, 13);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].len, 4);
  // The comparison is bounded by the length checked just above; it relies on no terminator after
  // the password.
  EXPECT_EQ(std::memcmp(p[0].pwd, "abcd", 4), 0);
  EXPECT_EQ(p[0].remark_len, 0);
  EXPECT_EQ(in->Values(main_, WM_MCU_VALUE, 0x91), std::vector<LPARAM>{5000});
}

TEST_F(DeviceLink, KaraokeItems) {
  using Set = void (HidCmdChannel::*)(int, bool);
  using Get = int (HidCmdChannel::*)();
  // One row ties a setter and a getter to the item number expected in wParam. The values all
  // differ, so two mixed-up items would show; 300 does not fit in one byte, and -3 checks that the
  // sign survives.
  struct Case {
    WPARAM item;
    Set set;
    Get get;
    int value;
  };
  const Case cases[] = {
      {1, &HidCmdChannel::KTV_Mic_Vol_Ctrl, &HidCmdChannel::Get_KTV_Mic_Vol, 32},
      {2, &HidCmdChannel::KTV_Music_Vol_Ctrl, &HidCmdChannel::Get_KTV_Music_Vol, 200},
      {3, &HidCmdChannel::KTV_Howling_Ctrl, &HidCmdChannel::Get_KTV_Howling, 1},
      {4, &HidCmdChannel::KTV_Echo_Level_Ctrl, &HidCmdChannel::Get_KTV_Echo_Level, 17},
      {5, &HidCmdChannel::KTV_Echo_Delay_Ctrl, &HidCmdChannel::Get_KTV_Echo_Delay, 300},
      {6, &HidCmdChannel::KTV_Reverb_Level_Ctrl, &HidCmdChannel::Get_KTV_Reverb_Level, 9},
      {7, &HidCmdChannel::KTV_Reverb_Time_Ctrl, &HidCmdChannel::Get_KTV_Reverb_Time, 44},
      {8, &HidCmdChannel::KTV_Voice_Changer_Ctrl, &HidCmdChannel::Get_KTV_Voice_Changer, 3},
      {9, &HidCmdChannel::KTV_Bass_Gain_Ctrl, &HidCmdChannel::Get_KTV_Bass_Gain, -3},
      {10, &HidCmdChannel::KTV_Treble_Gain_Ctrl, &HidCmdChannel::Get_KTV_Treble_Gain, 4},
  };
  // All items are set and read before the one Take(), which the second loop then sorts out by item
  // number.
  for (const Case& c : cases) {
    (ch_.get()->*c.set)(c.value, true);
    (ch_.get()->*c.get)();
  }
  auto in = Take();
  // Exactly one message per item is allowed, so the setter must not post a value of its own under
  // the same number.
  for (const Case& c : cases) EXPECT_EQ(in->Values(main_, WM_KTV_VALUE, c.item), std::vector<LPARAM>{c.value}) << c.item;
}

TEST_F(DeviceLink, SceneSaveLoadAndDelete) {
  const std::array<float, 1> trim = {7.0f};
  ch_->Trim_Ctrl(0, 0, 0, 0, trim, true);
  ch_->SetSceneName(4, kName, 16);
  ch_->SaveScene(4, 0);
  // The live trim is changed after the save. Reading 7 back from scene 4, and later from the live
  // settings, can then only come from what was stored.
  const std::array<float, 1> other = {2.0f};
  ch_->Trim_Ctrl(0, 0, 0, 0, other, true);
  ch_->Get_Scene_Name(4);
  ch_->Get_Trim(4, 0, 0, 0);
  {
    auto in = Take();
    EXPECT_EQ(in->Values(scene_, WM_SCENE_VALUE, 4), std::vector<LPARAM>{0});
    const auto n = in->Records<SceneNameValue>(main_, WM_SCENE_VALUE, 11);
    ASSERT_EQ(n.size(), 1u);
    // Scene numbers start at 1 in the request but at 0 in the name record, so scene 4 comes back
    // as index 3.
    EXPECT_EQ(n[0].index, 3);
    EXPECT_EQ(std::memcmp(n[0].name, kName, 16), 0);
    const auto t = in->Records<ChFloatValue>(main_, WM_DSP_VALUE, 8);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].scene, 4);
    // Trim changes sign on the round trip: 7.0 passed to Trim_Ctrl is reported as -7.0.
    EXPECT_NEAR(t[0].value, -7.0f, 1e-4);
  }
  ch_->ReadScene(4, 0);
  // Scene 0 addresses the live settings, so this shows what loading scene 4 did to them: 2.0 has
  // been replaced by the stored value.
  ch_->Get_Trim(0, 0, 0, 0);
  ch_->GetCurrentScene();
  {
    auto in = Take();
    const auto t = in->Records<ChFloatValue>(main_, WM_DSP_VALUE, 8);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_NEAR(t[0].value, -7.0f, 1e-4);
    EXPECT_EQ(in->Values(main_, WM_SCENE_VALUE, 14), std::vector<LPARAM>{4});
  }
  ch_->DeleteScene(4);
  ch_->Get_Scene_Name(4);
  auto in = Take();
  // The deletion is reported to the scene window, while the name read after it goes to the main
  // window.
  EXPECT_EQ(in->Values(scene_, WM_SCENE_DELETED, 4), std::vector<LPARAM>{0});
  const auto n = in->Records<SceneNameValue>(main_, WM_SCENE_VALUE, 11);
  ASSERT_EQ(n.size(), 1u);
  const std::uint8_t zeros[16] = {};
  EXPECT_EQ(std::memcmp(n[0].name, zeros, 16), 0);  // an erased name reads as empty
}

TEST_F(DeviceLink, SceneWrittenDirectlyAndSavedImmediately) {
  // Addresses scene 6 itself, not the live settings: channel 2, band 3, 250 Hz, with 3.0 as the
  // gain that is checked below.
  ch_->EQ_Ctrl(6, 0, 2, 3, 250, 4.0f, 3.0f, true);
  ch_->SetSceneName(6, kName, 16);
  ch_->SaveScene(6, 1);
  ch_->ReadScene(6, 255);
  ch_->Get_EQ(6, 0, 2, 3, 3);
  ch_->ReadScene(0, 0);
  ch_->Get_EQ(0, 0, 2, 3, 3);
  auto in = Take();
  const auto b = in->Records<EqBandValue>(main_, WM_DSP_VALUE, 6);
  // Both EQ reads are in this one inbox in posting order: first the band of scene 6, then the same
  // band of the live settings.
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].scene, 6);
  EXPECT_EQ(b[0].freq, 250);
  EXPECT_NEAR(b[0].gain, 3.0f, 1e-4);
  EXPECT_EQ(b[1].scene, 0);
  EXPECT_EQ(b[1].freq, 40);  // the live band is untouched
  // One message is expected for scene 6 although it was both saved and read above.
  EXPECT_EQ(in->Values(scene_, WM_SCENE_VALUE, 6), std::vector<LPARAM>{0});
}

TEST_F(DeviceLink, RoomCorrectionRun) {
  ch_->IRC_Sel_Test_Module(2, true);
  // The mask has one bit per output, counted from 0: 0x0012 is 2 + 16, bits 1 and 4.
  ch_->IRC_Ctrl(1, 0x0012, 1, true);  // outputs 1 and 4
  std::vector<WPARAM> statuses;
  std::vector<std::intptr_t> params;
  std::size_t spectra = 0, bands = 0;
  // The bound only ends a run that never finishes; the expected sequence takes 12 polls.
  for (int poll = 0; poll < 100; ++poll) {
    ch_->IRC_Get();
    auto in = Take();
    const auto st = in->Params(autocal_, WM_IRC_VALUE);
    // A poll posts one message, with the status in wParam and its parameter in lParam. The
    // assertion also guards the [0] accesses below.
    ASSERT_EQ(st.size(), 1u);
    statuses.push_back(st[0]);
    const std::intptr_t lp = in->Values(autocal_, WM_IRC_VALUE, st[0])[0];
    params.push_back(lp);
    if (st[0] == 7) {
      const auto c = static_cast<std::uint8_t>(lp);
      // 13 requests of nine points cover 0 to 116 (the last is 108 to 116); the request after the
      // loop adds 117 to 120, for 121 in all.
      for (int i = 0; i < 13; ++i)
        ch_->IRC_Get_Spectrum(c, static_cast<std::uint8_t>(9 * i), static_cast<std::uint8_t>(9 * i + 8));
      ch_->IRC_Get_Spectrum(c, 117, 120);
      auto sp = Take();
      const auto points = sp->Records<IrcSpectrumPoint>(autocal_, WM_IRC_VALUE, 26);
      ASSERT_EQ(points.size(), 121u);
      for (int k = 0; k < 121; ++k) {
        // The expected point is computed by the simulator's own function, so the loop checks that
        // the points arrive unchanged and in order.
        const sim::SpectrumPoint expect = sim::RoomCorrection::Spectrum(c, k);
        EXPECT_EQ(points[k].ch, c);
        EXPECT_EQ(points[k].band, k);
        // A value rounded to hundredths is off by at most 0.005, which this tolerance just admits.
        EXPECT_NEAR(points[k].freq, expect.freq, 0.006);
        EXPECT_NEAR(points[k].gain, expect.level, 0.006);
      }
      ++spectra;
    }
    if (st[0] == 8) {
      const auto c = static_cast<std::uint8_t>(lp);
      ch_->IRC_Get_EQ(c, 0, 5);
      // Bands 0 to 5 and 6 to 10 arrive as two replies but are read as one run of 11 records.
      ch_->IRC_Get_EQ(c, 6, 10);
      auto eq = Take();
      const auto b = eq->Records<IrcEqBandValue>(autocal_, WM_IRC_VALUE, 22);
      ASSERT_EQ(b.size(), 11u);
      EXPECT_EQ(b[10].band, 10);
      EXPECT_NEAR(b[0].q, 1.41f, 1e-4);
      ++bands;
    }
    // 10 ends a completed run and 11 a failed one, so anything from 10 up stops the polling.
    if (st[0] >= 10) break;
  }
  EXPECT_EQ(statuses, (std::vector<WPARAM>{1, 2, 3, 4, 5, 6, 7, 8, 7, 8, 9, 10}));
  // params runs parallel to statuses. Entries 6 and 8 are the two polls with status 7, whose
  // parameter is the output: 1, then 4, as chosen in the mask.
  EXPECT_EQ(params[6], 1);
  EXPECT_EQ(params[8], 4);
  EXPECT_EQ(params.back(), 100);
  EXPECT_EQ(spectra, 2u);
  EXPECT_EQ(bands, 2u);

  // A copy taken before the next command, so the expected corrections come from the state in which
  // the run ended.
  const sim::Processor state = sim::State();
  ch_->IRC_Ctrl(2, 0, 1, true);
  ch_->Get_EQ(0, 0, 4, 0, 7);
  auto in = Take();
  const auto live = in->Records<EqBandValue>(main_, WM_DSP_VALUE, 6);
  ASSERT_EQ(live.size(), 8u);
  // After the command above, the live bands of output 4 must equal the corrections found for it;
  // the first eight are compared.
  for (int b = 0; b < 8; ++b) {
    const sim::Band expect = state.irc.Correction(4, b);
    EXPECT_EQ(live[b].freq, expect.freq);
    EXPECT_NEAR(live[b].q, 1.41f, 1e-4);
    EXPECT_NEAR(live[b].gain, expect.GainDb(), 1e-4);
  }
}

TEST_F(DeviceLink, RoomCorrectionFailureAndMeasurements) {
  // The run breaks off where status 4 would come: the polls bring 1, 2, 3 and then 11 with 3 in
  // lParam.
  sim::SetIrcFailure(4, 3);
  // 0x003F sets bits 0 to 5, all six outputs.
  ch_->IRC_Ctrl(1, 0x003F, 0, true);
  for (int i = 0; i < 4; ++i) ch_->IRC_Get();
  ch_->IRC_Get_Distance(0, 5);
  ch_->IRC_Get_Trim(0, 5);
  ch_->IRC_Get_Spk_Size(0, 5);
  ch_->IRC_Get_Spk_Phase(0, 5);
  ch_->IRC_Get_Spk_Level(0, 5);
  ch_->IRC_Get_Noise_Level(0, 5);
  auto in = Take();
  // Params() keeps the posting order, so this checks the sequence too: four statuses, then six
  // messages for each of the six requests.
  EXPECT_EQ(in->Params(autocal_, WM_IRC_VALUE),
            (std::vector<WPARAM>{1, 2, 3, 11, 20, 20, 20, 20, 20, 20, 21, 21, 21, 21, 21, 21, 23, 23, 23, 23, 23, 23,
                                 24, 24, 24, 24, 24, 24, 25, 25, 25, 25, 25, 25, 27, 27, 27, 27, 27, 27}));
  EXPECT_EQ(in->Values(autocal_, WM_IRC_VALUE, 11), std::vector<LPARAM>{3});
  const auto d = in->Records<IrcChValue>(autocal_, WM_IRC_VALUE, 20);
  ASSERT_EQ(d.size(), 6u);
  // The simulator gives distances in hundredths, the record in whole units, hence the division.
  for (int c = 0; c < 6; ++c) EXPECT_NEAR(d[c].value, sim::RoomCorrection::DistanceHundredths(c) / 100.0f, 1e-4);
}

TEST_F(DeviceLink, FactoryDefaultAcknowledgesThenTheDeviceRestarts) {
  ch_->Main_Volume_Ctrl(20, true);
  EXPECT_GT(ch_->MCU_Factory_Default(), 0);
  // The acknowledgement was read; the processor has left the bus and come back.
  EXPECT_LT(ch_->Get_Main_Volume(), 1);
  // The open connection does not survive the restart, as the failed read above shows; it takes a
  // close and a new open to reach the device again.
  ch_->CloseHIDDevice(false);
  ch_->OpenHIDDevice();
  ASSERT_TRUE(ch_->IsConnected());
  d_.DropAll();
  ch_->Get_Main_Volume();
  auto in = Take();
  // Back at -5, not at the level set at the start, so the defaults were really restored.
  EXPECT_EQ(in->Values(main_, WM_DSP_VALUE, 2), std::vector<LPARAM>{-5});
}

}  // namespace
