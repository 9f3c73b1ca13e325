// Round trips through the simulated processor, measured side by side: the processor model
// alone, a raw hidapi write and read, and the program's channel request (framing, ring,
// parser, decoder, posting), each without frame waits and with the 1 ms USB frame.
#include <benchmark/benchmark.h>
#include <hidapi/hidapi.h>

#include "device/hid_cmd_channel.h"
#include "platform/recording_dispatcher.h"
#include "sim/processor.h"
#include "sim/sim_control.h"

namespace {

const sim::Bytes kGetEq = {0, 0, 2, 0, 7};  // eight bands: the longest reply of a read-all

void Configure(int frame_us) {
  sim::Options o;
  o.frame_us = frame_us;
  o.reboot_ms = 0;
  sim::Reset(o);
}

void BM_ProcessorOnly(benchmark::State& state) {
  sim::Processor p;
  const sim::Request r{1, 0x06, sim::kOpGet, kGetEq};
  for (auto _ : state) benchmark::DoNotOptimize(p.Handle(r));
}
BENCHMARK(BM_ProcessorOnly);

void BM_RawRoundTrip(benchmark::State& state) {
  Configure(static_cast<int>(state.range(0)));
  hid_device* dev = hid_open(0x0483, 0x5750, nullptr);
  const sim::Bytes report = sim::BuildOutputReport(1, 0x06, sim::kOpGet, kGetEq);
  unsigned char buf[64];
  for (auto _ : state) {
    hid_write(dev, report.data(), report.size());
    benchmark::DoNotOptimize(hid_read_timeout(dev, buf, sizeof buf, 1000));
  }
  hid_close(dev);
}
BENCHMARK(BM_RawRoundTrip)->Arg(0)->Arg(1000)->UseRealTime();

void BM_ChannelRoundTrip(benchmark::State& state) {
  Configure(static_cast<int>(state.range(0)));
  winmsg::RecordingDispatcher dispatcher;
  HidCmdChannel channel;
  channel.SetMainWindow(dispatcher.OpenWindow());
  channel.SetDeviceInfo(19, 6, 4, 0);
  channel.OpenHIDDevice();
  for (auto _ : state) {
    benchmark::DoNotOptimize(channel.Get_EQ(0, 0, 2, 0, 7));
    state.PauseTiming();
    dispatcher.DropAll();
    state.ResumeTiming();
  }
  channel.CloseHIDDevice(false);
}
BENCHMARK(BM_ChannelRoundTrip)->Arg(0)->Arg(1000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
