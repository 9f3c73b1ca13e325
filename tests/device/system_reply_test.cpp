// System, scene and karaoke replies: posted messages, channel state, upgrade state moves
// and the handshake's result.
#include <gtest/gtest.h>

#include <cstring>

#include "device/protocol.h"
#include "device/reply_records.h"
#include "hid_standin.h"
#include "platform/appmsg.h"
#include "test_support.h"

using hidstub::Bytes;
using hidstub::Frame;

namespace {

class SystemReplyTest : public devtest::ChannelTest {
 protected:
  // Wraps the reply in a frame, feeds it through the channel and returns what was posted because
  // of it. A message whose lp points to a record hands that record to the caller, who releases it
  // with FreeRecords.
  std::vector<winmsg::RecordedMessage> FeedAndTake(std::uint8_t mcmd, const Bytes& reply) {
    Bytes report = Frame(mcmd, reply);
    // The report is padded with zeros to 64 bytes, so a reply that is cut short is still followed
    // by readable bytes. The decoder has to find the end from the frame's length byte; going by
    // the report size, it would take the padding for data.
    report.resize(64, 0);
    EXPECT_TRUE(Feed(report));
    return dispatcher_.Take();
  }
};

TEST_F(SystemReplyTest, HandshakeFromTheApplicationSetsModelAndPostsItsRecord) {
  // SetUp has already passed 19 to SetDeviceInfo, yet mModel is still -1. The 19 expected further
  // down can therefore come only from the reply.
  EXPECT_EQ(channel_->mModel.load(), -1);
  // After the sub-command and operation come a zero byte for a running application, then the model
  // (0x13 = 19), the master version (0x0F = 15) and the slave version.
  auto msgs = FeedAndTake(MCMD_MCU, {0x08, 0xDD, 0x00, 0x13, 0x0F, 0x01});
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].hwnd, main_);
  EXPECT_EQ(msgs[0].msg, WM_MCU_VALUE);
  EXPECT_EQ(msgs[0].wp, 8u);
  const auto* r = reinterpret_cast<const HandshakeInfo*>(msgs[0].lp);
  EXPECT_EQ(r->reserved, 0);
  EXPECT_EQ(r->model, 19);
  EXPECT_EQ(r->master_version, 15);
  EXPECT_EQ(r->slave_version, 1);
  EXPECT_EQ(channel_->mAppRunning.load(), 1);
  EXPECT_EQ(channel_->mModel.load(), 19);
  // r points into the record, so the record is released only after the last check through r, and
  // before msgs is assigned again and the pointer lost.
  devtest::FreeRecords(msgs);

  // Boot mode: the model stays.
  msgs = FeedAndTake(MCMD_MCU, {0x08, 0xDD, 0xF0});
  // 0xF0 in the third byte announces boot mode. This message carries no record (lp is 0), so there
  // is nothing to release.
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].msg, WM_DEVICE_BOOT_MODE);
  EXPECT_EQ(msgs[0].wp, 0u);
  EXPECT_EQ(msgs[0].lp, 0);
  EXPECT_EQ(channel_->mAppRunning.load(), 0);
  EXPECT_EQ(channel_->mModel.load(), 19);
}

TEST_F(SystemReplyTest, HandshakeAcknowledgementIsOnlyLogged) {
  devtest::LogCapture log;
  EXPECT_TRUE(FeedAndTake(MCMD_MCU, {0x08, 0xEE, 0x0A}).empty());
  const std::string text = log.Finish();
  // The newlines on both sides make the search match a whole log line and not part of a longer
  // one.
  const size_t at = text.find("\nMCU_HANDSHAKE\n");
  ASSERT_NE(at, std::string::npos);
  // Operation 0xEE marks an acknowledgement, 0xDD a value. The model line would show that the
  // acknowledgement had been decoded as a value.
  EXPECT_EQ(text.find("model = "), std::string::npos);
}

