// The simulated processor through the hidapi functions: one report per request, exact
// frames, handshake, refusals, strings and errors, environment settings and the trace.
#include <gtest/gtest.h>
#include <hidapi/hidapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <chrono>
#include <string>
#include <thread>

#include "tests/sim/sim_host.h"

namespace {

using simtest::Bytes;
using simtest::Host;

// Exercises the simulated processor at the level of hidapi calls and whole 64-byte reports, where
// the settings tests look at payloads. The SimTransport tests reset the simulator first and then
// talk through Host, or call hidapi directly when a return value or raw byte matters. The
// SimEnvironment tests use no fixture: they build their own options, partly from environment
// variables, and reset the simulator themselves when they need it. A request is written as 65
// bytes, a report id of 0 plus the 64-byte frame, and an answer is read as 64 bytes without the
// id.
class SimTransport : public ::testing::Test {
 protected:
  void SetUp() override { sim::Reset(simtest::FastOptions()); }
};

TEST_F(SimTransport, HandshakeInApplicationModeIsExact) {
  Host host;
  ASSERT_EQ(host.Send(3, 0x08, sim::kOpSet), 65);
  const std::vector<Bytes> reports = host.Drain();
  ASSERT_EQ(reports.size(), 1u);
  // The length byte 0x07 counts main command to last data byte. The final 0xEE is the checksum: it
  // brings the sum from the length byte onwards to a multiple of 256 (0x112 + 0xEE = 0x200). The
  // data are mode 0x00, model 0x13 (19) and version 15.1.
  Bytes expected = {0xAA, 0x55, 0x07, 0x03, 0x08, 0xDD, 0x00, 0x13, 0x0F, 0x01, 0xEE};
  expected.resize(64, 0);
  EXPECT_EQ(reports[0], expected);
}

TEST_F(SimTransport, HandshakeFollowsModelVersionAndBootMode) {
  Host host;
  sim::SetModel(7);
  sim::SetVersion(14, 9);
  EXPECT_EQ(host.Set(3, 0x08, {}), (Bytes{0x08, 0xDD, 0x00, 0x07, 0x0E, 0x09}));
  sim::SetBootMode(true);
  // In boot mode the answer ends after 0xF0; model and version are left out.
  EXPECT_EQ(host.Set(3, 0x08, {}), (Bytes{0x08, 0xDD, 0xF0}));
}

TEST_F(SimTransport, PcConnectIsNeverAnswered) {
  Host host;
  // Uses Send and Drain because Ask and Set require exactly one report, and this command gets
  // none. Its effect shows in PcPresent alone.
  EXPECT_EQ(host.Send(3, 0x1F, sim::kOpSet, {1}), 65);
  EXPECT_TRUE(host.Drain().empty());
  EXPECT_TRUE(sim::PcPresent());
  EXPECT_EQ(host.Send(3, 0x1F, sim::kOpSet, {0}), 65);
  EXPECT_TRUE(host.Drain().empty());
  EXPECT_FALSE(sim::PcPresent());
}

// Every request of every group gets exactly one 64-byte report.
TEST_F(SimTransport, OneReportPerRequest) {
  struct Case {
    std::uint8_t mcmd, sub, op;
    Bytes data;
  };
  // Besides valid gets and sets, the list holds an unknown sub-command (1/0x42) and an unknown
  // main command (5): these are answered too, so a host waiting for a reply does not hang.
  const Case cases[] = {
      {1, 0x01, sim::kOpGet, {}},
      {1, 0x06, sim::kOpGet, {0, 0, 0, 0, 7}},
      {1, 0x06, sim::kOpSet, {0, 0, 2, 5, 0x03, 0xE8, 5, 8, 0x0E, 5}},
      {1, 0x13, sim::kOpGet, {}},
      {1, 0x42, sim::kOpGet, {}},
      {2, 0x0B, sim::kOpGet, {3}},
      {2, 0x08, sim::kOpSet, {3, 0}},
      {3, 0x0B, sim::kOpGet, {}},
      {3, 0x91, sim::kOpSet, {0x13, 0x88}},
      {7, 0x05, sim::kOpGet, {}},
      {5, 0x01, sim::kOpSet, {}},
  };
  Host host;
  for (const Case& c : cases) {
    ASSERT_EQ(host.Send(c.mcmd, c.sub, c.op, c.data), 65);
    // Draining after each send keeps a surplus report from being counted for the next case.
    const std::vector<Bytes> reports = host.Drain();
    ASSERT_EQ(reports.size(), 1u) << int(c.mcmd) << "/" << int(c.sub);
    EXPECT_EQ(reports[0].size(), 64u);
    EXPECT_EQ(simtest::ParseFrames(reports[0]).size(), 1u);
  }
}

TEST_F(SimTransport, SetIsAcknowledgedWithReady) {
  Host host;
  // Output report 00 AA 55 08 01 08 BB 00 00 02 02 0C 24: trim of channels 2..2.
  Bytes report = {0x00, 0xAA, 0x55, 0x08, 0x01, 0x08, 0xBB, 0x00, 0x00, 0x02, 0x02, 0x0C, 0x24};
  // The bytes are written out by hand, not built by the simulator's own helper, so this also
  // checks the frame format. Padding to 65 gives the full report.
  report.resize(65, 0);
  ASSERT_EQ(hid_write(host.dev(), report.data(), report.size()), 65);
  const std::vector<Bytes> reports = host.Drain();
  ASSERT_EQ(reports.size(), 1u);
  const auto frames = simtest::ParseFrames(reports[0]);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].mcmd, 1);
  EXPECT_EQ(frames[0].payload, (Bytes{0x08, 0xEE, 0x0A}));
  // The processor stores the attenuation as sent, 12; the sign is changed when a trim is read.
  EXPECT_EQ(sim::LiveSettings().ch[2].trim_int, 12);
}

