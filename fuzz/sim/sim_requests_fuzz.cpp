// Feeds arbitrary bytes to the processor model, 64 at a time as output reports, with a
// valid frame built around every second chunk so the command handlers are reached.
#include <cstddef>
#include <cstdint>

#include "sim/frame.h"
#include "sim/processor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sim::Processor p;
  bool framed = false;
  for (std::size_t off = 0; off < size; off += sim::kReportSize, framed = !framed) {
    const std::size_t n = size - off < sim::kReportSize ? size - off : sim::kReportSize;
    std::optional<sim::Request> r;
    if (framed && n >= 3) {
      r = sim::Request{data[off], data[off + 1], data[off + 2],
                       sim::Bytes(data + off + 3, data + off + (n - 3 > 57 ? 60 : n))};
      if (n >= 4) p.input_count = 1 + data[off + 3] % 16;
      p.trim_hundredths = data[off] & 0x80;
    } else {
      r = sim::ParseRequest(data + off, n);
    }
    if (!r) continue;
    const sim::Processor::Answer a = p.Handle(*r);
    for (const sim::Bytes& f : a.frames)
      if (f.size() > sim::kReportSize) __builtin_trap();  // every answer fits one report
    if (a.reboot != sim::Reboot::kNone) p.OnReboot(a.reboot == sim::Reboot::kToLoader);
  }
  return 0;
}
