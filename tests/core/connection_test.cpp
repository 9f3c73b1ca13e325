// Connecting through the connect button: the handshake, the read-all in its order, what
// the window shows afterwards, the failures (wrong model, old firmware, boot loader,
// silence, unplug mid-read), plug events and the factory reset.
#include "tests/core/core_fixture.h"

#include <cmath>
#include <cstring>

#include "eqgraph/ui_equalizer.h"
#include "toolkit/list.h"
#include "toolkit/slider.h"

namespace coretest {
namespace {

using sim::Request;

struct Expected {
  std::uint8_t mcmd, sub, op;
  sim::Bytes data;
};

// The read-all after the handshake, with 31 bands per channel.
std::vector<Expected> ReadAllRequests() {
  const std::uint8_t G = 0x66;
  std::vector<Expected> r = {{1, 0x01, G, {}},           {1, 0x02, G, {}},           {1, 0x03, G, {}},
                             {1, 0x04, G, {}},           {1, 0x0D, G, {0, 0, 0, 5}}, {1, 0x0E, G, {0}},
                             {1, 0x0F, G, {0}},          {1, 0x05, G, {0, 0, 0, 3}}, {1, 0x05, G, {0, 0, 4, 7}},
                             {1, 0x12, G, {0, 0, 0, 5}}};
  for (std::uint8_t c = 0; c < 6; ++c)
    for (std::uint8_t first = 0; first < 31; first += 8)
      r.push_back({1, 0x06, G, {0, 0, c, first, static_cast<std::uint8_t>(std::min(first + 7, 30))}});
  for (std::uint8_t sub : {0x07, 0x08, 0x09, 0x0A}) r.push_back({1, sub, G, {0, 0, 0, 5}});
  for (std::uint8_t s = 0; s < 7; ++s) r.push_back({1, 0x0B, G, {0, s, 0, 5}});
  r.push_back({1, 0x26, G, {0, 0}});
  for (std::uint8_t s = 1; s <= 10; ++s) r.push_back({2, 0x0B, G, {s}});
  return r;
}

// The messages a read-all posts, in the order they must come; nothing else of the kind.
std::vector<UINT> ReadAllMessages(const std::vector<UINT>& host) {
  std::vector<UINT> out;
  for (UINT m : host) {
    if (m == WM_SHOW_LOADING || m == WM_CLOSE_LOADING || m == WM_CONNECT_FAILED || m == WM_DEVICE_DISCONNECT ||
        m == WM_DEVICE_CONNECTED)
      out.push_back(m);
  }
  return out;
}

class Connection : public BoundWindow {};

TEST_F(Connection, ReadAllAsksInOrderAndTheWindowShowsWhatTheProcessorHolds) {
  sim::Modify([](sim::Processor& p) {
    auto& ch = p.live.ch;
    ch[0].peq_bypass = 0;
    ch[0].bands[17].gain_int = 24;  // +6.0 dB at 1 kHz
    ch[0].bands[7].gain_int = 19;  // +1.1 dB: the slider shows 11, not 10
    ch[0].bands[7].gain_tenths = 1;
    ch[0].bands[8].gain_int = 15;  // -2.9 dB, decoded as -2.8999996: the slider shows -29
    ch[0].bands[8].gain_tenths = 1;
    ch[0].bands[9].freq = 170;
    ch[0].bands[9].q_int = 2;
    ch[0].bands[9].q_hundredths = 50;
    ch[0].hp = sim::Filter{2, 80, 2};
    ch[3].peq_bypass = 0;
    ch[3].bands[12].gain_int = 23;  // +5 dB at 315 Hz on a channel that is not the current one
    ch[1].delay_ms = 1;
    ch[1].delay_thousandths = 234;
    ch[2].mute = 1;
    ch[3].phase = 1;
    ch[4].trim_int = 12;  // -12 dB
    p.live.main_volume_db = -20;
    const char name[] = "Night";
    std::memcpy(p.names[2].data(), name, sizeof name);
  });
  Open();
  ClickConnect();

  // The handshake, then exactly the read-all; the PC's announcement is never answered
  // or waited for.
  const auto requests = sim::ReceivedRequests();
  const auto expected = ReadAllRequests();
  ASSERT_EQ(expected.size(), 56u);
  ASSERT_EQ(requests.size(), 2 + expected.size());
  EXPECT_EQ(requests[0].mcmd, 3);
  EXPECT_EQ(requests[0].sub, 0x1F);
  EXPECT_EQ(requests[0].data, sim::Bytes{1});
  EXPECT_EQ(requests[1].sub, 0x08);
  for (size_t i = 0; i < expected.size(); ++i) {
    const Request& got = requests[i + 2];
    EXPECT_EQ(got.mcmd, expected[i].mcmd) << i;
    EXPECT_EQ(got.sub, expected[i].sub) << i;
    EXPECT_EQ(got.op, expected[i].op) << i;
    EXPECT_EQ(got.data, expected[i].data) << i;
  }
  const auto trace = sim::Trace();
  ASSERT_GE(trace.size(), 2u);
  EXPECT_TRUE(trace[0].received);
  EXPECT_TRUE(trace[1].received) << "the processor answered the PC's announcement";

  // Connected: button, queue, model.
  EXPECT_TRUE(M().cmdChannel.IsConnected());
  EXPECT_EQ(M().cmdChannel.mQueueEnabled.load(), 1);
  EXPECT_EQ(M().currentProfile.model, 19);
  EXPECT_EQ(Text(u"btnConnect"), Lang(u"${btn_connected}"));
  EXPECT_TRUE(M().mBtnConnect->IsSelected());
  EXPECT_EQ(ReadAllMessages(wnd_->HostMessages()),
            (std::vector<UINT>{WM_SHOW_LOADING, WM_DEVICE_CONNECTED, WM_CLOSE_LOADING}));
  EXPECT_EQ(wnd_->Count(WM_FORCE_UPDATE), 0);

  // The values, in the model and in the controls.
  const DspProfile& p = M().currentProfile;
  EXPECT_EQ(p.mainVolume, -20);
  EXPECT_EQ(Text(u"edit_main_volume"), u"-20dB");
  EXPECT_FLOAT_EQ(p.channels[0].eqArray[17].gain, 6.0f);
  EXPECT_EQ(Text(u"eq_gain_", 17), u"6.0");
  EXPECT_EQ(Get<DuiLib::CSliderUI>(u"eq_slider_17")->GetValue(), 60);
  EXPECT_EQ(Get<DuiLib::CSliderUI>(u"eq_slider_7")->GetValue(), 11);
  EXPECT_EQ(Get<DuiLib::CSliderUI>(u"eq_slider_8")->GetValue(), -29);
  EXPECT_EQ(Text(u"eq_gain_", 8), u"-2.9");
  EXPECT_TRUE(M().mPtEnable[17]->IsSelected());
  EXPECT_FALSE(M().mPtEnable[6]->IsSelected());
  EXPECT_EQ(Text(u"eq_freq_", 9), u"170");
  EXPECT_EQ(Text(u"eq_q_", 9), u"2.50");
  EXPECT_EQ(Text(u"hp_freq"), u"80Hz");
  EXPECT_EQ(Get<DuiLib::CComboUI>(u"hp_slop")->GetCurSel(), 2);
  EXPECT_EQ(Get<DuiLib::CComboUI>(u"hp_type")->GetCurSel(), 2);
  EXPECT_EQ(Text(u"edit_ch_delay_", 1), u"1.234");
  EXPECT_EQ(Get<DuiLib::CSliderUI>(u"slider_ch_delay_1")->GetValue(), 1234);
  EXPECT_TRUE(M().mChMute[2]->IsSelected());
  EXPECT_TRUE(M().mChPhase[3]->IsSelected());
  EXPECT_EQ(Text(u"ch_phase_", 3), Lang(u"${reverse phase}"));
  EXPECT_EQ(Text(u"edit_ch_volume_", 4), u"-12dB");
  EXPECT_EQ(Get<DuiLib::CSliderUI>(u"slider_ch_volume_4")->GetValue(), -120);
  EXPECT_EQ(std::u16string(M().sceneName[2], 5), u"Night");
  EXPECT_EQ(M().sceneName[2][5], 0);

  // The curves were computed on the UI thread after the replies were applied: the curve
  // control holds the +6 dB band, and channel 0's row peaks near +6 dB.
  ASSERT_TRUE(M().mEqualizer);
  EXPECT_FLOAT_EQ(M().mEqualizer->mBands[17].gain, 6.0f);
  double peak = -100;
  for (int j = 0; j < eqmodel::kCurvePoints; ++j) peak = std::max(peak, p.channelCurve[0][j]);
  EXPECT_NEAR(peak, 6.0, 0.5);
  EXPECT_GT(p.freqAxis[0][10], 0.0);
  // Only the read-all's own curve pass computes the other channels' rows.
  peak = -100;
  for (int j = 0; j < eqmodel::kCurvePoints; ++j) peak = std::max(peak, p.channelCurve[3][j]);
  EXPECT_NEAR(peak, 5.0, 0.5);
}

TEST_F(Connection, TheButtonTogglesAndReconnectingReadsEverythingAgain) {
  Open();
  ConnectAndRead();
  Click(u"btnConnect");
  EXPECT_FALSE(M().cmdChannel.IsConnected());
  EXPECT_EQ(M().currentProfile.model, -1);
  EXPECT_EQ(Text(u"btnConnect"), Lang(u"${btn_disconnected}"));
  EXPECT_FALSE(M().mBtnConnect->IsSelected());
  EXPECT_EQ(M().mBtnConnect->GetTextColor(), 0xFFE5484Du);  // the skin's warning red
  EXPECT_FALSE(sim::PcPresent()) << "the device was not told that the PC leaves";
  // The controls keep showing the values last read.
  EXPECT_EQ(Text(u"edit_main_volume"), u"-5dB");

  sim::ClearTrace();
  ClickConnect();
  EXPECT_TRUE(M().cmdChannel.IsConnected());
  EXPECT_EQ(sim::ReceivedRequests().size(), 58u);
  EXPECT_EQ(M().currentProfile.model, 19);
}

// A device that cannot be opened: the box with the button, none at start-up.
TEST_F(Connection, NoDeviceShowsTheFailureOnlyWhenTheUserAsked) {
  sim::Unplug();
  Open();
  M().ConnectDevice(false);
  PumpIdle();
  EXPECT_EQ(TakeBoxTexts().size(), 0u);
  Click(u"btnConnect");
  const auto boxes = TakeBoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], Lang(u"${device_connect_fail}"));
  EXPECT_EQ(Text(u"btnConnect"), Lang(u"${btn_disconnected}"));
  EXPECT_EQ(wnd_->Count(WM_SHOW_LOADING), 0);
}