TEST_F(SimTransport, RefusedRequestsGetNotReadyAndChangeNothing) {
  struct Case {
    const char* what;
    std::uint8_t mcmd, sub, op;
    Bytes data;
  };
  // Each row is a request with one thing wrong, mostly just past a limit: channels end at 5, bands
  // at 30, source codes at 0x57. The short delay names channels 0 to 1, which need three bytes
  // each, and brings three in all. 0x03E8 is 1000 thousandths, one more than fits below a full
  // unit.
  const Case cases[] = {
      {"scene 11", 1, 0x06, sim::kOpSet, {11, 0, 2, 5, 0x03, 0xE8, 5, 8, 0x0E, 5}},
      {"channel 6", 1, 0x06, sim::kOpSet, {0, 0, 6, 5, 0x03, 0xE8, 5, 8, 0x0E, 5}},
      {"band 31", 1, 0x06, sim::kOpSet, {0, 0, 2, 31, 0x03, 0xE8, 5, 8, 0x0E, 5}},
      {"tenths digit 10", 1, 0x06, sim::kOpSet, {0, 0, 2, 5, 0x03, 0xE8, 5, 10, 0x0E, 5}},
      {"short payload", 1, 0x07, sim::kOpSet, {0, 0, 0, 1, 2, 1, 0xF4}},
      {"filter 3", 1, 0x05, sim::kOpSet, {0, 0, 1, 3, 1, 0, 0x50, 2}},
      {"delay thousandths 1000", 1, 0x07, sim::kOpSet, {0, 0, 0, 0, 2, 0x03, 0xE8}},
      {"speaker code 25", 1, 0x0D, sim::kOpSet, {0, 0, 0, 0, 25}},
      {"source number instead of its code", 1, 0x01, sim::kOpSet, {5}},
      {"source code 0x58", 1, 0x01, sim::kOpSet, {0x58}},
      {"unknown DSP command", 1, 0x42, sim::kOpSet, {0}},
      {"unknown get", 1, 0x42, sim::kOpGet, {}},
      {"link pair channel 6", 1, 0x0E, sim::kOpSet, {0, 1, 1, 0, 6}},
      {"unknown main command", 5, 0x01, sim::kOpSet, {}},
      {"karaoke item 11", 7, 0x0B, sim::kOpSet, {1}},
  };
  Host host;
  const sim::Settings before = sim::LiveSettings();
  for (const Case& c : cases) {
    const Bytes reply = host.Ask(c.mcmd, c.sub, c.op, c.data);
    ASSERT_GE(reply.size(), 3u) << c.what;
    EXPECT_EQ(reply[0], c.sub) << c.what;
    EXPECT_EQ(reply[1], sim::kOpAck) << c.what;
    EXPECT_EQ(reply[2], sim::kNotReady) << c.what;
  }
  // One comparison after the loop covers all rows, because a refused request that still stored
  // something would leave its mark here.
  EXPECT_EQ(sim::LiveSettings(), before);
}

