// The console reporter of the paint benchmarks: it keeps each benchmark's time per
// iteration (with repetitions, the median: the machine is shared and the median is
// steadier) so that main can print it as a share of a 60 Hz frame.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

inline constexpr double kFrameMs = 1000.0 / 60.0;

class FrameReporter : public benchmark::ConsoleReporter {
 public:
  // With `withLabel`, a run's label (set by the benchmark) is part of its name.
  explicit FrameReporter(bool withLabel = false) : withLabel_(withLabel) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      std::string name = r.run_name.function_name + "/" + r.run_name.args;
      if (withLabel_) name += " " + r.report_label;
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && medians.count(name) == 0)
        perIterationMs[name] = r.GetAdjustedRealTime();
      else if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        perIterationMs[name] = medians[name] = r.GetAdjustedRealTime();
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // "name: 1.23 ms = 0.074 of a 60 Hz frame" for every benchmark, milliseconds with
  // `msDecimals` digits.
  void PrintFrameShares(int msDecimals = 2) const {
    for (const auto& [name, ms] : perIterationMs)
      std::printf("%s: %.*f ms = %.3f of a 60 Hz frame\n", name.c_str(), msDecimals, ms, ms / kFrameMs);
  }

  std::map<std::string, double> perIterationMs;
  std::map<std::string, double> medians;

 private:
  bool withLabel_;
};

}  // namespace benchsupport