struct Failure {
  const char* name;
  std::function<void()> setUp;     // the processor before connecting
  bool connected;                  // the device open at the end
  int model;                       // live model at the end
  std::vector<UINT> mustPost;      // messages the host must have seen
  std::vector<UINT> mustNotPost;
  const char16_t* box;             // the box the user sees, or null for none
  const char16_t* boxTail;         // what follows the box's language text
  const char16_t* button;          // the connect button's text at the end
  int maxRequests;                 // requests after the handshake, -1: not checked
};

class ConnectionFailure : public BoundWindow, public ::testing::WithParamInterface<Failure> {};

TEST_P(ConnectionFailure, EndsInItsStateWithoutHanging) {
  const Failure& f = GetParam();
  f.setUp();
  Open();
  ClickConnect();
  PumpUntil([&] { return wnd_->Count(WM_CLOSE_LOADING) >= 1; });
  PumpIdle();
  EXPECT_EQ(M().cmdChannel.IsConnected(), f.connected);
  EXPECT_EQ(M().currentProfile.model, f.model);
  for (UINT m : f.mustPost) EXPECT_GE(wnd_->Count(m), 1) << m - WM_USER;
  for (UINT m : f.mustNotPost) EXPECT_EQ(wnd_->Count(m), 0) << m - WM_USER;
  std::vector<std::u16string> boxes = TakeBoxTexts();
  if (f.box) {
    // The removal notice opens its box from a thread of its own, at a moment of its own.
    PumpUntil([&] {
      for (auto& text : TakeBoxTexts()) boxes.push_back(std::move(text));
      return !boxes.empty();
    });
    EXPECT_EQ(boxes[0], Lang(f.box) + f.boxTail);
  } else {
    EXPECT_TRUE(boxes.empty());
  }
  if (f.maxRequests >= 0) {
    const auto requests = sim::ReceivedRequests();
    size_t after = 0;
    bool seen = false;
    for (const auto& r : requests) {
      if (seen && !(r.mcmd == 3 && r.sub == 0x1F)) ++after;
      if (r.mcmd == 3 && r.sub == 0x08) seen = true;
    }
    EXPECT_LE(after, static_cast<size_t>(f.maxRequests));
  }
  EXPECT_EQ(Text(u"btnConnect"), Lang(f.button));
  // The forced update is offered only after the values are shown.
  const auto host = wnd_->HostMessages();
  const auto force = std::find(host.begin(), host.end(), WM_FORCE_UPDATE);
  if (force != host.end()) {
    EXPECT_NE(std::find(host.begin(), force, WM_DEVICE_CONNECTED), force);
  }
}