TEST_F(SystemReplyTest, HandConnectSucceedsOnlyWhenAHandshakeWasDecoded) {
  struct Case {
    const char* name;
    Bytes reply;  // empty: no reply
    bool result;
  };
  // A boot-mode handshake counts as success although it carries no model. The one cut short holds
  // the model byte but lacks both versions, and that is enough to reject it.
  const std::vector<Case> cases = {
      {"handshake", Frame(MCMD_MCU, {0x08, 0xDD, 0x00, 0x13, 0x0F, 0x01}), true},
      {"boot-mode handshake", Frame(MCMD_MCU, {0x08, 0xDD, 0xF0}), true},
      {"some other reply", Frame(MCMD_DSP, {0x01, 0xDD, 0x03}), false},
      {"an acknowledgement of the handshake", Frame(MCMD_MCU, {0x08, 0xEE, 0x0A}), false},
      {"a handshake cut short", Frame(MCMD_MCU, {0x08, 0xDD, 0x00, 0x13}), false},
      {"garbage", Bytes{0x01, 0x02, 0x03}, false},
      {"no reply", Bytes{}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The device answers the handshake's write.
    const Bytes reply = c.reply;
    hidstub::SetResponder([reply](const Bytes&) {
      // With nothing queued, the read returns 0 at once, since blocking reads are not switched on
      // here. The case without a reply therefore costs no waiting time.
      if (!reply.empty()) hidstub::QueueInput(reply);
    });
    EXPECT_EQ(channel_->Hand_Connect(), c.result);
    // Messages are taken in each round, including the failing cases, so that no record leaks or is
    // carried over into the next case.
    auto msgs = dispatcher_.Take();
    devtest::FreeRecords(msgs);
  }
}

TEST_F(SystemReplyTest, ValueRepliesOfTheSystemSceneAndKaraokeGroups) {
  struct Case {
    const char* name;
    std::uint8_t mcmd;
    Bytes reply;
    int slot;  // 0 main, 1 scene dialog, -1 nothing posted
    UINT msg;
    WPARAM wp;
    LPARAM lp;
  };
  // Two-byte values arrive high byte first: 0x13 0x88 is 5000 and 0x01 0x2C is 300. The bass gain
  // is a signed byte, so 0xFD is -3. For value replies wp is the sub-command (0x0E = 14), but for
  // a saved or deleted scene it is the scene number from the reply, and the message goes to the
  // scene dialog.
  const std::vector<Case> cases = {
      {"power-off delay", MCMD_MCU, {0x91, 0xDD, 0x13, 0x88}, 0, WM_MCU_VALUE, 0x91, 5000},
      {"power-off delay cut short", MCMD_MCU, {0x91, 0xDD, 0x13}, -1, 0, 0, 0},
      {"MCU init", MCMD_MCU, {0x60, 0x66}, -1, 0, 0, 0},
      {"factory default acknowledgement", MCMD_MCU, {0x90, 0xEE, 0x0A}, -1, 0, 0, 0},
      {"scene saved", MCMD_SCENE, {0x08, 0xEE, 0x0A, 0x03}, 1, WM_SCENE_VALUE, 3, 0},
      {"scene save refused", MCMD_SCENE, {0x08, 0xEE, 0x60, 0x03}, -1, 0, 0, 0},
      {"scene deleted", MCMD_SCENE, {0x0A, 0xEE, 0x0A, 0x05}, 1, WM_SCENE_DELETED, 5, 0},
      {"scene delete refused", MCMD_SCENE, {0x0A, 0xEE, 0x60, 0x05}, -1, 0, 0, 0},
      {"current scene", MCMD_SCENE, {0x0E, 0xDD, 0x06}, 0, WM_SCENE_VALUE, 14, 6},
      {"scene read acknowledgement", MCMD_SCENE, {0x09, 0xEE, 0x0A}, -1, 0, 0, 0},
      {"karaoke echo delay", MCMD_KTV, {0x05, 0xDD, 0x01, 0x2C}, 0, WM_KTV_VALUE, 5, 300},
      {"karaoke bass gain is signed", MCMD_KTV, {0x09, 0xDD, 0xFD}, 0, WM_KTV_VALUE, 9, -3},
      {"karaoke treble gain", MCMD_KTV, {0x0A, 0xDD, 0x04}, 0, WM_KTV_VALUE, 10, 4},
      {"karaoke microphone volume", MCMD_KTV, {0x01, 0xDD, 0x1E, 0x00, 0x00}, 0, WM_KTV_VALUE, 1, 30},
      {"karaoke acknowledgement", MCMD_KTV, {0x01, 0xEE, 0x0A}, -1, 0, 0, 0},
      {"karaoke item 11", MCMD_KTV, {0x0B, 0xDD, 0x01}, -1, 0, 0, 0},
      {"karaoke echo delay cut short", MCMD_KTV, {0x05, 0xDD, 0x01}, -1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto msgs = FeedAndTake(c.mcmd, c.reply);
    // For cases that post nothing, the msg, wp and lp columns are mere fillers and must not be
    // compared.
    if (c.slot < 0) {
      EXPECT_TRUE(msgs.empty());
      continue;
    }
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].hwnd, c.slot == 0 ? main_ : scene_);
    EXPECT_EQ(msgs[0].msg, c.msg);
    EXPECT_EQ(msgs[0].wp, c.wp);
    // lp holds the number itself here and not a pointer to a record, so these messages need no
    // FreeRecords.
    EXPECT_EQ(msgs[0].lp, c.lp);
  }
}

