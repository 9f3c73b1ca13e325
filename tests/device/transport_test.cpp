// The receive path: ring, frame parser, checksum and dispatch, and the device lifecycle.
#include <gtest/gtest.h>

#include "device/protocol.h"
#include "hid_standin.h"
#include "platform/appmsg.h"
#include "test_support.h"

using hidstub::Bytes;
using hidstub::Frame;

namespace {

// Feeds raw bytes to the channel and judges the parser by the source values that reach the main
// window.
class TransportTest : public devtest::ChannelTest {
 protected:
  // The WM_DSP_VALUE source values posted to the main window so far.
  std::vector<LPARAM> SourcesPosted() {
    // Take empties the dispatcher, so each call sees what was posted since the previous one. Other
    // messages are freed and left out of the result.
    std::vector<LPARAM> out;
    auto msgs = dispatcher_.Take();
    for (auto& m : msgs)
      if (m.hwnd == main_ && m.msg == WM_DSP_VALUE && m.wp == 1) out.push_back(m.lp);
    devtest::FreeRecords(msgs);
    return out;
  }
  static Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  }
  // A small valid frame whose last data byte identifies it, so a test can tell which frames got
  // through and in what order.
  static Bytes SourceReply(std::uint8_t source) { return Frame(MCMD_DSP, {0x01, OP_GET_REPLY, source}); }
};