const Failure kFailures[] = {
    {"WrongModel", [] { sim::SetModel(7); }, false, -1, {WM_CLOSE_LOADING}, {WM_FORCE_UPDATE, WM_CONNECT_FAILED},
     u"${device_not_match}", u" 7", u"${btn_disconnected}", 0},
    {"OldFirmware", [] { sim::SetVersion(15, 0); }, true, 19, {WM_DEVICE_CONNECTED, WM_FORCE_UPDATE},
     {WM_CONNECT_FAILED}, nullptr, u"", u"${btn_connected}", 56},
    {"CurrentFirmware", [] { sim::SetVersion(16, 0); }, true, 19, {WM_DEVICE_CONNECTED}, {WM_FORCE_UPDATE}, nullptr, u"", u"${btn_connected}", 56},
    // The update is offered below 15.1 only: 14.9 is older, 15.1 is the version needed.
    {"Firmware14_9", [] { sim::SetVersion(14, 9); }, true, 19, {WM_DEVICE_CONNECTED, WM_FORCE_UPDATE},
     {WM_CONNECT_FAILED}, nullptr, u"", u"${btn_connected}", 56},
    {"Firmware15_1", [] { sim::SetVersion(15, 1); }, true, 19, {WM_DEVICE_CONNECTED}, {WM_FORCE_UPDATE}, nullptr,
     u"", u"${btn_connected}", 56},
    // Stays open in the connecting state; the window's boot-mode handling takes over.
    {"BootLoader", [] { sim::SetBootMode(true); }, true, -1, {WM_DEVICE_BOOT_MODE},
     {WM_FORCE_UPDATE, WM_CONNECT_FAILED}, nullptr, u"", u"${btn_connecting}", 0},
    // The processor drops off the bus in the middle of the equaliser reads.
    {"UnplugMidRead",
     [] { sim::AddFault({sim::FaultKind::kVanish, sim::FaultMatch::kCommand, 1, 0x06, 0x66, 9, 1, 0}); }, false, -1,
     {WM_CLOSE_LOADING}, {WM_DEVICE_CONNECTED}, u"${device_plugout}", u"", u"${btn_disconnected}", 30},
};

