// Feeds arbitrary reply records to the equaliser manager's callbacks, as the command
// channel's decoders post them: each chunk picks a message and kind, the bytes after it
// fill a zeroed record of that kind's size (or the value of a value kind). No window is
// bound, so the model paths run alone; every index a record carries must be checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/equalizer_manager.h"
#include "device/reply_records.h"
#include "platform/appmsg.h"

namespace {

struct Kind {
  UINT msg;
  WPARAM kind;
  std::size_t size;  // 0: a value in lParam
};

constexpr Kind kKinds[] = {
    {WM_DSP_VALUE, 1, 0},
    {WM_DSP_VALUE, 2, 0},
    {WM_DSP_VALUE, 4, 0},
    {WM_DSP_VALUE, 38, 0},
    {WM_DSP_VALUE, 5, sizeof(FilterValue)},
    {WM_DSP_VALUE, 6, sizeof(EqBandValue)},
    {WM_DSP_VALUE, 7, sizeof(ChFloatValue)},
    {WM_DSP_VALUE, 8, sizeof(ChFloatValue)},
    {WM_DSP_VALUE, 9, sizeof(ChIntValue)},
    {WM_DSP_VALUE, 10, sizeof(ChIntValue)},
    {WM_DSP_VALUE, 11, sizeof(MixValue)},
    {WM_DSP_VALUE, 13, sizeof(ChIntValue)},
    {WM_DSP_VALUE, 14, sizeof(LinkValue)},
    {WM_DSP_VALUE, 15, sizeof(LockValue)},
    {WM_DSP_VALUE, 18, sizeof(ChIntValue)},
    {WM_DSP_VALUE, 36, sizeof(InputMixTrimValue)},
    {WM_DSP_VALUE, 39, sizeof(InputNoiseValue)},
    {WM_MCU_VALUE, MCU_VALUE_HANDSHAKE, sizeof(HandshakeInfo)},
    {WM_MCU_VALUE, MCU_VALUE_FLASH_VERSION, sizeof(FlashVersion)},
    {WM_MCU_VALUE, MCU_VALUE_POWER_OFF_TIME, 0},
    {WM_SCENE_VALUE, SCENE_VALUE_NAME, sizeof(SceneNameValue)},
    {WM_KTV_VALUE, 3, 0},
};

EqualizerManager& Manager() {
  static EqualizerManager* m = new EqualizerManager;  // lives for the process
  return *m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EqualizerManager& m = Manager();
  std::size_t off = 0;
  while (off < size) {
    const Kind& k = kKinds[data[off] % (sizeof kKinds / sizeof kKinds[0])];
    ++off;
    const std::size_t want = k.size ? k.size : sizeof(std::int32_t);
    const std::size_t n = size - off < want ? size - off : want;
    if (k.size == 0) {
      std::int32_t v = 0;
      std::memcpy(&v, data + off, n);
      m.HandleDeviceMessage(k.msg, k.kind, static_cast<LPARAM>(v));
    } else {
      void* record = std::calloc(1, k.size);
      std::memcpy(record, data + off, n);
      m.HandleDeviceMessage(k.msg, k.kind, reinterpret_cast<LPARAM>(record));  // frees it
    }
    off += n;
  }
  return 0;
}
