// SPDX-License-Identifier: Apache-2.0
// RatioReport: the console reporter of the compare binary. It prints every
// run as Google Benchmark's console reporter does, keeps the median of each
// benchmark's repetitions (the single run when there is only one), and at
// the end prints the table of ratios between pairs of benchmarks, with each
// row's target and whether it was met, followed by the figures that are not
// timings (sizes, heap use).
#ifndef KESTARIN_BENCH_COMPARE_RATIOREPORT_H
#define KESTARIN_BENCH_COMPARE_RATIOREPORT_H

#include <benchmark/benchmark.h>
#include <stdio.h>

#include <map>
#include <string>
#include <vector>

namespace kestarin_bench {

class RatioReport : public benchmark::ConsoleReporter {
 public:
  RatioReport();

  // Records the median (or single) time of each benchmark, then prints the
  // runs as the console reporter does.
  void ReportRuns(const std::vector<Run>& runs) override;

  // A row whose ratio is theirs / ours: how many times faster ours is. Met
  // when the ratio is at least target (0: no target).
  void addSpeedup(const std::string& label, const std::string& ours, const std::string& theirs,
                  double target);
  // A row whose ratio is ours / theirs: how many times the floor's time ours
  // takes. Met when the ratio is at most target (0: no target).
  void addWithin(const std::string& label, const std::string& ours, const std::string& theirs,
                 double target);
  // A row of one benchmark's time against a limit in seconds (0: no limit).
  void addLimit(const std::string& label, const std::string& ours, double limitSeconds);
  // A figure that is not a timing, printed as given.
  void addFigure(const std::string& label, const std::string& value);

  // Prints the ratio table and the figures to out. Rows whose benchmarks did
  // not run (filtered out) are left out. Returns the number of rows whose
  // target was missed.
  int printTable(FILE* out) const;

  // The recorded time of a benchmark in seconds, or a negative value when it
  // did not run.
  double secondsOf(const std::string& name) const;

 private:
  enum Kind { kSpeedup, kWithin, kLimit };
  struct Row {
    Kind kind;
    std::string label;
    std::string ours;
    std::string theirs;
    double target;
  };

  std::map<std::string, double> m_seconds;
  std::vector<Row> m_rows;
  std::vector<std::pair<std::string, std::string>> m_figures;
};

// A time in seconds as a short text with a fitting unit ("12.3 us").
std::string formatSeconds(double seconds);

}  // namespace kestarin_bench

#endif  // KESTARIN_BENCH_COMPARE_RATIOREPORT_H