TEST_F(TransportTest, FramesSplitOverReportsSkippedBytesAndPadding) {
  struct Case {
    const char* name;
    std::vector<Bytes> reports;
    std::vector<LPARAM> sources;
  };
  const Bytes f3 = SourceReply(3);
  const Bytes f5 = SourceReply(5);
  // The bytes from N onward add up to 0xEA, so 0x16 would be the matching checksum.
  const Bytes bad = {0xAA, 0x55, 0x04, 0x01, 0x01, 0xDD, 0x07, 0x00};  // wrong checksum
  // The cases run on one channel without a reset, so each has to leave the parser ready for a new
  // frame. Both length cases end with a good frame to prove that.
  const std::vector<Case> cases = {
      {"one frame with padding", {Cat({f3, Bytes(20, 0)})}, {3}},
      {"split after the length", {Bytes(f3.begin(), f3.begin() + 3), Bytes(f3.begin() + 3, f3.end())}, {3}},
      {"split before the checksum", {Bytes(f3.begin(), f3.end() - 1), Bytes(f3.end() - 1, f3.end())}, {3}},
      {"bytes between AA and 55 are skipped", {Cat({{0xAA, 0x00, 0x13}, Bytes(f5.begin() + 1, f5.end())})}, {5}},
      {"55 alone in state 0 is ignored", {Cat({{0x55, 0x00}, SourceReply(4)})}, {4}},
      {"bad checksum then a good frame", {Cat({bad, SourceReply(6)})}, {6}},
      {"two frames in one report", {Cat({SourceReply(1), SourceReply(2)})}, {1, 2}},
      {"main command 4 is ignored", {Cat({Frame(4, {0x01, OP_GET_REPLY, 9}), SourceReply(8)})}, {8}},
      // N = 0 never reaches its checksum: 60 bytes are stored, the 61st is dropped.
      {"length 0 swallows 61 bytes", {Cat({{0xAA, 0x55, 0x00, 0x01}, Bytes(60, 0)}), Cat({{0x00}, SourceReply(2)})},
       {2}},
      // N above 61 is an overlong frame.
      {"length 62 is dropped", {Cat({{0xAA, 0x55, 62, 0x01}, Bytes(60, 0)}), Cat({{0x00}, SourceReply(7)})}, {7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Feed reports whether bytes were read, not whether a frame was accepted, so it is true for
    // damaged input as well.
    for (const auto& r : c.reports) EXPECT_TRUE(Feed(r));
    EXPECT_EQ(SourcesPosted(), c.sources);
  }
}

// N = 61 covers mcmd and 60 data bytes. With AA, 55, N and the checksum that makes 65 bytes, one
// more than a report carries, so the checksum arrives alone in the second report and nothing may
// be posted before it.
TEST_F(TransportTest, TheLongestFrameSpansTwoReports) {
  Bytes data = {0x01, OP_GET_REPLY, 0x09};
  data.resize(60, 0x11);  // N = 61
  const Bytes f = Frame(MCMD_DSP, data);
  ASSERT_EQ(f.size(), 65u);
  EXPECT_TRUE(Feed(Bytes(f.begin(), f.begin() + 64)));
  EXPECT_TRUE(SourcesPosted().empty());
  EXPECT_TRUE(Feed(Bytes(f.begin() + 64, f.end())));
  EXPECT_EQ(SourcesPosted(), std::vector<LPARAM>{9});
}

TEST_F(TransportTest, FramesShorterThanThreeAreNeverDispatched) {
  // Both pass their checksum; neither may hand the previous frame's bytes on again.
  EXPECT_TRUE(Feed(SourceReply(3)));
  EXPECT_EQ(SourcesPosted(), std::vector<LPARAM>{3});
  // These frames have N = 1 and N = 2, too short for a main command, sub-command and operation. If
  // they were dispatched, source 3 from the frame before could be posted a second time.
  EXPECT_TRUE(Feed(Cat({Frame(MCMD_DSP, {}), Frame(MCMD_DSP, {0x01})})));
  EXPECT_TRUE(SourcesPosted().empty());
}

TEST_F(TransportTest, EmptyingTheRingAndReopeningRestartTheParser) {
  const Bytes f = SourceReply(5);
  // Half a frame, then the ring is emptied before an upgrade start.
  EXPECT_TRUE(Feed(Bytes(f.begin(), f.begin() + 4)));
  // Dropping the bytes is not enough: the parser has to forget the half frame too, or it would
  // take the next AA 55 for that frame's data.
  channel_->ClearRxRing();
  EXPECT_TRUE(Feed(f));
  EXPECT_EQ(SourcesPosted(), std::vector<LPARAM>{5});
  // Half a frame, then the device is closed and opened again.
  EXPECT_TRUE(Feed(Bytes(f.begin(), f.begin() + 5)));
  channel_->CloseHIDDevice(false);
  // Reopening has to start the parser afresh, just as emptying the ring does.
  channel_->OpenHIDDevice();
  EXPECT_TRUE(Feed(f));
  EXPECT_EQ(SourcesPosted(), std::vector<LPARAM>{5});
}

TEST_F(TransportTest, ReadErrorsAndTimeoutsDecodeNothing) {
  hidstub::QueueReadError();
  EXPECT_FALSE(channel_->ReadHIDData(channel_->InBuf(), 10000));
  // The error's -1 is not kept as a byte count, so later code cannot use it as a length.
  EXPECT_EQ(channel_->NumberOfBytesRead(), 0);
  EXPECT_FALSE(channel_->ReadHIDData(channel_->InBuf(), 10000));  // nothing queued: time limit
  EXPECT_TRUE(SourcesPosted().empty());
}

TEST_F(TransportTest, WithoutADeviceSendFailsSilentlyAndReadSaysSo) {
  channel_->CloseHIDDevice(false);
  hidstub::TakeEvents();
  devtest::LogCapture log;
  EXPECT_FALSE(channel_->SendCtrlCommand(1, 1, OP_GET, nullptr, 0));
  const std::string before_read = log.Finish();
  // This line comes from switching the log on, so the failed send itself wrote nothing.
  EXPECT_EQ(before_read, "InitConsoleWindow OK!\n");

  // Finish closed the first log, so the read needs a capture of its own.
  devtest::LogCapture log2;
  EXPECT_FALSE(channel_->ReadHIDData(channel_->InBuf(), 10000));
  const std::string text = log2.Finish();
  EXPECT_NE(text.find("mHidHandle is NULL\n"), std::string::npos);
  // Neither call got as far as the HID functions.
  EXPECT_TRUE(hidstub::TakeEvents().empty());
}

TEST_F(TransportTest, WriteFailureIsLoggedWithTheLibraryText) {
  hidstub::SetWriteFails(true);
  devtest::LogCapture log;
  EXPECT_FALSE(channel_->SendCtrlCommand(1, 1, OP_GET, nullptr, 0));
  const std::string text = log.Finish();
  EXPECT_NE(text.find("errot = write failed\n"), std::string::npos);
  hidstub::SetWriteFails(false);
  // A failed write does not close the device, so the next send works without opening it again.
  EXPECT_TRUE(channel_->SendCtrlCommand(1, 1, OP_GET, nullptr, 0));
}

TEST_F(TransportTest, PayloadsLongerThanOneReportAreRefused) {
  // A frame adds 7 bytes to its payload: 57 fills the 64 bytes after the report ID exactly, and 58
  // is one too many.
  const Bytes big(58, 1);
  EXPECT_FALSE(channel_->SendCtrlCommand(1, 1, OP_SET, big.data(), 58));
  EXPECT_TRUE(channel_->SendCtrlCommand(1, 1, OP_SET, big.data(), 57));
  auto writes = hidstub::TakeWrites();
  ASSERT_EQ(writes.size(), 1u);
  // Index 3 is N, which counts mcmd, sub-command, operation and the 57 bytes.
  EXPECT_EQ(writes[0][3], 60);
}

TEST_F(TransportTest, OpenAndCloseFollowTheDevice) {
  // The argument asks for a notice to the device before closing; the fixture passes false to leave
  // it out.
  channel_->CloseHIDDevice(true);  // with notice: PC_Connect 0 first, read by no one
  const auto reqs = devtest::Requests(hidstub::TakeEvents());
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].write, hidstub::Report(3, 0x1F, OP_SET, {0}));
  // Requests leaves out polls without a time limit, so 0 means that nobody waited for an answer.
  EXPECT_EQ(reqs[0].reads, 0);
  EXPECT_FALSE(channel_->IsConnected());
  channel_->CloseHIDDevice(true);  // nothing open: nothing sent
  EXPECT_TRUE(hidstub::TakeEvents().empty());

  hidstub::SetDevicePresent(false);
  {
    devtest::LogCapture log;
    channel_->OpenHIDDevice();
    EXPECT_NE(log.Finish().find("unable to open device\n"), std::string::npos);
  }
  EXPECT_FALSE(channel_->IsConnected());
  hidstub::SetDevicePresent(true);
  // The device is present again, so this failure can come from hid_init alone.
  hidstub::SetInitFails(true);
  channel_->OpenHIDDevice();
  EXPECT_FALSE(channel_->IsConnected());
  hidstub::SetInitFails(false);
  channel_->OpenHIDDevice();
  EXPECT_TRUE(channel_->IsConnected());
  // Opening again releases the previous handle first.
  const int closes = hidstub::CloseCount();
  channel_->OpenHIDDevice();
  // Compared with an earlier count, because the test has already closed the device.
  EXPECT_EQ(hidstub::CloseCount(), closes + 1);
  EXPECT_TRUE(channel_->IsConnected());
}

