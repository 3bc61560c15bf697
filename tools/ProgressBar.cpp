// ProgressBar: drawing of the one-line progress bar on a terminal.
#include "tools/ProgressBar.h"

#include <unistd.h>

namespace kestarinconime {

static const int kBarWidth = 30;

ProgressBar::ProgressBar(FILE* out, const char* label, long total, long minimumTotal)
  : out_(out), label_(label), total_(total), enabled_(false), lastPercent_(-1) {
  enabled_ = out != NULL && total > 0 && total >= minimumTotal && isatty(fileno(out));
}

ProgressBar::~ProgressBar() {
  finish();
}

// Writes "label [####      ]  40%" into out; done is clamped to 0..total.
void ProgressBar::format(const char* label, long done, long total, int width, char* out, size_t size) {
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
  if (!enabled_) return;
  long clamped = done < 0 ? 0 : (done > total_ ? total_ : done);
  int percent = static_cast<int>(clamped * 100 / total_);
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  char line[256];
  format(label_, clamped, total_, kBarWidth, line, sizeof line);
  fprintf(out_, "\r%s", line);
  fflush(out_);
}

// Clears the line the bar used.
void ProgressBar::finish() {
  if (!enabled_) return;
  enabled_ = false;
  fprintf(out_, "\r\033[K");
  fflush(out_);
}

}  // namespace kestarinconime
