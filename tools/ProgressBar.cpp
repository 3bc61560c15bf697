// SPDX-License-Identifier: Apache-2.0
// ProgressBar: drawing of the one-line progress bar on a terminal.
#include "tools/ProgressBar.h"

#include <unistd.h>

namespace kestarinconime {

static const int kBarWidth = 30;

ProgressBar::ProgressBar(FILE* out, const char* label, long total, long minimumTotal)
  : m_out(out), m_label(label), m_total(total), m_enabled(false), m_lastPercent(-1) {
  m_enabled = out != NULL && total > 0 && total >= minimumTotal && isatty(fileno(out));
}

ProgressBar::~ProgressBar() {
  finish();
}

// Writes "label [####      ]  40%" into out; done is clamped to 0..total.
void ProgressBar::format(const char* label, long done, long total, int width, char* out,
                         size_t size) {
  if (done < 0) done = 0;
  if (total <= 0) total = 1;
  if (done > total) done = total;
  int percent = static_cast<int>(done * 100 / total);
  int filled = static_cast<int>(done * width / total);
  char bar[128];
  if (width > static_cast<int>(sizeof bar) - 1) width = static_cast<int>(sizeof bar) - 1;
  for (int i = 0; i < width; i++) bar[i] = i < filled ? '#' : ' ';
  bar[width] = '\0';
  snprintf(out, size, "%s [%s] %3d%%", label, bar, percent);
}

// Redraws when the percentage has moved, so that a million updates cost a
// hundred writes.
void ProgressBar::update(long done) {
  if (!m_enabled) return;
  long clamped = done < 0 ? 0 : (done > m_total ? m_total : done);
  int percent = static_cast<int>(clamped * 100 / m_total);
  if (percent == m_lastPercent) return;
  m_lastPercent = percent;
  char line[256];
  format(m_label, clamped, m_total, kBarWidth, line, sizeof line);
  fprintf(m_out, "\r%s", line);
  fflush(m_out);
}

// Clears the line the bar used.
void ProgressBar::finish() {
  if (!m_enabled) return;
  m_enabled = false;
  fprintf(m_out, "\r\033[K");
  fflush(m_out);
}

}  // namespace kestarinconime
