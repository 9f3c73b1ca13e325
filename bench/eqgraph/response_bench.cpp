// Recomputing the curves of all six channels (31 bands and both crossovers each, 512
// points) with the fast engine, against the straightforward per-band, per-point
// evaluation. The program prints the ratios after the runs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "eqgraph/filter_math.h"
#include "eqgraph/response_engine.h"

namespace {

using namespace FilterMath;

struct Channel {
  CrossoverFilter hp;
  CrossoverFilter lp;
  std::vector<PeakingBand> bands;
};

const double kBandFreqs[31] = {20,   25,   31,   40,   50,   63,    80,    100,   125,  160, 200,
                               250,  315,  400,  500,  630,  800,   1000,  1250,  1600, 2000, 2500,
                               3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};

// Six channels with every band active and both filters on, covering the three filter
// types and orders up to 8.
std::vector<Channel> MakeChannels() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> gain(-18.0, 12.0);
  std::uniform_real_distribution<double> q(0.5, 9.0);
  const CrossoverFilter hps[6] = {{40, 2, 1, false},  {40, 2, 1, false}, {80, 4, 2, false},
                                  {80, 4, 2, false},  {30, 4, 1, false}, {30, 8, 3, false}};
  const CrossoverFilter lps[6] = {{18000, 3, 3, false}, {18000, 3, 3, false}, {12000, 8, 2, false},
                                  {12000, 8, 2, false}, {50, 2, 1, false},    {80, 7, 3, false}};
  std::vector<Channel> channels;
  for (int c = 0; c < 6; ++c) {
    Channel ch{hps[c], lps[c], {}};
    for (double f : kBandFreqs) {
      double g = gain(rng);
      if (g == 0.0) g = 0.5;
      ch.bands.push_back({f, g, q(rng)});
    }
    channels.push_back(ch);
  }
  return channels;
}

struct Output {
  std::vector<double> hp = std::vector<double>(kCurvePoints);
  std::vector<double> lp = std::vector<double>(kCurvePoints);
  std::vector<double> total = std::vector<double>(kCurvePoints);
};

// The channel curve as the straightforward code builds it: the grid, then one
// evaluation per filter and per band, summed in dB.
void Straightforward(const Channel& ch, Output& out, std::vector<double>& grid,
                     std::vector<double>& band) {
  LogFrequencyGrid(kSampleRate, kCurvePoints, grid.data());
  CrossoverResponse(2, kSampleRate, ch.hp.freq, ch.hp.order, ch.hp.type, kCurvePoints,
                    grid.data(), out.hp.data());
  CrossoverResponse(1, kSampleRate, ch.lp.freq, ch.lp.order, ch.lp.type, kCurvePoints,
                    grid.data(), out.lp.data());
  for (int i = 0; i < kCurvePoints; ++i) out.total[i] = out.hp[i] + out.lp[i];
  for (const PeakingBand& b : ch.bands) {
    PeakingEqResponse(kSampleRate, b.freq, b.gain, b.q, grid.data(), band.data(), kCurvePoints);
    for (int i = 0; i < kCurvePoints; ++i) out.total[i] += band[i];
  }
}

void BM_SixChannelsStraightforward(benchmark::State& state) {
  const std::vector<Channel> channels = MakeChannels();
  std::vector<Output> out(6);
  std::vector<double> grid(kCurvePoints);
  std::vector<double> band(kCurvePoints);
  for (auto _ : state) {
    for (int c = 0; c < 6; ++c) Straightforward(channels[c], out[c], grid, band);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SixChannelsStraightforward)->Unit(benchmark::kMicrosecond);

void BM_SixChannelsFast(benchmark::State& state) {
  const std::vector<Channel> channels = MakeChannels();
  const ResponseGrid& grid = ResponseGrid::Standard();
  std::vector<Output> out(6);
  for (auto _ : state) {
    for (int c = 0; c < 6; ++c) {
      ChannelResponse(grid, channels[c].hp, channels[c].lp, channels[c].bands.data(), 31,
                      out[c].hp.data(), out[c].lp.data(), out[c].total.data());
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SixChannelsFast)->Unit(benchmark::kMicrosecond);

// What a redraw needs: the six totals, and the separate filter curves of one channel.
void BM_SixChannelsFastTotals(benchmark::State& state) {
  const std::vector<Channel> channels = MakeChannels();
  const ResponseGrid& grid = ResponseGrid::Standard();
  std::vector<Output> out(6);
  for (auto _ : state) {
    for (int c = 0; c < 6; ++c) {
      const bool last = c == 5;
      ChannelResponse(grid, channels[c].hp, channels[c].lp, channels[c].bands.data(), 31,
                      last ? out[c].hp.data() : nullptr, last ? out[c].lp.data() : nullptr,
                      out[c].total.data());
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SixChannelsFastTotals)->Unit(benchmark::kMicrosecond);

// Console output as usual, keeping each run's time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Time per iteration (both benchmarks report in microseconds), keyed by the function
  // name; with repetitions the mean is kept.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const std::string& name = r.run_name.function_name;
      if (r.run_type == Run::RT_Iteration && r.iterations > 0) {
        if (means.count(name) == 0) perIteration[name] = r.GetAdjustedRealTime();
      } else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean") {
        means[name] = r.GetAdjustedRealTime();
        perIteration[name] = means[name];
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> perIteration;
  std::map<std::string, double> means;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  const auto slow = reporter.perIteration.find("BM_SixChannelsStraightforward");
  const char* fastNames[2] = {"BM_SixChannelsFast", "BM_SixChannelsFastTotals"};
  const char* labels[2] = {"all curves", "totals + one channel's filters"};
  for (int k = 0; k < 2; ++k) {
    const auto fast = reporter.perIteration.find(fastNames[k]);
    if (slow != reporter.perIteration.end() && fast != reporter.perIteration.end() &&
        fast->second > 0.0) {
      std::printf("six-channel recompute (%s): straightforward / fast = %.1f\n", labels[k],
                  slow->second / fast->second);
    }
  }
  return 0;
}