TEST_F(SimTransport, ReportsThatAreNoFrameAreIgnored) {
  Host host;
  Bytes report = sim::BuildOutputReport(1, 0x01, sim::kOpGet, {});
  // A get without data has its checksum at index 7: report id, 0xAA, 0x55, length, main command,
  // sub-command, operation, checksum.
  report[7] ^= 0x01;  // checksum
  // The write itself succeeds with 65, since the frame is judged by the processor and not by the
  // transport. A wrong report id, below, fails the write with -1.
  ASSERT_EQ(hid_write(host.dev(), report.data(), report.size()), 65);
  EXPECT_TRUE(host.Drain().empty());
  report[0] = 1;  // a report id the device does not have
  EXPECT_EQ(hid_write(host.dev(), report.data(), report.size()), -1);
}

TEST_F(SimTransport, StringsErrorsAndEnumeration) {
  Host host;
  wchar_t buf[256];
  ASSERT_EQ(hid_get_manufacturer_string(host.dev(), buf, 255), 0);
  EXPECT_STREQ(buf, L"Zivra");
  ASSERT_EQ(hid_get_product_string(host.dev(), buf, 255), 0);
  EXPECT_STREQ(buf, L"Zivra DSP Audio");
  ASSERT_EQ(hid_get_serial_number_string(host.dev(), buf, 255), 0);
  EXPECT_STREQ(buf, L"ZV5750-SIM0001");
  ASSERT_EQ(hid_get_indexed_string(host.dev(), 1, buf, 255), 0);
  EXPECT_STREQ(buf, L"Zivra");
  // The size counts wide characters including the terminator, so 3 leaves room for two letters.
  ASSERT_EQ(hid_get_manufacturer_string(host.dev(), buf, 3), 0);
  EXPECT_STREQ(buf, L"Zi");
  EXPECT_EQ(hid_get_indexed_string(host.dev(), 9, buf, 255), -1);
  EXPECT_NE(hid_error(host.dev()), nullptr);

  EXPECT_EQ(hid_open(0x0483, 0x5751, nullptr), nullptr);
  // With no handle to ask, the reason for a failed hid_open is read through a null device.
  EXPECT_NE(std::wstring(hid_error(nullptr)), L"Success");

  hid_device_info* info = hid_enumerate(0x0483, 0x5750);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->vendor_id, 0x0483);
  EXPECT_EQ(info->product_id, 0x5750);
  EXPECT_EQ(info->next, nullptr);
  // Opens by path while the first handle is still open. The path belongs to the enumeration list,
  // so the list is freed after this call.
  hid_device* second = hid_open_path(info->path);
  EXPECT_NE(second, nullptr);
  hid_close(second);
  hid_free_enumeration(info);
  EXPECT_EQ(hid_enumerate(0x1234, 0x5750), nullptr);
}

TEST_F(SimTransport, NonblockingReadReturnsZeroAndBlockingReadGetsTheReport) {
  Host host;
  Bytes buf(64);
  EXPECT_EQ(hid_set_nonblocking(host.dev(), 1), 0);
  // Nothing was sent yet, so a nonblocking read gives 0, which means no report and not an error
  // (-1).
  EXPECT_EQ(hid_read(host.dev(), buf.data(), buf.size()), 0);
  ASSERT_EQ(host.Send(1, 0x01, sim::kOpGet), 65);
  EXPECT_EQ(hid_read(host.dev(), buf.data(), buf.size()), 64);
  EXPECT_EQ(hid_set_nonblocking(host.dev(), 0), 0);
  ASSERT_EQ(host.Send(1, 0x01, sim::kOpGet), 65);
  EXPECT_EQ(hid_read(host.dev(), buf.data(), buf.size()), 64);
  // A report read back has no id in front, so the sub-command is at index 4 and the operation at
  // 5.
  EXPECT_EQ(buf[4], 0x01);
  EXPECT_EQ(buf[5], sim::kOpReply);
}

