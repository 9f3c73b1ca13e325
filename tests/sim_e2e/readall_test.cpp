// Frame faults as the channel's parser meets them. (The program's read of the live
// settings at start-up is checked on the main window: tests/app/main_wnd_test.cpp and
// tests/core/connection_test.cpp.)
#include "tests/sim_e2e/e2e_fixture.h"

namespace {

using e2e::DeviceLink;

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