INSTANTIATE_TEST_SUITE_P(Cases, ConnectionFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// Silence waits for the read limit of each request; the cases below shorten it.
TEST_F(Connection, AnUnansweredHandshakeEndsAsAFailedConnection) {
  sim::AddFault({sim::FaultKind::kSilence, sim::FaultMatch::kCommand, 3, 0x08, -1, 0, 1, 0});
  Open();
  ShortenSilenceWaits();
  ClickConnect();
  PumpUntil([&] { return wnd_->Count(WM_DEVICE_DISCONNECT) >= 1 && wnd_->Count(WM_CLOSE_LOADING) >= 1; });
  PumpIdle();
  EXPECT_EQ(ReadAllMessages(wnd_->HostMessages()),
            (std::vector<UINT>{WM_SHOW_LOADING, WM_CLOSE_LOADING, WM_CONNECT_FAILED, WM_DEVICE_DISCONNECT}));
  EXPECT_FALSE(M().cmdChannel.IsConnected());
  EXPECT_EQ(M().currentProfile.model, -1);
  const auto boxes = TakeBoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], Lang(u"${device_connect_fail}"));
}

TEST_F(Connection, AProcessorThatFallsSilentMidReadEndsAfterThreeRequests) {
  // Answers the handshake and the first ten requests, then nothing more.
  sim::AddFault({sim::FaultKind::kSilence, sim::FaultMatch::kCommand, 1, 0x06, -1, 0, -1, 0});
  Open();
  ShortenSilenceWaits();
  ClickConnect();
  PumpUntil([&] { return wnd_->Count(WM_DEVICE_DISCONNECT) >= 1; });
  PumpIdle();
  EXPECT_FALSE(M().cmdChannel.IsConnected());
  EXPECT_EQ(M().currentProfile.model, -1);
  EXPECT_EQ(wnd_->Count(WM_CONNECT_FAILED), 1);
  EXPECT_EQ(wnd_->Count(WM_DEVICE_CONNECTED), 0);
  size_t eq = 0;
  for (const auto& r : sim::ReceivedRequests()) eq += r.mcmd == 1 && r.sub == 0x06;
  EXPECT_EQ(eq, 3u);
}

