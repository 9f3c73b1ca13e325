// Transport of the command channel: device open and close, report framing and writing,
// reads through the receive ring and the frame parser, dispatch to the reply decoders.
#include <hidapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "app/shell/log.h"
#include "device/hid_cmd_channel.h"
#include "device/value_codec.h"
#include "platform/systime.h"
#include "platform/wstr.h"

using namespace zdev;

namespace {

// The password characters of a set-password command or reply are never logged.
constexpr std::uint8_t kPwdSub = MCU_PASSWORD;

std::u16string WideFromRuntime(const wchar_t* s) {
  std::u16string out;
  if (!s) return out;
  for (; *s; ++s) {
    const char32_t c = static_cast<char32_t>(*s);
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

int HandleValue(const void* h) { return static_cast<int>(reinterpret_cast<std::intptr_t>(h)); }

void AppendHex(std::u16string& out, std::uint8_t b, bool masked) {
  static const char16_t kDigits[] = u"0123456789abcdef";
  if (masked) {
    out += u"** ";
    return;
  }
  out += kDigits[b >> 4];
  out += kDigits[b & 0xF];
  out += u' ';
}

// One step of the frame parser without its dispatch. `complete` is set when `b` was the
// checksum of a frame (whether or not it matched).
std::uint8_t StepFrame(std::uint8_t state, std::uint8_t b, std::uint8_t& n, std::uint8_t& mcmd,
                       std::uint8_t* payload, bool& complete) {
  complete = false;
  switch (state) {
    case 0:
      return b == kFrameHead0 ? 1 : 0;
    case 1:
      return b == kFrameHead1 ? 2 : 1;  // bytes between AA and 55 are skipped
    case 2:
      n = b;
      return 3;
    case 3:
      mcmd = b;
      return 4;
    default:
      break;
  }
  if (static_cast<int>(state) == static_cast<int>(n) + 3) {
    complete = true;
    return 0;
  }
  if (state < 64) {
    payload[state - 4] = b;
    return static_cast<std::uint8_t>(state + 1);
  }
  return 0;  // overlong frame
}

// One byte through the frame parser, dispatching each frame that passes its checksum.
// A dropped frame (bad checksum, too short, overlong) is scanned again from the byte after
// its head: a report cut inside a frame would otherwise swallow the head of the frame
// after it. Each scan covers fewer bytes than the one before, so the recursion is shallow.
template <typename Dispatch>
std::uint8_t FeedFrameByte(std::uint8_t state, std::uint8_t b, std::uint8_t& n, std::uint8_t& mcmd,
                           std::uint8_t* payload, const Dispatch& dispatch) {
  bool complete;
  const std::uint8_t next = StepFrame(state, b, n, mcmd, payload, complete);
  bool dropped = false;
  if (complete) {
    // A frame needs N >= 3 (main command, sub-command, operation) to be a reply at all;
    // a shorter one would hand the previous frame's bytes to the decoders again.
    if (n >= 3 && zdev::FrameChecksum(n, mcmd, payload) == b) {
      dispatch(n, mcmd, payload);
      return next;
    }
    dropped = true;
  } else if (state >= 64 && next == 0) {
    dropped = true;
  }
  if (!dropped) return next;
  std::uint8_t replay[2 + 60 + 1];
  int k = 0;
  replay[k++] = n;
  replay[k++] = mcmd;
  for (int i = 0; i < state - 4 && i < 60; ++i) replay[k++] = payload[i];
  replay[k++] = b;
  if (std::find(replay, replay + k, kFrameHead0) == replay + k) return 0;
  std::uint8_t st = 0;
  for (int i = 0; i < k; ++i) st = FeedFrameByte(st, replay[i], n, mcmd, payload, dispatch);
  return st;
}

// Whether the byte that the parser is about to take belongs to a password: the characters
// at payload positions 3 .. 2 + length of a main command 3, sub-command 0x0D frame, and
// that frame's checksum (which would give away the sum of the characters).
bool IsSecretByte(std::uint8_t state, std::uint8_t n, std::uint8_t mcmd, const std::uint8_t* payload) {
  if (state < 4 || mcmd != MCMD_MCU) return false;
  const int pos = state - 4;
  // The checksum state is tested first: for N = 61 it is state 64.
  if (static_cast<int>(state) == static_cast<int>(n) + 3) return pos > 0 && payload[0] == kPwdSub;
  if (state >= 64) return false;
  return pos >= 3 && payload[0] == kPwdSub && pos <= 2 + payload[2];
}

}  // namespace

std::uint8_t HidCmdChannel::FrameChecksum(std::uint8_t n, std::uint8_t mcmd, const std::uint8_t* bytes) {
  return zdev::FrameChecksum(n, mcmd, bytes);
}

void HidCmdChannel::LogTimeStamp() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  WriteLog(u"%d.%02d.%02d %02d:%d:%d:%d\n", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond,
           st.wMilliseconds);
}

std::string HidCmdChannel::ToAnsiString(const char16_t* wide) {
  if (!wide) return std::string();
  return wstr::WideToAnsi(wide);
}

void HidCmdChannel::SetDeviceInfo(std::uint8_t imageModel, std::int32_t outputs, std::int32_t inputs,
                                  std::int32_t trimHundredths) {
  auto lock = LockRequest();
  mImageModel = imageModel;
  mOutputCount = outputs;
  mInputCount = inputs;
  mTrimHundredths = trimHundredths;
}

void HidCmdChannel::OpenHIDDevice() {
  auto lock = LockRequest();
  if (hid_init() != 0) return;
  // A handle still open would be lost by the new one.
  if (hid_device* old = mHidHandle.exchange(nullptr)) hid_close(old);
  hid_device* dev = hid_open(kVendorId, kProductId, nullptr);
  // Whatever half frame the parser held belongs to the old connection.
  mParseState = 0;
  if (!dev) {
    WriteLog(u"unable to open device\n");
    return;
  }
  mHidHandle.store(dev, std::memory_order_release);
  mOpenCount.fetch_add(1);

  // The strings go to standard output (the console), and only while the log is on.
  const bool show = IsLogEnabled();
  wchar_t text[256];
  text[0] = 0;
  if (hid_get_manufacturer_string(dev, text, 255) < 0) {
    WriteLog(u"Unable to read manufacturer string\n");
    text[0] = 0;
  }
  if (show) std::printf("Manufacturer String: %ls\n", text);
  text[0] = 0;
  if (hid_get_product_string(dev, text, 255) < 0) {
    WriteLog(u"Unable to read product string\n");
    text[0] = 0;
  }
  if (show) std::printf("Product String: %ls\n", text);
  text[0] = 0;
  if (hid_get_serial_number_string(dev, text, 255) < 0) {
    WriteLog(u"Unable to read serial number string\n");
    text[0] = 0;
  }
  // Each line goes out in one call: the log of other threads writes to the same console
  // and would otherwise land inside it.
  if (show) std::printf("Serial Number String: (%d) %ls\n", static_cast<int>(text[0]), text);
  text[0] = 0;
  if (hid_get_indexed_string(dev, 1, text, 255) < 0) {
    WriteLog(u"Unable to read indexed string 1\n");
    text[0] = 0;
  }
  if (show) {
    std::printf("Indexed String 1: %ls\n", text);
    std::fflush(stdout);
  }
  hid_set_nonblocking(dev, 1);
}

void HidCmdChannel::CloseHIDDevice(bool notify) {
  // Taking the request lock waits for a read in progress on another thread; announcing
  // the close first makes that read end at its next slice, and keeps other requests from
  // writing while the close waits.
  mCloseWaiting.fetch_add(1);
  auto lock = LockRequest();
  mCloseWaiting.fetch_sub(1);
  if (!IsConnected()) return;
  if (notify) PC_Connect(0);
  hid_device* dev = mHidHandle.exchange(nullptr);
  if (dev) hid_close(dev);
  WriteLog(u"CloseHIDDevice!\n");
}

bool HidCmdChannel::SendCtrlCommand(std::uint8_t mcmd, std::uint8_t subcmd, std::uint8_t optype,
                                    const std::uint8_t* payload, std::uint8_t len) {
  auto lock = LockRequest();
  std::uint8_t report[kReportSize] = {};
  if (!IsConnected()) return false;
  if (len > kMaxPayload || (len > 0 && !payload)) {
    WriteLog(u"SendCtrlCommand: payload of %d bytes refused\n", len);
    return false;
  }
  if (mCloseWaiting.load() > 0) {
    WriteLog(u"device closing, can't send cmd\n");
    return false;
  }
  // Whatever came in since the last request (a late reply, an answer to a command sent
  // without a read) is decoded now, so that the reads after this write meet only what
  // the device says from here on.
  TakePendingInput(mHidHandle.load(std::memory_order_acquire));
  if (!IsConnected()) return false;
  LogTimeStamp();
  WriteLog(u"SendCtrlCommand\n");

  report[0] = 0;
  report[1] = kFrameHead0;
  report[2] = kFrameHead1;
  report[3] = static_cast<std::uint8_t>(len + 3);
  report[4] = mcmd;
  report[5] = subcmd;
  report[6] = optype;
  if (len) std::memcpy(report + 7, payload, len);
  report[7 + len] = zdev::FrameChecksum(report[3], mcmd, report + 5);

  if (IsLogEnabled()) {
    // A set-password payload is: length, characters.
    int secretFrom = 0, secretTo = -1;
    if (mcmd == MCMD_MCU && subcmd == kPwdSub && len > 0) {
      secretFrom = 8;
      secretTo = 7 + std::min<int>(payload[0], len - 1);
    }
    std::u16string dump;
    dump.reserve(kReportSize * 3);
    const int checksumAt = secretTo >= secretFrom ? 7 + static_cast<int>(len) : -1;
    for (int i = 0; i < kReportSize; ++i)
      AppendHex(dump, report[i], (i >= secretFrom && i <= secretTo) || i == checksumAt);
    WriteLog(u"begain to write data to devices:\n");
    WriteLog(u"%s", dump);
    WriteLog(u"\n");
  }

  // The log keeps this line, once that of a write flag that nothing read: stored logs
  // are compared line by line.
  WriteLog(u"set WRITE_ROPRT = TRUE\n");
  hid_device* dev = mHidHandle.load(std::memory_order_acquire);
  if (!dev) {
    WriteLog(u"mHidHandle is NULL, can't send cmd\n");
    return false;
  }
  if (hid_write(dev, report, kReportSize) < 0) {
    WriteLog(u"Write HidDeviceObject = %d errot = %s\n", HandleValue(dev), WideFromRuntime(hid_error(dev)));
    return false;
  }
  WriteLog(u"write data ok! HidDeviceObject = %d\n", HandleValue(dev));
  LogTimeStamp();
  return true;
}

void HidCmdChannel::SetRequestLimits(const RequestLimits& limits) {
  auto lock = LockRequest();
  mLimits = limits;
  if (mLimits.sliceMs < 1) mLimits.sliceMs = 1;
}

RequestLimits HidCmdChannel::RequestLimitsInUse() {
  auto lock = LockRequest();
  return mLimits;
}

bool HidCmdChannel::ReadsInterrupted() const {
  return mCloseWaiting.load() > 0 || mRunning.load(std::memory_order_relaxed) == 0;
}

int HidCmdChannel::WaitReport(hid_device* dev, std::uint8_t* buffer, std::int64_t& remainingUs) {
  using Clock = std::chrono::steady_clock;
  // A limit of 0 still looks once at what is pending.
  do {
    if (ReadsInterrupted() || !IsConnected()) return -2;
    const std::int64_t sliceUs =
        std::clamp<std::int64_t>(remainingUs, 0, std::int64_t{mLimits.sliceMs} * 1000);
    const int sliceMs = static_cast<int>((sliceUs + 999) / 1000);
    const auto start = Clock::now();
    const int got = hid_read_timeout(dev, buffer, kInputReportSize, sliceMs);
    const std::int64_t spent =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    if (got > 0) {
      remainingUs -= spent;
      return got;
    }
    if (got < 0) return -1;
    // An empty slice counts its whole time, or longer when waking up took longer (a busy
    // machine), so that a limit is not stretched by the wake-ups of its slices.
    remainingUs -= std::max<std::int64_t>(spent, sliceUs);
  } while (remainingUs > 0);
  return 0;
}

bool HidCmdChannel::ReadHIDData(std::uint8_t* buffer, int timeoutMs) {
  auto lock = LockRequest();
  std::int64_t remaining = std::int64_t{timeoutMs} * 1000;
  return ReadOneReport(buffer, remaining);
}

bool HidCmdChannel::ReadOneReport(std::uint8_t* buffer, std::int64_t& remainingUs) {
  const std::uint32_t start = GetTickCount();
  WriteLog(u"ReadHIDData timestart = %ld\n", start);
  mReading = 1;

  auto noDevice = [this]() {
    WriteLog(u"mHidHandle is NULL\n");
    mLastReadResult.store(-1, std::memory_order_release);
    mNumberOfBytesRead = 0;
    mReading = 0;
    return false;
  };
  hid_device* dev = mHidHandle.load(std::memory_order_acquire);
  if (!dev || !buffer) return noDevice();

  int got = WaitReport(dev, buffer, remainingUs);
  // A read ended by a close or by the channel's end counts as the device gone.
  mLastReadResult.store(got < 0 ? -1 : got, std::memory_order_release);
  if (got == -2) got = 0;
  mNumberOfBytesRead = got;
  WriteLog(u"ReadHIDData done timeend-timestart = %ld\n", GetTickCount() - start);
  WriteLog(u"ReadHIDData NumberOfBytesRead = %d\n", got);
  if (got <= 0) {
    mNumberOfBytesRead = 0;
    mReading = 0;
    return false;
  }
  const int count = got > kInputReportSize ? kInputReportSize : got;
  mNumberOfBytesRead = count;
  if (!IsConnected()) return noDevice();
  TakeReport(buffer, count);
  mReading = 0;
  return true;
}

void HidCmdChannel::TakeReport(const std::uint8_t* buffer, int count) {
  if (IsLogEnabled()) {
    // Run a copy of the parser over the report to find the password characters before
    // the dump is written; the real parse happens in DrainRxRing below.
    std::uint8_t state = mParseState, n = mFrameLen, mcmd = mFrameMcmd;
    std::uint8_t scratch[kPayloadBufSize];
    std::memcpy(scratch, m_payload, sizeof scratch);
    std::u16string dump;
    dump.reserve(static_cast<size_t>(count) * 3);
    for (int i = 0; i < count; ++i) {
      bool secret = IsSecretByte(state, n, mcmd, scratch);
      for (int k = 0; k < mShadowFrameCount && !secret; ++k) {
        const ShadowFrame& f = mShadowFrames[k];
        secret = IsSecretByte(f.state, f.n, f.mcmd, f.payload);
      }
      AppendHex(dump, buffer[i], secret);
      state = FeedFrameByte(state, buffer[i], n, mcmd, scratch, [](std::uint8_t, std::uint8_t, const std::uint8_t*) {});
      StepShadowFrames(buffer[i]);
    }
    WriteLog(u"read data: ");
    WriteLog(u"%s", dump);
  } else {
    mShadowFrameCount = 0;
  }
  for (int i = 0; i < count; ++i) PushRxByte(buffer[i]);
  WriteLog(u"\n");
  DrainRxRing();
}

void HidCmdChannel::StepShadowFrames(std::uint8_t b) {
  int kept = 0;
  bool waitingForHead = false;
  for (int k = 0; k < mShadowFrameCount; ++k) {
    ShadowFrame& f = mShadowFrames[k];
    bool complete;
    f.state = StepFrame(f.state, b, f.n, f.mcmd, f.payload, complete);
    if (f.state == 0) continue;  // complete or overlong
    if (f.state == 1) waitingForHead = true;
    if (kept != k) mShadowFrames[kept] = f;
    ++kept;
  }
  mShadowFrameCount = kept;
  // One shadow waiting for 0x55 stands for every 0xAA met before it.
  if (b == kFrameHead0 && !waitingForHead && mShadowFrameCount < static_cast<int>(std::size(mShadowFrames))) {
    mShadowFrames[mShadowFrameCount] = ShadowFrame{};
    mShadowFrames[mShadowFrameCount++].state = 1;
  }
}

void HidCmdChannel::TakePendingInput(hid_device* dev) {
  if (!dev) return;
  // Bounded, so a device that floods the bus cannot hold a request here for good.
  for (int i = 0; i < kRxRingSize / kInputReportSize; ++i) {
    const int got = hid_read_timeout(dev, mInBuf, kInputReportSize, 0);
    if (got <= 0 || !IsConnected()) return;
    TakeReport(mInBuf, got > kInputReportSize ? kInputReportSize : got);
  }
}

bool HidCmdChannel::ReadReply(std::uint8_t mcmd, std::uint8_t sub, bool needValues, int ms, Outcome* outcome) {
  auto lock = LockRequest();
  mExpect = Expectation{true, mcmd, sub, needValues, false, false, false};
  const std::uint32_t framesBefore = mFramesDecoded;
  std::int64_t remaining = std::int64_t{ms} * 1000;
  bool graceApplied = false;
  bool timedOut = true;
  while (!mExpect.answered && remaining > 0) {
    if (!ReadOneReport(mInBuf, remaining)) {
      // A read error, an interrupted read or a gone device end the request at once.
      timedOut = remaining <= 0;
      break;
    }
    if (mExpect.notReady && !graceApplied) {
      // The device said it is not ready; its real answer may still follow.
      graceApplied = true;
      remaining = std::min<std::int64_t>(remaining, std::int64_t{mLimits.notReadyGraceMs} * 1000);
    }
  }
  const bool answered = mExpect.answered;
  const bool accepted = answered && mExpect.accepted;
  mExpect.active = false;
  if (!answered && timedOut && ms > 0 && mFramesDecoded == framesBefore) mDeviceSilent.store(true);
  if (outcome) {
    *outcome = accepted                           ? Outcome::kAccepted
               : answered || mExpect.notReady ? Outcome::kRefused
                                                : Outcome::kUnanswered;
  }
  return answered;
}

void HidCmdChannel::PushRxByte(std::uint8_t b) {
  mRxRing[mRxWrite] = b;
  mRxWrite = (mRxWrite + 1) & (kRxRingSize - 1);
}

void HidCmdChannel::DrainRxRing() {
  while (mRxWrite != mRxRead && IsConnected()) {
    const std::uint8_t b = mRxRing[mRxRead];
    mRxRead = (mRxRead + 1) & (kRxRingSize - 1);
    mLastByte = b;
    mParseState = ParseFrameByte(mParseState, b, mFrameLen, mFrameMcmd, m_payload);
  }
}

void HidCmdChannel::ClearRxRing() {
  auto lock = LockRequest();
  mRxRead = mRxWrite;
  mParseState = 0;
  mShadowFrameCount = 0;
}

std::uint8_t HidCmdChannel::ParseFrameByte(std::uint8_t state, std::uint8_t b, std::uint8_t& n,
                                           std::uint8_t& mcmd, std::uint8_t* payload) {
  return FeedFrameByte(state, b, n, mcmd, payload, [this](std::uint8_t fn, std::uint8_t fm, const std::uint8_t* fp) {
    DispatchReply(fn, fm, fp);
  });
}

void HidCmdChannel::DispatchReply(std::uint8_t n, std::uint8_t mcmd, const std::uint8_t* payload) {
  const int len = n - 1;
  ++mFramesDecoded;
  mDeviceSilent.store(false, std::memory_order_relaxed);
  if (mExpect.active && mcmd == mExpect.mcmd && payload[0] == mExpect.sub) {
    const bool notReady = payload[1] == OP_ACK && len >= 3 && payload[2] == NOT_READY;
    // A set is answered by its acknowledgement, NOT_READY (a refusal) included; a request
    // for values waits a little longer for them after a NOT_READY.
    if (notReady) mExpect.notReady = true;
    if (!mExpect.needValues ? true : (!notReady && payload[1] == OP_GET_REPLY)) {
      mExpect.answered = true;
      // Only ACK_READY accepts a set; the values accept a request for them.
      mExpect.accepted = mExpect.needValues || payload[1] != OP_ACK || (len >= 3 && payload[2] == ACK_READY);
    }
  }
  switch (mcmd) {
    case MCMD_DSP:
      ParseDspReply(payload, len);
      break;
    case MCMD_SCENE:
      ParseSceneReply(payload, len);
      break;
    case MCMD_MCU:
      ParseMcuReply(payload, len);
      break;
    case MCMD_KTV:
      ParseKtvReply(payload, len);
      break;
    default:
      break;
  }
}

void HidCmdChannel::PostRecordOrFree(HWND hwnd, unsigned msg, std::uintptr_t wp, void* record) {
  if (!winmsg::PostRecord(hwnd, msg, wp, reinterpret_cast<LPARAM>(record), winmsg::FreeRecord)) std::free(record);
}

void HidCmdChannel::PostValue(HWND hwnd, unsigned msg, std::uintptr_t wp, std::intptr_t lp) {
  PostMessage(hwnd, msg, wp, lp);
}