TEST_F(SystemReplyTest, FlashAndBootloaderVersions) {
  devtest::LogCapture log;
  auto msgs = FeedAndTake(MCMD_MCU, {0x0B, 0xDD, 0x00, 0x0F, 0x01, 0x02});
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].wp, 11u);
  const auto* r = reinterpret_cast<const FlashVersion*>(msgs[0].lp);
  EXPECT_EQ(r->digit[0], 0);
  EXPECT_EQ(r->digit[1], 15);
  EXPECT_EQ(r->digit[2], 1);
  EXPECT_EQ(r->digit[3], 2);
  devtest::FreeRecords(msgs);
  // The bootloader version is stored in the channel without a message, unlike the flash version
  // above.
  EXPECT_TRUE(FeedAndTake(MCMD_MCU, {0x0C, 0xDD, 0x07}).empty());
  EXPECT_EQ(channel_->mBootloaderVersion.load(), 7);
  // Each version byte is logged as two decimal digits: 0, 15, 1, 2 gives 00150102. Finish closes
  // the log, so it is called after the last reply has been fed.
  EXPECT_NE(log.Finish().find("MCU_GET_DSPFLASH_VER\nflashver = 00150102\n"), std::string::npos);
}

TEST_F(SystemReplyTest, PasswordAndRemarkAreCutToTheirRecord) {
  Bytes reply = {0x0D, 0xDD, 15};
  for (int i = 0; i < 15; ++i) reply.push_back(static_cast<std::uint8_t>('a' + i));
  // The remark's length byte follows all 15 password bytes that were sent. The decoder must step
  // over the sent length and not the 12 it keeps, or it would take the letter 'm' for the remark's
  // length.
  reply.push_back(25);
  for (int i = 0; i < 25; ++i) reply.push_back(static_cast<std::uint8_t>('A' + i));
  auto msgs = FeedAndTake(MCMD_MCU, reply);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].wp, 13u);
  const auto* r = reinterpret_cast<const PasswordInfo*>(msgs[0].lp);
  EXPECT_EQ(r->len, 12);
  // The strings are built with explicit lengths, so the check does not depend on a terminating
  // zero in the record.
  EXPECT_EQ(std::string(r->pwd, 12), "abcdefghijkl");
  EXPECT_EQ(r->remark_len, 20);
  EXPECT_EQ(std::string(r->remark, 20), "ABCDEFGHIJKLMNOPQRST");
  devtest::FreeRecords(msgs);

  // Lengths that run past the frame: ignored.
  EXPECT_TRUE(FeedAndTake(MCMD_MCU, {0x0D, 0xDD, 40, 'x'}).empty());
  // The password fits here, but the remark claims 9 bytes and only one follows, so the whole reply
  // is dropped and not just the remark.
  EXPECT_TRUE(FeedAndTake(MCMD_MCU, {0x0D, 0xDD, 1, 'x', 9, 'y'}).empty());
}

TEST_F(SystemReplyTest, SceneNamesOfUnwrittenSlotsAreCleared) {
  // The scene number counts from 1 on the wire and from 0 in the record: 0x04 becomes index 3. The
  // 16 bytes of 0xFF after it are the name of a slot that was never written.
  Bytes unwritten = {0x0B, 0xDD, 0x04};
  unwritten.insert(unwritten.end(), 16, 0xFF);
  auto msgs = FeedAndTake(MCMD_SCENE, unwritten);
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].hwnd, main_);
  EXPECT_EQ(msgs[0].wp, 11u);
  const auto* r = reinterpret_cast<const SceneNameValue*>(msgs[0].lp);
  EXPECT_EQ(r->reserved, 0);
  EXPECT_EQ(r->index, 3);
  EXPECT_EQ(Bytes(r->name, r->name + 16), Bytes(16, 0));
  devtest::FreeRecords(msgs);

  Bytes named = unwritten;
  // The name starts after three header bytes, so this is its byte 7. A single byte other than 0xFF
  // makes the slot count as written, and all 16 bytes are then passed on unchanged, the 0xFF ones
  // included.
  named[3 + 7] = 0xFE;  // one even byte
  msgs = FeedAndTake(MCMD_SCENE, named);
  ASSERT_EQ(msgs.size(), 1u);
  r = reinterpret_cast<const SceneNameValue*>(msgs[0].lp);
  EXPECT_EQ(Bytes(r->name, r->name + 16), Bytes(named.begin() + 3, named.end()));
  devtest::FreeRecords(msgs);

  // With one byte missing from the name the reply is ignored, although the bytes that did arrive
  // look like an unwritten slot.
  EXPECT_TRUE(FeedAndTake(MCMD_SCENE, Bytes(unwritten.begin(), unwritten.end() - 1)).empty());
}

