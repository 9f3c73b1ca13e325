#include <benchmark/benchmark.h>

#include <cstdio>

#include "platform/format.h"

// A typical log line through the checked formatter, against the C library's own
// formatting of the same line.
static void BM_FormatWideLogLine(benchmark::State& state) {
  for (auto _ : state) {
    auto s = fmt16::FormatW(u"EQ_Ctrl scene=%d ch=%d band=%d gain=%.1f q=%.2f\n", 0, 3, 17, -12.1, 5.8);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatWideLogLine);

static void BM_SnprintfLogLine(benchmark::State& state) {
  char buf[128];
  for (auto _ : state) {
    int n = std::snprintf(buf, sizeof buf, "EQ_Ctrl scene=%d ch=%d band=%d gain=%.1f q=%.2f\n", 0, 3, 17, -12.1, 5.8);
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_SnprintfLogLine);

BENCHMARK_MAIN();
