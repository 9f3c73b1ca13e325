// Feeds arbitrary input reports through ReadHIDData: ring, frame parser, checksum, every
// reply decoder and the posting of their records.
//
// Input: byte 0 chooses the device words and whether the diagnostic log is on (so the
// password masking of the read dump runs too); then chunks of [length, bytes...], each
// one input report of up to 64 bytes.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/log.h"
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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The log's console copy goes to standard output; keep the fuzzer's own output readable.
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness* h = new Harness();
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const bool log = (mode & 0x80) != 0;
  if (log) InitConsoleWindow(u"/dev/null");
  h->channel.SetDeviceInfo(19, (mode & 0x1F) + 1, (mode & 0x20) ? 12 : 4, (mode & 0x40) ? 1 : 0);
  h->channel.ClearRxRing();

  std::size_t i = 1;
  while (i < size) {
    std::size_t len = data[i++] % 65;
    if (len > size - i) len = size - i;
    hidstub::QueueInput(std::vector<std::uint8_t>(data + i, data + i + len));
    i += len;
    h->channel.ReadHIDData(h->channel.InBuf(), 10000);
  }
  h->dispatcher.DropAll();
  if (log) CloseLog();
  return 0;
}
