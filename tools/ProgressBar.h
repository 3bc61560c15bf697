// SPDX-License-Identifier: Apache-2.0
// ProgressBar: a one-line progress bar for the tool's long jobs (compiling a
// large word list, learning a long text).
//
// It draws on a terminal only: when its stream is not a terminal (a pipe, a
// file, a test), it draws nothing, so that output meant for reading or
// parsing stays clean.  It redraws at most once per percent and erases itself
// when finished.
#ifndef KESTARIN_TOOLS_PROGRESSBAR_H
#define KESTARIN_TOOLS_PROGRESSBAR_H

#include <cstdio>

namespace kestarinconime {

class ProgressBar {
 public:
  // A bar for a job of total units, labelled with label, drawn on out when
  // out is a terminal and total is at least minimumTotal.
  ProgressBar(FILE* out, const char* label, long total, long minimumTotal);
  ~ProgressBar();

  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // Reports that done units of the total are finished.
  void update(long done);

  // Erases the bar; later updates draw nothing.
  void finish();

  // Whether the bar draws at all.
  bool visible() const { return m_enabled; }

  // The text of the bar for done of total ("label [#####     ]  50%"),
  // width characters of bar; for tests and for drawing.
  static void format(const char* label, long done, long total, int width, char* out, size_t size);

 private:
  FILE* m_out;
  const char* m_label;
  long m_total;
  bool m_enabled;
  int m_lastPercent;
};

}  // namespace kestarinconime

#endif  // KESTARIN_TOOLS_PROGRESSBAR_H