// Requests left unanswered now and then, never three in a row, are passed over: the
// read-all goes on, connects, and the model keeps what it had for those items.
TEST_F(Connection, UnansweredRequestsBetweenAnsweredOnesArePassedOver) {
  sim::Modify([](sim::Processor& p) {
    p.live.main_volume_db = -20;
    p.live.mute = 1;
    p.live.ch[1].delay_ms = 2;
    p.live.ch[3].phase = 1;
  });
  // Main volume and subwoofer volume (two in a row), then the delays.
  sim::AddFault({sim::FaultKind::kSilence, sim::FaultMatch::kCommand, 1, 0x02, 0x66, 0, 1, 0});
  sim::AddFault({sim::FaultKind::kSilence, sim::FaultMatch::kCommand, 1, 0x03, 0x66, 0, 1, 0});
  sim::AddFault({sim::FaultKind::kSilence, sim::FaultMatch::kCommand, 1, 0x07, 0x66, 0, 1, 0});
  Open();
  ShortenSilenceWaits();
  ClickConnect();
  EXPECT_TRUE(M().cmdChannel.IsConnected());
  EXPECT_EQ(M().currentProfile.model, 19);
  EXPECT_EQ(Text(u"btnConnect"), Lang(u"${btn_connected}"));
  EXPECT_EQ(wnd_->Count(WM_CONNECT_FAILED), 0);
  EXPECT_EQ(sim::ReceivedRequests().size(), 58u);
  EXPECT_EQ(M().currentProfile.mainVolume, -5);
  EXPECT_EQ(Text(u"edit_main_volume"), u"-5dB");
  EXPECT_FLOAT_EQ(M().currentProfile.channels[1].delay, 0.0f);
  // What came after each gap was read.
  EXPECT_EQ(M().currentProfile.mainVolumeMute, 1);
  EXPECT_TRUE(M().mMainMute->IsSelected());
  EXPECT_EQ(M().currentProfile.channels[3].phase, 1);
}

}  // namespace
}  // namespace coretest
