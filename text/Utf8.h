// SPDX-License-Identifier: Apache-2.0
// UTF-8 to UTF-16 and back, for the word lists and the command-line tool.
// The engine itself never sees UTF-8: the keyboard hands it UTF-16 units.
#ifndef KESTARINCONIME_TEXT_UTF8_H
#define KESTARINCONIME_TEXT_UTF8_H

#include <stddef.h>

#include <string>
#include <vector>

namespace kestarinconime {

// What decodeUtf8 returns for a sequence that is not well-formed UTF-8.
const unsigned kInvalidCodePoint = 0xFFFFFFFFu;

// Decodes the one UTF-8 sequence at text[*pos] (*pos below size) and
// advances *pos past it. Returns the code point, or kInvalidCodePoint,
// advancing one byte, for a sequence that is truncated or not well-formed
// (overlong forms, encoded surrogates and values above U+10FFFF included).
unsigned decodeUtf8(const char* text, size_t size, size_t* pos);

// Appends code point cp (at most U+10FFFF) to out as UTF-8.
void appendUtf8(unsigned cp, std::string* out);

// Appends the UTF-16 units of the UTF-8 text[0 .. size-1] to units, a code
// point above U+FFFF as a surrogate pair. Returns false, with units holding
// the units decoded so far, on a byte sequence that is not well-formed UTF-8
// (overlong forms, encoded surrogates and values above U+10FFFF included).
bool utf8ToUtf16(const char* text, size_t size, std::vector<unsigned short>* units);

// Appends the UTF-8 form of units[0 .. count-1] to out. A surrogate pair
// becomes one code point; a lone surrogate becomes U+FFFD.
void utf16ToUtf8(const unsigned short* units, int count, std::string* out);

}  // namespace kestarinconime

#endif  // KESTARINCONIME_TEXT_UTF8_H
