// Costs of the device link's own work per request, to set beside the 1 ms USB frame in
// which one report travels each way: framing and checksum, parsing one 64-byte report,
// the queue hand-over, and a whole immediate request on the recording stand-in.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "device/cmd_queue.h"
#include "device/hid_cmd_channel.h"
#include "device/value_codec.h"
#include "hid_standin.h"

namespace {

using hidstub::Bytes;

// The equaliser reply of eight bands: the longest reply a full read asks for.
Bytes EqReport() {
  Bytes data = {0x06, 0xDD, 0x00, 0x00, 0x02, 0x00, 0x07};
  for (int b = 0; b < 8; ++b) {
    const Bytes band = {0x03, 0xE8, 0x05, 0x50, 0x0E, 0x05};
    data.insert(data.end(), band.begin(), band.end());
  }
  Bytes r = hidstub::Frame(MCMD_DSP, data);
  r.resize(64, 0);
  return r;
}

struct StandIn {
  StandIn() {
    hidstub::Reset();
    hidstub::SetRecording(false);
    hidstub::SetDevicePresent(true);
    channel.OpenHIDDevice();
  }
  ~StandIn() {
    channel.CloseHIDDevice(false);
    hidstub::Reset();
  }
  HidCmdChannel channel;
};

void BM_FrameChecksum(benchmark::State& state) {
  std::uint8_t bytes[60];
  for (int i = 0; i < 60; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  for (auto _ : state) {
    benchmark::DoNotOptimize(zdev::FrameChecksum(61, 1, bytes));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameChecksum);

// Frame build, checksum and the write call (the stand-in's write only counts).
void BM_SendCtrlCommand(benchmark::State& state) {
  StandIn s;
  const std::uint8_t payload[10] = {0, 0, 2, 5, 0x03, 0xE8, 5, 8, 0x0E, 5};
  for (auto _ : state) benchmark::DoNotOptimize(s.channel.SendCtrlCommand(1, 6, OP_SET, payload, 10));
}
BENCHMARK(BM_SendCtrlCommand);

// One 64-byte report through ring and parser, its frame of a main command nobody decodes.
void BM_ParseReportUndecoded(benchmark::State& state) {
  StandIn s;
  Bytes r = EqReport();
  r[3] = 4;  // main command 4
  r[r.size() - 1] = 0;
  const Bytes frame = hidstub::Frame(4, Bytes(r.begin() + 4, r.begin() + 4 + 55));
  Bytes report = frame;
  report.resize(64, 0);
  for (auto _ : state) {
    hidstub::QueueInput(report);
    benchmark::DoNotOptimize(s.channel.ReadHIDData(s.channel.InBuf(), 10000));
  }
}
BENCHMARK(BM_ParseReportUndecoded);

// The same with eight equaliser bands decoded into records (no window: each is freed).
void BM_ParseReportEightBands(benchmark::State& state) {
  StandIn s;
  const Bytes report = EqReport();
  for (auto _ : state) {
    hidstub::QueueInput(report);
    benchmark::DoNotOptimize(s.channel.ReadHIDData(s.channel.InBuf(), 10000));
  }
}
BENCHMARK(BM_ParseReportEightBands);

void BM_QueueEnqueueDequeue(benchmark::State& state) {
  zdev::CmdQueue q(256);
  zdev::McuCmd in{1, 6, OP_SET, nullptr, 10}, out;
  for (auto _ : state) {
    q.enqueue(in);
    benchmark::DoNotOptimize(q.try_dequeue(out));
  }
}
BENCHMARK(BM_QueueEnqueueDequeue);

// A whole immediate request: Get_EQ looks for pending input, writes its report, reads the
// eight-band reply the device sends back and decodes it. Compare with the 1 ms frame the
// report needs on the bus each way.
void BM_GetEqRequest(benchmark::State& state) {
  StandIn s;
  const Bytes report = EqReport();
  hidstub::SetResponder([&report](const Bytes&) { hidstub::QueueInput(report); });
  for (auto _ : state) benchmark::DoNotOptimize(s.channel.Get_EQ(0, 0, 2, 0, 7));
  hidstub::SetResponder(nullptr);
}
BENCHMARK(BM_GetEqRequest);

}  // namespace

BENCHMARK_MAIN();
