// SPDX-License-Identifier: Apache-2.0
// The ratio table of the compare binary.
#include "RatioReport.h"

namespace kestarin_bench {

// Times are collected by benchmark name as runs are reported, and paired up only when the table is
// printed. Rows hold names rather than times, so they can be added before anything has run, while
// printTable has to come after the run. A row's names must equal the recorded run names exactly,
// or secondsOf finds nothing and the row is left out.
RatioReport::RatioReport() : benchmark::ConsoleReporter(OO_Defaults) {}

void RatioReport::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    if (run.error_occurred) continue;
    // With several repetitions the individual iterations are passed over, and of the aggregates
    // only the median is kept, not the mean or deviation.
    const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
    const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
    if (!single && !median) continue;
    // The adjusted time is per iteration in the run's own unit: 2500 us / 1e6 gives 0.0025 s.
    double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    // run_name carries no aggregate suffix, so a median and a single run are stored under the same
    // key.
    m_seconds[run.run_name.str()] = seconds;
  }
  benchmark::ConsoleReporter::ReportRuns(runs);
}

void RatioReport::addSpeedup(const std::string& label, const std::string& ours,
                             const std::string& theirs, double target) {
  m_rows.push_back({kSpeedup, label, ours, theirs, target});
}

void RatioReport::addWithin(const std::string& label, const std::string& ours,
                            const std::string& theirs, double target) {
  m_rows.push_back({kWithin, label, ours, theirs, target});
}

void RatioReport::addLimit(const std::string& label, const std::string& ours,
                           double limitSeconds) {
  m_rows.push_back({kLimit, label, ours, "", limitSeconds});
}

void RatioReport::addFigure(const std::string& label, const std::string& value) {
  m_figures.push_back({label, value});
}

double RatioReport::secondsOf(const std::string& name) const {
  auto it = m_seconds.find(name);
  return it == m_seconds.end() ? -1.0 : it->second;
}

std::string formatSeconds(double seconds) {
  char text[32];
  if (seconds >= 1.0) {
    snprintf(text, sizeof text, "%.3g s", seconds);
  } else if (seconds >= 1e-3) {
    snprintf(text, sizeof text, "%.3g ms", seconds * 1e3);
  } else if (seconds >= 1e-6) {
    snprintf(text, sizeof text, "%.3g us", seconds * 1e6);
  } else {
    snprintf(text, sizeof text, "%.3g ns", seconds * 1e9);
  }
  return text;
}

int RatioReport::printTable(FILE* out) const {
  int missed = 0;
  fprintf(out, "\nRatios (medians of the repetitions; times only as context)\n");
  fprintf(out, "%-44s %11s %11s %9s %10s  %s\n", "comparison", "ours", "theirs", "ratio",
          "target", "");
  for (const Row& row : m_rows) {
    double ours = secondsOf(row.ours);
    // A limit row names no second benchmark; its limit stands in here so that the check below does
    // not drop it.
    double theirs = row.kind == kLimit ? row.target : secondsOf(row.theirs);
    if (ours < 0 || theirs < 0) continue;
    char ratio[32] = "";
    char target[32] = "";
    bool met = true;
    switch (row.kind) {
      case kSpeedup:
        // Ours at 2 us against theirs at 10 us gives 5.00x, which meets a target of 4.
        snprintf(ratio, sizeof ratio, "%.2fx", theirs / ours);
        snprintf(target, sizeof target, ">= %.3gx", row.target);
        met = row.target <= 0 || theirs / ours >= row.target;
        break;
      case kWithin:
        snprintf(ratio, sizeof ratio, "%.2fx", ours / theirs);
        snprintf(target, sizeof target, "<= %.3gx", row.target);
        met = row.target <= 0 || ours / theirs <= row.target;
        break;
      case kLimit:
        snprintf(ratio, sizeof ratio, "-");
        snprintf(target, sizeof target, "< %s", formatSeconds(row.target).c_str());
        // Strict, unlike the two ratio tests: a time equal to the limit is a miss.
        met = row.target <= 0 || ours < row.target;
        break;
    }
    // Replaces the text written in the switch; met is already true for such a row, so it never
    // counts as missed.
    if (row.target <= 0) snprintf(target, sizeof target, "-");
    if (!met) missed++;
    fprintf(out, "%-44s %11s %11s %9s %10s  %s\n", row.label.c_str(), formatSeconds(ours).c_str(),
            row.kind == kLimit ? "" : formatSeconds(theirs).c_str(), ratio, target,
            row.target <= 0 ? "" : (met ? "met" : "MISSED"));
  }
  if (!m_figures.empty()) {
    fprintf(out, "\nFigures\n");
    for (const auto& figure : m_figures) {
      fprintf(out, "%-44s %s\n", figure.first.c_str(), figure.second.c_str());
    }
  }
  return missed;
}

}  // namespace kestarin_bench
