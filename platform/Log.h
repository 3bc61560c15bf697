// SPDX-License-Identifier: Apache-2.0
// The library's one path to the Android log. Every failure line of the
// engine is written here, at error priority under the tag "KestarinIME".
#ifndef KESTARINCONIME_PLATFORM_LOG_H
#define KESTARINCONIME_PLATFORM_LOG_H

namespace kestarinconime {

// The tag under which every line of the library is logged.
extern const char kLogTag[];

// Formats one line with printf rules and writes it to the Android log at
// error priority (6) under kLogTag. A line longer than the log accepts is
// cut; nothing is ever allocated.
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kestarinconime

#endif  // KESTARINCONIME_PLATFORM_LOG_H
