// A whole image transfer on the simulated processor with the 1 ms USB frame, against its
// floor: every block is one OUT frame and one IN frame, so blocks x 2 ms. The figure is
// the ratio of the two ("vs_floor"); the start, finish and reboot commands are the
// difference.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench/wait.h"
#include "device/hid_cmd_channel.h"
#include "firmware/upgrade_engine.h"
#include "platform/recording_dispatcher.h"
#include "platform/wstr.h"
#include "sim/sim_control.h"
#include "tools/fwimage_build.h"

namespace {

std::u16string WriteImage(const std::string& name, const fwimage::Bytes& bytes) {
  const std::string path = "/tmp/zivra-bench-" + std::to_string(::getpid()) + "-" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return {};
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return wstr::Utf8ToWide(path);
}

// range(0): 0 DSP flash image (50-byte blocks), 1 MCU program image (32-byte blocks).
void BM_TransferAgainstFrameFloor(benchmark::State& state) {
  const bool mcu = state.range(0) == 1;
  const std::size_t blocks = 400;
  const std::size_t bodySize = blocks * (mcu ? 32 : 50);
  const std::u16string path = WriteImage(mcu ? "MCU_UPG.bin" : "FLASH_UPG.bin",
                                         fwimage::TestImage(bodySize + 14, mcu ? 1 : 2, 19, 3));
  sim::Options o;
  o.frame_us = 1000;
  o.reboot_ms = 0;
  o.boot_mode = true;  // the loader writes both kinds without a restart in between
  sim::Reset(o);
  winmsg::RecordingDispatcher dispatcher;
  HidCmdChannel channel;
  channel.SetMainWindow(dispatcher.OpenWindow());
  channel.SetDeviceInfo(19, 6, 4, 0);
  channel.OpenHIDDevice();
  channel.Hand_Connect();
  fw::UpgradeEngine engine(&channel);
  double total = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const int started = engine.UpgradeStart(path);
    if (started != fw::UPG_OK) {
      state.SkipWithError(("start refused: " + std::to_string(started)).c_str());
      break;
    }
    std::uint8_t p = 0;
    while ((p = engine.UpgradeProcess()) <= 100) {
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    total += s;
    if (p != fw::UPG_PROGRESS_DONE) {
      state.SkipWithError("transfer failed");
      break;
    }
    state.PauseTiming();
    dispatcher.DropAll();
    // Both transfers end in a restart, which leaves the bus at the next frame: let it
    // pass, then open the device again.
    usleep(20000);
    benchsupport::WaitUntil([] { return sim::IsPresent(); }, [] { usleep(1000); }, "the processor after its restart");
    sim::SetBootMode(true);
    channel.OpenHIDDevice();
    channel.Hand_Connect();
    state.ResumeTiming();
  }
  const double floor = static_cast<double>(blocks) * 0.002;
  if (state.iterations() > 0) state.counters["vs_floor"] = total / static_cast<double>(state.iterations()) / floor;
  state.counters["blocks"] = static_cast<double>(blocks);
  channel.CloseHIDDevice(false);
  std::remove(wstr::WideToUtf8(path).c_str());
}
BENCHMARK(BM_TransferAgainstFrameFloor)->Arg(0)->Arg(1)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