TEST_F(SystemReplyTest, UpgradeAcknowledgementsMoveTheUpgradeState) {
  struct Case {
    std::uint8_t mcmd;
    Bytes reply;
    std::uint32_t before;
    std::uint32_t after;
    std::int16_t substep_after;  // the sub-step starts at UPG_SUB_READ_ACK
  };
  const std::int16_t R = UPG_SUB_READ_ACK;
  // An acknowledgement takes effect only in the state that waits for it: entering moves UPG_ENTER
  // to UPG_START, the start moves UPG_START to UPG_SEND_BIN_DATA, and a data block moves
  // UPG_WAITING_BIN_DATA_ACK back to UPG_SEND_BIN_DATA. A refused block keeps the state and sets
  // just the sub-step. The groups differ on an unknown status such as 0x05: for the start,
  // MCMD_MCU fails the upgrade while MCMD_SCENE ignores it.
  const std::vector<Case> cases = {
      {MCMD_SCENE, {0x03, 0xEE, ACK_READY}, UPG_START, UPG_SEND_BIN_DATA, R},
      {MCMD_SCENE, {0x03, 0xEE, ACK_READY}, UPG_ENTER, UPG_ENTER, R},
      {MCMD_SCENE, {0x03, 0xEE, NOT_READY}, UPG_START, UPG_FAIL, R},
      // A late refusal after the transfer has ended changes nothing.
      {MCMD_SCENE, {0x03, 0xEE, NOT_READY}, UPG_IDLE, UPG_IDLE, R},
      {MCMD_SCENE, {0x03, 0xEE, 0x05}, UPG_START, UPG_START, R},
      {MCMD_SCENE, {0x04, 0xEE, ACK_READY}, UPG_WAITING_BIN_DATA_ACK, UPG_SEND_BIN_DATA, R},
      {MCMD_SCENE, {0x04, 0xEE, ACK_READY}, UPG_SEND_BIN_DATA, UPG_SEND_BIN_DATA, R},
      {MCMD_SCENE, {0x04, 0xEE, NOT_READY}, UPG_WAITING_BIN_DATA_ACK, UPG_WAITING_BIN_DATA_ACK, UPG_SUB_SENT},
      {MCMD_SCENE, {0x05, 0xEE, ACK_READY}, UPG_FINISH, UPG_FINISH, R},
      {MCMD_SCENE, {0x03, 0xDD, ACK_READY}, UPG_START, UPG_START, R},
      {MCMD_MCU, {0x01, 0xEE, ACK_READY}, UPG_ENTER, UPG_START, R},
      {MCMD_MCU, {0xA0, 0xEE, ACK_READY}, UPG_ENTER, UPG_START, R},
      {MCMD_MCU, {0x01, 0xEE, NOT_READY}, UPG_ENTER, UPG_ENTER, R},
      {MCMD_MCU, {0x02, 0xEE, ACK_READY}, UPG_START, UPG_SEND_BIN_DATA, R},
      // Late or stale acknowledgements of entering upgrade mode or of the start, decoded
      // after the engine gave up, leave the state where it is.
      {MCMD_MCU, {0x01, 0xEE, ACK_READY}, UPG_IDLE, UPG_IDLE, R},
      {MCMD_MCU, {0xA0, 0xEE, ACK_READY}, UPG_IDLE, UPG_IDLE, R},
      {MCMD_MCU, {0x01, 0xEE, ACK_READY}, UPG_SEND_BIN_DATA, UPG_SEND_BIN_DATA, R},
      {MCMD_MCU, {0x02, 0xEE, ACK_READY}, UPG_IDLE, UPG_IDLE, R},
      {MCMD_MCU, {0xA1, 0xEE, NOT_READY}, UPG_IDLE, UPG_IDLE, R},
      {MCMD_MCU, {0x02, 0xEE, ACK_READY}, UPG_WAITING_BIN_DATA_ACK, UPG_WAITING_BIN_DATA_ACK, R},
      {MCMD_MCU, {0xA1, 0xEE, ACK_READY}, UPG_START, UPG_SEND_BIN_DATA, R},
      {MCMD_MCU, {0x02, 0xEE, 0x05}, UPG_START, UPG_FAIL, R},
      {MCMD_MCU, {0xA1, 0xEE, NOT_READY}, UPG_START, UPG_FAIL, R},
      {MCMD_MCU, {0x03, 0xEE, ACK_READY}, UPG_WAITING_BIN_DATA_ACK, UPG_SEND_BIN_DATA, R},
      {MCMD_MCU, {0xA2, 0xEE, ACK_READY}, UPG_WAITING_BIN_DATA_ACK, UPG_SEND_BIN_DATA, R},
      {MCMD_MCU, {0x03, 0xEE, ACK_READY}, UPG_START, UPG_START, R},
      {MCMD_MCU, {0x03, 0xEE, NOT_READY}, UPG_WAITING_BIN_DATA_ACK, UPG_WAITING_BIN_DATA_ACK, UPG_SUB_SENT},
      {MCMD_MCU, {0xA3, 0xEE, ACK_READY}, UPG_FINISH, UPG_FINISH, R},
      {MCMD_MCU, {0x02, 0xEE}, UPG_START, UPG_START, R},  // no status byte
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(testing::Message() << "case " << i);
    // Both fields are set anew for each case, because the case before may have moved them.
    channel_->sys_upg_status = c.before;
    channel_->UpgSubStep = UPG_SUB_READ_ACK;
    EXPECT_TRUE(FeedAndTake(c.mcmd, c.reply).empty());
    EXPECT_EQ(channel_->sys_upg_status.load(), c.after);
    EXPECT_EQ(channel_->UpgSubStep.load(), c.substep_after);
  }
}