TEST_F(TransportTest, ChecksumAndTimeStampFormats) {
  const std::uint8_t payload[] = {0x01, 0x08, 0xBB, 0x00, 0x00, 0x02, 0x02, 0x0C};
  // Here N = 8 covers mcmd 1 and the seven bytes from 0x08 on. They add up to 0xDC, and 0x100 -
  // 0xDC = 0x24.
  EXPECT_EQ(HidCmdChannel::FrameChecksum(8, 1, payload + 1), 0x24);
  EXPECT_EQ(HidCmdChannel::FrameChecksum(3, 3, Bytes{0x08, 0xBB}.data()), 0x37);
  // N = 1 means there are no data bytes, so the null pointer is not read.
  EXPECT_EQ(HidCmdChannel::FrameChecksum(1, 1, nullptr), 0xFE);
  devtest::LogCapture log;
  HidCmdChannel::LogTimeStamp();
  // The capture starts with the line from InitConsoleWindow, so the time stamp begins after the
  // first newline.
  const std::string text = log.Finish();
  // "2024.03.07 09:5:3:41\n": year, two-digit month and day and hour, plain minute,
  // second and millisecond.
  const std::string line = text.substr(text.find('\n') + 1);
  int y, mo, d, h, mi, s, ms;
  ASSERT_EQ(std::sscanf(line.c_str(), "%d.%d.%d %d:%d:%d:%d", &y, &mo, &d, &h, &mi, &s, &ms), 7);
  // sscanf would accept one-digit fields too; the fixed separator positions prove that month, day
  // and hour are padded.
  EXPECT_EQ(line[4], '.');
  EXPECT_EQ(line[7], '.');
  EXPECT_EQ(line[10], ' ');
  EXPECT_EQ(line[13], ':');
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(HidCmdChannel::ToAnsiString(u"ab"), "ab");
}

