// The program's full read of the live settings, and the frame faults as the channel's
// parser meets them.
#include "tests/sim_e2e/e2e_fixture.h"

namespace {

using e2e::DeviceLink;

TEST_F(DeviceLink, ReadAllIsAnsweredRequestByRequest) {
  ch_->PC_Connect(1);
  ASSERT_TRUE(ch_->Hand_Connect());
  // Cleared after the handshake, so the trace holds only the reads below.
  sim::ClearTrace();
  // Calls in a braced list run from left to right, so the requests go out in the order written.
  // These are the first ten results.
  std::vector<int> results = {ch_->Get_Source(), ch_->Get_Main_Volume(), ch_->Get_Subwoofer_Volume(), ch_->Get_Mute(),
                              ch_->Get_CH_Type(0, 0, 0, 5), ch_->Get_CH_Link(0), ch_->Get_CH_Lock(0),
                              ch_->Get_Filter(0, 0, 0, 3), ch_->Get_Filter(0, 0, 4, 7), ch_->Get_PEQ_Bypass(0, 0, 0, 5)};
  // The 31 bands of a channel are read in blocks of at most eight: 0 to 7, 8 to 15, 16 to 23, and
  // 24 to 30, where min() cuts the last block short. Six channels make 24 requests.
  for (std::uint8_t c = 0; c < 6; ++c)
    for (std::uint8_t first = 0; first < 31; first += 8)
      results.push_back(ch_->Get_EQ(0, 0, c, first, static_cast<std::uint8_t>(std::min(first + 7, 30))));
  results.push_back(ch_->Get_Delay(0, 0, 0, 5));
  results.push_back(ch_->Get_Trim(0, 0, 0, 5));
  results.push_back(ch_->Get_Mute_Ch(0, 0, 0, 5));
  results.push_back(ch_->Get_Phase(0, 0, 0, 5));
  for (std::uint8_t s = 0; s < 7; ++s) results.push_back(ch_->Get_Mix_Ch(0, s, 0, 5));
  results.push_back(ch_->Get_Input_Threshold(0, 0, true));
  for (std::uint8_t s = 1; s <= 10; ++s) results.push_back(ch_->Get_Scene_Name(s));

  // 10 from the list, 24 for EQ, 4 for delay, trim, mute and phase, 7 for the mix, 1 threshold and
  // 10 scene names.
  ASSERT_EQ(results.size(), 56u);
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_GT(results[i], 0) << i;
  const auto trace = sim::Trace();
  EXPECT_EQ(trace.size(), 2u * 56);
  // Even entries must be requests and odd ones replies, which shows that no request went out
  // before the one ahead of it was answered.
  for (std::size_t i = 0; i < trace.size(); ++i) EXPECT_EQ(trace[i].received, i % 2 == 0) << i;

  auto in = Take();
  EXPECT_EQ(in->Records<ChIntValue>(main_, WM_DSP_VALUE, 13).size(), 6u);
  EXPECT_EQ(in->Records<LinkValue>(main_, WM_DSP_VALUE, 14).size(), 1u);
  EXPECT_EQ(in->Records<LockValue>(main_, WM_DSP_VALUE, 15).size(), 1u);
  // The two filter requests, 0 to 3 and 4 to 7, together bring six records, not eight.
  EXPECT_EQ(in->Records<FilterValue>(main_, WM_DSP_VALUE, 5).size(), 6u);
  EXPECT_EQ(in->Records<ChIntValue>(main_, WM_DSP_VALUE, 18).size(), 6u);
  // 6 channels of 31 bands each; the mix below is 7 sources times 6 channels, 42.
  EXPECT_EQ(in->Records<EqBandValue>(main_, WM_DSP_VALUE, 6).size(), 186u);
  EXPECT_EQ(in->Records<ChFloatValue>(main_, WM_DSP_VALUE, 7).size(), 6u);
  EXPECT_EQ(in->Records<ChFloatValue>(main_, WM_DSP_VALUE, 8).size(), 6u);
  EXPECT_EQ(in->Records<MixValue>(main_, WM_DSP_VALUE, 11).size(), 42u);
  EXPECT_EQ(in->Records<SceneNameValue>(main_, WM_SCENE_VALUE, 11).size(), 10u);
  // Comparing with a one-element vector checks the value and also that it was posted just once.
  EXPECT_EQ(in->Values(main_, WM_DSP_VALUE, 2), std::vector<LPARAM>{-5});
  EXPECT_EQ(in->Values(main_, WM_DSP_VALUE, 38), std::vector<LPARAM>{-40});
}

TEST_F(DeviceLink, SplitFrameIsCompletedWithinItsRequest) {
  sim::AddFault({sim::FaultKind::kSplitFrame, sim::FaultMatch::kCommand, 1, 0x02});
  EXPECT_EQ(ch_->Get_Main_Volume(), 1);
  EXPECT_EQ(Take()->Values(main_, WM_DSP_VALUE, 2), std::vector<LPARAM>{-5});
  // A second request shows that no rest of the split frame is left to spoil the next reply.
  EXPECT_EQ(ch_->Get_Mute(), 1);
  EXPECT_EQ(Take()->Values(main_, WM_DSP_VALUE, 4).size(), 1u);
}

TEST_F(DeviceLink, CorruptAndDoubledFrames) {
  zdev::RequestLimits limits;
  // The request with the dropped reply waits out its whole limit, so a short one keeps the test
  // quick.
  limits.requestMs = 200;
  ch_->SetRequestLimits(limits);
  sim::AddFault({sim::FaultKind::kCorruptChecksum, sim::FaultMatch::kCommand, 1, 0x0F});
  EXPECT_EQ(ch_->Get_CH_Lock(0), 0);  // its only reply is dropped
  EXPECT_EQ(Take()->size(), 0u);
  sim::AddFault({sim::FaultKind::kDoubleFrame, sim::FaultMatch::kCommand, 1, 0x0F});
  ch_->Get_CH_Lock(0);
  // Both copies of the frame are decoded and posted, so one request yields two records.
  EXPECT_EQ(Take()->Records<LockValue>(main_, WM_DSP_VALUE, 15).size(), 2u);
}

}  // namespace