TEST_F(SimTransport, EveryOpenHandleGetsTheReports) {
  Host a;
  Host b;
  EXPECT_EQ(sim::OpenHandles(), 2);
  // One handle asks and both receive the answer. Code that opens a second handle must expect
  // replies to requests it did not send.
  ASSERT_EQ(a.Send(1, 0x02, sim::kOpGet), 65);
  EXPECT_EQ(a.Drain().size(), 1u);
  EXPECT_EQ(b.Drain().size(), 1u);
}

TEST_F(SimTransport, TraceRecordsEveryReportAndAppendsToTheFile) {
  // A writable array, because mkstemp replaces the X characters in place. The descriptor is closed
  // at once, as just the unique name is needed.
  char path[] = "/tmp/zivra-sim-trace-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  sim::SetTraceFile(path);
  Host host;
  host.Ask(1, 0x13, sim::kOpGet);  // 00 AA 55 03 01 13 66 83
  host.Send(3, 0x1F, sim::kOpSet, {1});
  sim::SetTraceFile("");

  const std::vector<sim::TraceEntry> trace = sim::Trace();
  // Three entries for two requests: the first request, its answer, and the PC-connect message that
  // gets no answer.
  ASSERT_EQ(trace.size(), 3u);
  EXPECT_TRUE(trace[0].received);
  EXPECT_EQ(trace[0].bytes.size(), 65u);
  EXPECT_EQ(Bytes(trace[0].bytes.begin(), trace[0].bytes.begin() + 8),
            (Bytes{0x00, 0xAA, 0x55, 0x03, 0x01, 0x13, 0x66, 0x83}));
  EXPECT_FALSE(trace[1].received);
  EXPECT_EQ(trace[1].bytes.size(), 64u);
  EXPECT_GE(trace[1].time_us, trace[0].time_us);
  EXPECT_TRUE(trace[2].received);
  const std::vector<sim::Request> requests = sim::ReceivedRequests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].sub, 0x1F);
  EXPECT_EQ(requests[1].data, Bytes{1});

  std::ifstream in(path);
  std::string l1, l2, l3;
  ASSERT_TRUE(std::getline(in, l1) && std::getline(in, l2) && std::getline(in, l3));
  std::remove(path);
  std::string zeros;
  // Eight bytes are spelled out in the expected line and 57 zeros complete the 65 of the output
  // report.
  for (int i = 0; i < 57; ++i) zeros += " 00";
  EXPECT_EQ(l1, "> 00 aa 55 03 01 13 66 83" + zeros);
  EXPECT_EQ(l2.substr(0, 2), "< ");
  // Two characters of prefix, then 64 bytes of two digits and a space, less the space after the
  // last one: 193.
  EXPECT_EQ(l2.size(), 2 + 64 * 3 - 1);
  EXPECT_EQ(l3.substr(0, 20), "> 00 aa 55 04 03 1f ");
}

// The processor set up from the environment, as the demo's is, keeps no report in
// memory (its trace file still gets every line); a test's Reset keeps them again.
TEST(SimEnvironment, TheEnvironmentsProcessorKeepsNoTraceInMemory) {
  char path[] = "/tmp/zivra-sim-trace-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  sim::Options o = sim::OptionsFromEnvironment();
  EXPECT_FALSE(o.keep_trace);
  // The environment's default is a wait of 1000 microseconds per frame; 0 makes the answer ready
  // as soon as the request is written.
  o.frame_us = 0;
  o.trace_path = path;
  sim::Reset(o);
  {
    Host host;
    EXPECT_FALSE(host.Set(1, 0x02, {7}).empty()) << "answered as ever";
  }
  // The command carries 6 - dB, so 7 is stored as -1 dB. This proves the request was handled
  // although memory holds no trace of it.
  EXPECT_EQ(sim::LiveSettings().main_volume_db, 6 - 7);
  EXPECT_TRUE(sim::Trace().empty());
  EXPECT_TRUE(sim::ReceivedRequests().empty());
  std::ifstream in(path);
  std::string l1, l2;
  // Both the request and its answer must be in the file, which keep_trace does not affect.
  EXPECT_TRUE(std::getline(in, l1) && std::getline(in, l2));
  EXPECT_EQ(l1.substr(0, 20), "> 00 aa 55 04 01 02 ");
  std::remove(path);

  sim::Reset(simtest::FastOptions());
  {
    Host host;
    host.Set(1, 0x02, {9});
  }
  // Exactly one: the request sent before this reset was never kept, and the new options record
  // again.
  ASSERT_EQ(sim::ReceivedRequests().size(), 1u);
  EXPECT_EQ(sim::ReceivedRequests()[0].data, Bytes{9});
}

