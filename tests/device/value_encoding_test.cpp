// The bytes the builders send for values that lie exactly on their grid or next to it:
// float noise is removed before the value is truncated to the unit it is sent in.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "device/protocol.h"
#include "hid_standin.h"
#include "test_support.h"

using hidstub::Bytes;

namespace {

class ValueEncodingTest : public devtest::ChannelTest {};

struct EncodingCase {
  const char* name;
  std::function<void(HidCmdChannel&)> send;
  int offset;     // first payload byte of the value
  Bytes expected; // its bytes
};

TEST_F(ValueEncodingTest, ValuesOnTheGridAreTruncatedWithoutFloatNoise) {
  const auto eq = [](float q, float gain) {
    return [q, gain](HidCmdChannel& c) { c.EQ_Ctrl(0, 0, 2, 5, 1000, q, gain, true); };
  };
  const auto delay = [](float ms) {
    return [ms](HidCmdChannel& c) { c.Delay_Ctrl(0, 0, 0, 0, std::vector<float>{ms}, true); };
  };
  const auto trim = [](float db, int hundredths) {
    return [db, hundredths](HidCmdChannel& c) {
      c.SetDeviceInfo(19, 6, 4, hundredths);
      c.Trim_Ctrl(0, 0, 0, 0, std::vector<float>{db}, true);
      c.SetDeviceInfo(19, 6, 4, 0);
    };
  };
  // EQ_Ctrl payload: scene, source, ch, band, freq hi, freq lo, Q whole, Q tenths, gain + 18
  // whole, its tenths. Delay_Ctrl: 4 header bytes, then ms, thousandths hi, lo. Trim_Ctrl: 4
  // header bytes, then whole dB (and hundredths).
  const float kOneCentimetre = 1.0f * 15.0f / 519.0f;  // ms
  const std::vector<EncodingCase> cases = {
      {"Q 0.55", eq(0.55f, 0.0f), 6, {0x00, 0x05}},
      {"Q 1.25", eq(1.25f, 0.0f), 6, {0x01, 0x02}},
      {"Q 5.8", eq(5.8f, 0.0f), 6, {0x05, 0x08}},
      {"Q 9.0", eq(9.0f, 0.0f), 6, {0x09, 0x00}},
      {"gain -3.25 dB", eq(5.8f, -3.25f), 8, {0x0E, 0x07}},
      {"gain -0.05 dB", eq(5.8f, -0.05f), 8, {0x11, 0x09}},
      {"gain -12.1 dB", eq(5.8f, -12.1f), 8, {0x05, 0x09}},
      {"gain -3.5 dB", eq(5.8f, -3.5f), 8, {0x0E, 0x05}},
      {"gain -18 dB", eq(5.8f, -18.0f), 8, {0x00, 0x00}},
      {"gain +12 dB", eq(5.8f, 12.0f), 8, {0x1E, 0x00}},
      {"delay of 1 cm", delay(kOneCentimetre), 4, {0x00, 0x00, 0x1C}},
      {"delay 2.5 ms", delay(2.5f), 4, {0x02, 0x01, 0xF4}},
      {"delay 0.125 ms", delay(0.125f), 4, {0x00, 0x00, 0x7D}},
      {"delay 15 ms", delay(15.0f), 4, {0x0F, 0x00, 0x00}},
      {"attenuation 12.999 dB", trim(12.999f, 0), 4, {0x0C}},
      {"attenuation 12 dB", trim(12.0f, 0), 4, {0x0C}},
      {"attenuation 3.25 dB with hundredths", trim(3.25f, 1), 4, {0x03, 0x19}},
      {"attenuation 12.999 dB with hundredths", trim(12.999f, 1), 4, {0x0C, 0x63}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.send(*channel_);
    const auto writes = hidstub::TakeWrites();
    ASSERT_EQ(writes.size(), 1u);
    const Bytes got(writes[0].begin() + 7 + c.offset, writes[0].begin() + 7 + c.offset + c.expected.size());
    EXPECT_EQ(got, c.expected);
  }
}

}  // namespace