TEST_F(SystemReplyTest, UpgradeAcknowledgementLogLines) {
  devtest::LogCapture log;
  channel_->sys_upg_status = UPG_START;
  FeedAndTake(MCMD_MCU, {0x02, 0xEE, ACK_READY});
  channel_->sys_upg_status = UPG_WAITING_BIN_DATA_ACK;
  FeedAndTake(MCMD_SCENE, {0x04, 0xEE, NOT_READY});
  // The first reply has moved the state on from UPG_START, and a refusal of the start counts only
  // in that state, so it is set again.
  channel_->sys_upg_status = UPG_START;
  FeedAndTake(MCMD_SCENE, {0x03, 0xEE, NOT_READY});
  const std::string text = log.Finish();
  EXPECT_NE(text.find("MCU_UPG_START: ACK_READY\n\n"), std::string::npos);
  EXPECT_NE(text.find("!!!!! NOT_READY !!!!!!\n\n"), std::string::npos);
  EXPECT_NE(text.find("FLASH UPG_START: ACK_NOT_READY\n\n"), std::string::npos);
}

// The stale acknowledgement of PC_Connect is queued ahead of the handshake's answer. If
// Hand_Connect judged by the first report to come in, it would see sub-command 0x1F and report
// failure.
TEST_F(SystemReplyTest, HandConnectIsNotMisledByTheAnswerToPcConnect) {
  // A device that acknowledges PC_Connect, which is written without a read.
  hidstub::SetResponder([](const Bytes& report) {
    // In a written report byte 4 is the main command and byte 5 the sub-command. Other reports get
    // no answer.
    if (report[4] != MCMD_MCU) return;
    if (report[5] == 0x1F) hidstub::QueueInput(Frame(MCMD_MCU, {0x1F, 0xEE, 0x0A}));
    if (report[5] == 0x08) hidstub::QueueInput(Frame(MCMD_MCU, {0x08, 0xDD, 0x00, 0x13, 0x0F, 0x01}));
  });
  // The order matters: PC_Connect has to come first so that its answer is already waiting when
  // Hand_Connect begins.
  channel_->PC_Connect(1);
  EXPECT_TRUE(channel_->Hand_Connect());
  EXPECT_EQ(channel_->mModel.load(), 19);
  auto msgs = dispatcher_.Take();
  devtest::FreeRecords(msgs);
}

}  // namespace
