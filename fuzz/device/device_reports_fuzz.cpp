// Feeds input reports through ReadHIDData: ring, frame parser, checksum, every reply
// decoder and the posting of their records.
//
// Input: byte 0 chooses the device words; byte 1 the mode: bit 0 builds a valid frame
// around each chunk (so the decoders are reached instead of the checksum test), bits 1..3
// all set switch the diagnostic log on (so the read dump and its password masking run too;
// formatting the log is slow, so only some inputs have it). Then chunks of
// [length, bytes...]: raw, each is one input report of up to 64 bytes; framed, each is a
// frame's main command, sub-command, operation and data, the frames cut into 64-byte
// reports one after the other (so frames also span reports).
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/shell/log.h"
#include "device/hid_cmd_channel.h"
#include "hid_standin.h"
#include "platform/recording_dispatcher.h"

namespace {

struct Harness {
  winmsg::RecordingDispatcher dispatcher;
  HidCmdChannel channel;
  Harness() {
    hidstub::Reset();
    hidstub::SetRecording(false);
    hidstub::SetDevicePresent(true);
    channel.SetMainWindow(dispatcher.OpenWindow());
    channel.mSceneWnd = dispatcher.OpenWindow();
    channel.mAutoCalWnd = dispatcher.OpenWindow();
    // The noise slot names a window that has gone: its posts fail and the decoder frees.
    HWND gone = dispatcher.OpenWindow();
    dispatcher.CloseWindow(gone);
    channel.mNoiseWnd = gone;
    channel.OpenHIDDevice();
  }
};

constexpr std::uint8_t kMainCommands[4] = {MCMD_DSP, MCMD_SCENE, MCMD_MCU, MCMD_KTV};

// A frame around main command, sub-command, operation and data: N from the chunk's size.
void AppendFrame(std::vector<std::uint8_t>& stream, const std::uint8_t* chunk, std::size_t len) {
  if (len == 0) return;
  if (len > 61) len = 61;
  std::uint8_t body[61] = {};
  for (std::size_t i = 0; i < len; ++i) body[i] = chunk[i];
  // Main commands other than the four decoded ones only when asked for by the top bits.
  if ((body[0] & 0xF8) != 0xF8) body[0] = kMainCommands[body[0] & 3];
  const std::uint8_t n = static_cast<std::uint8_t>(len < 3 ? 3 : len);
  stream.push_back(0xAA);
  stream.push_back(0x55);
  stream.push_back(n);
  stream.push_back(body[0]);
  for (int i = 1; i < n; ++i) stream.push_back(body[i]);
  stream.push_back(HidCmdChannel::FrameChecksum(n, body[0], body + 1));
}

void Read(Harness& h, const std::uint8_t* bytes, std::size_t len) {
  hidstub::QueueInput(std::vector<std::uint8_t>(bytes, bytes + len));
  // One slice of 1 ms: the stand-in answers at once, and an empty report ends the read.
  h.channel.ReadHIDData(h.channel.InBuf(), 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The log's console copy goes to standard output; keep the fuzzer's own output readable.
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* h = new Harness();
  if (size < 2) return 0;
  const std::uint8_t words = data[0];
  const std::uint8_t mode = data[1];
  const bool framed = (mode & 0x01) != 0;
  const bool log = (mode & 0x0E) == 0x0E;
  if (log) InitConsoleWindow(u"/dev/null");
  h->channel.SetDeviceInfo(19, (words & 0x1F) + 1, (words & 0x20) ? 12 : 4, (words & 0x40) ? 1 : 0);
  h->channel.ClearRxRing();

  std::vector<std::uint8_t> stream;
  std::size_t i = 2;
  while (i < size) {
    std::size_t len = data[i++] % 65;
    if (len > size - i) len = size - i;
    if (framed)
      AppendFrame(stream, data + i, len);
    else
      Read(*h, data + i, len);
    i += len;
  }
  for (std::size_t at = 0; at < stream.size(); at += 64)
    Read(*h, stream.data() + at, stream.size() - at < 64 ? stream.size() - at : 64);
  h->dispatcher.DropAll();
  if (log) CloseLog();
  return 0;
}
