// Applies reply records, with values as the reply decoders make them from arbitrary reply
// bytes (bytes and signed bytes, 16-bit frequencies and masks, the decoded Q, gain, delay
// and trim, far outside the ranges the controls allow), to the equaliser manager's live
// record, the ten scenes and their names through its device-message handling, as
// replies to a read-all or a scene read do. A file the writer then makes of the
// manager's records must read back into the same records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/equalizer_manager.h"
#include "device/reply_records.h"
#include "device/value_codec.h"
#include "platform/appmsg.h"

class ReplyBytes {
 public:
  ReplyBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return size_ == 0 ? 0 : data_[at_++ % size_]; }
  std::int32_t Signed() { return static_cast<std::int8_t>(Byte()); }
  std::int32_t Word() {
    const std::int32_t hi = Byte();
    return hi * 256 + Byte();
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The manager of the profile targets, without windows; it lives for the process.
inline EqualizerManager& DeviceValuesManager() {
  static EqualizerManager* m = new EqualizerManager;
  return *m;
}

template <typename Record>
void Post(EqualizerManager& m, WPARAM sub, const Record& r) {
  auto* copy = static_cast<Record*>(std::calloc(1, sizeof(Record)));
  std::memcpy(copy, &r, sizeof(Record));
  m.HandleDeviceMessage(WM_DSP_VALUE, sub, reinterpret_cast<LPARAM>(copy));  // frees it
}

// The replies of one settings set: scene 0 is the live record, 1..10 a stored scene.
inline void ApplyDeviceValues(ReplyBytes& in, EqualizerManager& m, int scene) {
  if (scene == 0) {
    for (WPARAM sub : {WPARAM{0x02}, WPARAM{0x03}, WPARAM{0x26}})
      m.HandleDeviceMessage(WM_DSP_VALUE, sub, static_cast<LPARAM>(in.Signed()));
    m.HandleDeviceMessage(WM_DSP_VALUE, 0x04, static_cast<LPARAM>(in.Byte()));
  }
  for (int c = 0; c < eqmodel::kChannels; ++c) {
    FilterValue f{scene, c, in.Byte(), in.Word(), in.Byte(), in.Byte(), in.Word(), in.Byte()};
    Post(m, 0x05, f);
    for (int k = 0; k < eqmodel::kBands; ++k) {
      EqBandValue b{scene, c, k, in.Word(), 0, 0};
      const std::uint8_t qw = in.Byte();
      b.q = zdev::DecodeEqQ(qw, in.Byte());
      const std::uint8_t gw = in.Byte();
      b.gain = zdev::DecodeEqGain(gw, in.Byte());
      Post(m, 0x06, b);
    }
    const std::uint8_t ms = in.Byte(), hi = in.Byte();
    Post(m, 0x07, ChFloatValue{scene, c, zdev::DecodeDelay(ms, hi, in.Byte())});
    // Trim in whole signed dB, or in hundredths below zero.
    const std::uint8_t whole = in.Byte();
    const float trim = in.Byte() & 1 ? -(static_cast<float>(whole) + static_cast<float>(in.Byte()) / 100.0f)
                                     : static_cast<float>(static_cast<std::int8_t>(whole));
    Post(m, 0x08, ChFloatValue{scene, c, trim});
    for (WPARAM sub : {WPARAM{0x09}, WPARAM{0x0A}, WPARAM{0x0D}, WPARAM{0x12}}) Post(m, sub, ChIntValue{scene, c, in.Byte()});
    for (int s = 0; s < eqmodel::kSources; ++s) Post(m, 0x0B, MixValue{scene, s, c, in.Word()});
  }
  LinkValue link{scene, in.Byte(), {}};
  for (int i = 0; i < 3; ++i) link.pairs[i] = in.Byte();
  Post(m, 0x0E, link);
  Post(m, 0x0F, LockValue{scene, in.Byte()});
  if (scene > 0) {
    SceneNameValue name{0, scene - 1, {}};
    for (std::uint8_t& b : name.name) b = in.Byte();
    auto* copy = static_cast<SceneNameValue*>(std::calloc(1, sizeof name));
    std::memcpy(copy, &name, sizeof name);
    m.HandleDeviceMessage(WM_SCENE_VALUE, SCENE_VALUE_NAME, reinterpret_cast<LPARAM>(copy));
  }
}