TEST(SimEnvironment, SettingsComeFromTheEnvironment) {
  setenv("ZIVRA_SIM_MODEL", "7", 1);
  setenv("ZIVRA_SIM_VERSION", "15.0", 1);
  setenv("ZIVRA_SIM_BOOT", "1", 1);
  setenv("ZIVRA_SIM_UNPLUGGED", "1", 1);
  setenv("ZIVRA_SIM_FRAME_US", "250", 1);
  setenv("ZIVRA_SIM_TRACE", "/tmp/x.trace", 1);
  const sim::Options o = sim::OptionsFromEnvironment();
  EXPECT_EQ(o.model, 7);
  EXPECT_EQ(o.major, 15);
  EXPECT_EQ(o.minor, 0);
  EXPECT_TRUE(o.boot_mode);
  EXPECT_TRUE(o.unplugged);
  EXPECT_EQ(o.frame_us, 250);
  EXPECT_EQ(o.trace_path, "/tmp/x.trace");

  // A version that is no number falls back to the default 15.1, and a boot value of "0" means off:
  // it is the value that counts, not that the variable is set.
  setenv("ZIVRA_SIM_VERSION", "fifteen", 1);
  setenv("ZIVRA_SIM_BOOT", "0", 1);
  unsetenv("ZIVRA_SIM_MODEL");
  unsetenv("ZIVRA_SIM_UNPLUGGED");
  unsetenv("ZIVRA_SIM_FRAME_US");
  unsetenv("ZIVRA_SIM_TRACE");
  const sim::Options d = sim::OptionsFromEnvironment();
  EXPECT_EQ(d.model, 19);
  EXPECT_EQ(d.major, 15);
  EXPECT_EQ(d.minor, 1);
  EXPECT_FALSE(d.boot_mode);
  EXPECT_FALSE(d.unplugged);
  EXPECT_EQ(d.frame_us, 1000);
  EXPECT_TRUE(d.trace_path.empty());
  // Environment variables belong to the whole process, so they are removed for the tests that
  // follow. The checks above are EXPECTs, which let the test run on to this point.
  unsetenv("ZIVRA_SIM_VERSION");
  unsetenv("ZIVRA_SIM_BOOT");
}

TEST(SimEnvironment, UnpluggedStartRefusesToOpen) {
  sim::Options o = simtest::FastOptions();
  o.unplugged = true;
  sim::Reset(o);
  // Calls hid_open directly because a Host fails the test when the device cannot be opened, and
  // here that is the expected result.
  EXPECT_EQ(hid_open(0x0483, 0x5750, nullptr), nullptr);
  EXPECT_EQ(hid_enumerate(0x0483, 0x5750), nullptr);
  sim::Plug();
  hid_device* dev = hid_open(0x0483, 0x5750, nullptr);
  EXPECT_NE(dev, nullptr);
  hid_close(dev);
}

TEST(SimEnvironment, UnpluggedStartCanPlugItselfIn) {
  setenv("ZIVRA_SIM_PLUG_MS", "20", 1);
  sim::Options o = sim::OptionsFromEnvironment();
  unsetenv("ZIVRA_SIM_PLUG_MS");
  EXPECT_EQ(o.plug_after_ms, 20);
  o.unplugged = true;
  // Registered before the reset that starts the 20 ms delay, so the arrival notice cannot come
  // before anyone listens.
  simtest::NoticeWindow notices;
  sim::Reset(o);
  EXPECT_FALSE(sim::IsPresent());
  std::vector<WPARAM> arrived;
  // The device arrives on its own after the delay, so the test polls until the first notice is
  // there.
  while (arrived.empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    arrived = notices.Take();
  }
  EXPECT_EQ(arrived, std::vector<WPARAM>{DBT_DEVICEARRIVAL});
  EXPECT_TRUE(sim::IsPresent());
}

}  // namespace