TEST_F(TransportTest, DeviceStringsReachStandardOutputOnlyWithTheLogOn) {
  // The strings are printed while the device is being opened, and the fixture has already done
  // that once, so it has to be closed first.
  channel_->CloseHIDDevice(false);
  ::testing::internal::CaptureStdout();
  channel_->OpenHIDDevice();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  ASSERT_TRUE(channel_->IsConnected());

  channel_->CloseHIDDevice(false);
  devtest::LogCapture log;
  ::testing::internal::CaptureStdout();
  channel_->OpenHIDDevice();
  const std::string out = ::testing::internal::GetCapturedStdout();
  log.Finish();
  EXPECT_NE(out.find("Manufacturer String: Zivra\n"), std::string::npos);
  EXPECT_NE(out.find("Product String: DSP Audio\n"), std::string::npos);
  // 48 is the code of the character '0', with which the serial number begins.
  EXPECT_NE(out.find("Serial Number String: (48) 0001\n"), std::string::npos);
  EXPECT_NE(out.find("Indexed String 1: Zivra\n"), std::string::npos);
}

TEST_F(TransportTest, InputPendingBeforeAWriteIsDecodedFirst) {
  // A late reply (or the answer to a command sent without a read) waits in the HID layer.
  hidstub::QueueInput(Cat({SourceReply(6), Bytes(20, 0)}));
  EXPECT_TRUE(channel_->SendCtrlCommand(1, 0x04, OP_GET, nullptr, 0));
  const auto events = hidstub::TakeEvents();
  // At least two, as the channel may poll again until the HID layer has no more input.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0].kind, hidstub::Event::Read);
  EXPECT_EQ(events[0].timeout, 0);  // taken without waiting
  EXPECT_EQ(events.back().kind, hidstub::Event::Write);
  // The late reply is decoded and posted, not thrown away to make room for the request.
  EXPECT_EQ(SourcesPosted(), std::vector<LPARAM>{6});
}

TEST_F(TransportTest, ARequestReadsOnUntilItsOwnReply) {
  // The device first sends a frame of another command, then junk, then the answer.
  hidstub::SetResponder([](const Bytes& report) {
    // Index 5 is the sub-command; other requests get no answer from this responder.
    if (report[5] != 0x04) return;
    hidstub::QueueInput(SourceReply(2));
    // Junk without an AA byte, so the parser finds no frame start in it.
    hidstub::QueueInput(Bytes(64, 0x13));
    hidstub::QueueInput(Frame(MCMD_DSP, {0x04, OP_GET_REPLY, 1}));
  });
  // The result comes from the reply with sub-command 0x04, although a valid frame with value 2 was
  // read before it.
  EXPECT_EQ(channel_->Get_Mute(), 1);
  auto msgs = dispatcher_.Take();
  // One message for each valid frame; the junk adds none.
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_EQ(msgs[0].wp, 1u);  // the other command's frame is decoded on the way
  EXPECT_EQ(msgs[1].wp, 4u);
  EXPECT_EQ(msgs[1].lp, 1);
  // A request whose reply never comes returns 0 after its limit.
  EXPECT_EQ(channel_->Get_Source(), 0);
  devtest::FreeRecords(msgs);
}

}  // namespace
