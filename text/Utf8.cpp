// SPDX-License-Identifier: Apache-2.0
// Strict UTF-8 decoding and UTF-8 encoding of UTF-16 text.
#include "text/Utf8.h"

namespace kestarinconime {

namespace {

// Appends code point cp (at most U+10FFFF, not a surrogate) as UTF-16.
void appendUnits(unsigned long cp, std::vector<unsigned short>* units) {
  if (cp < 0x10000) {
    units->push_back(static_cast<unsigned short>(cp));
  } else {
    // The 20 bits left after the subtraction split into two halves of ten: U+1F600 leaves 0xF600,
    // giving 0xD83D and then 0xDE00.
    cp -= 0x10000;
    units->push_back(static_cast<unsigned short>(0xD800 + (cp >> 10)));
    units->push_back(static_cast<unsigned short>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

unsigned decodeUtf8(const char* text, size_t size, size_t* pos) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  size_t i = *pos;
  unsigned char lead = p[i];
  int extra;
  unsigned cp;
  unsigned minimum;
  if (lead < 0x80) {
    *pos = i + 1;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // 0xC0 and 0xC1 could only begin overlong forms of ASCII, so two-byte leads start at 0xC2.
    // minimum is the smallest value that needs this length.
    extra = 1; cp = lead & 0x1F; minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2; cp = lead & 0x0F; minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3; cp = lead & 0x07; minimum = 0x10000;
  } else {
    *pos = i + 1;
    return kInvalidCodePoint;
  }
  *pos = i + 1;
  // size - i counts the lead byte too, so it must exceed extra. *pos already stands one past the
  // lead, so after a failure the next call starts at the following byte.
  if (size - i <= static_cast<size_t>(extra)) return kInvalidCodePoint;
  for (int k = 1; k <= extra; k++) {
    unsigned char next = p[i + k];
    if ((next & 0xC0) != 0x80) return kInvalidCodePoint;
    cp = (cp << 6) | (next & 0x3F);
  }
  // The lead ranges alone don't exclude these: 0xE0 0x80 0x80 yields 0, below 0x800, and 0xF4 0x90
  // 0x80 0x80 yields 0x110000.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kInvalidCodePoint;
  *pos = i + 1 + extra;
  return cp;
}

void appendUtf8(unsigned cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    // U+0644 becomes 0xD9 0x84: the top five bits go in the lead, the low six in the continuation
    // byte.
    out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool utf8ToUtf16(const char* text, size_t size, std::vector<unsigned short>* units) {
  size_t i = 0;
  while (i < size) {
    unsigned cp = decodeUtf8(text, size, &i);
    if (cp == kInvalidCodePoint) return false;
    // decodeUtf8 has already refused surrogates and values above U+10FFFF, as appendUnits
    // requires.
    appendUnits(cp, units);
  }
  return true;
}

void utf16ToUtf8(const unsigned short* units, int count, std::string* out) {
  for (int i = 0; i < count; i++) {
    unsigned long u = units[i];
    // The bound is tested before units[i + 1] is read, so a high surrogate in last place counts as
    // lone.
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count &&
        units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      unsigned long cp = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      appendUtf8(cp, out);
      i++;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      appendUtf8(0xFFFD, out);
    } else {
      appendUtf8(u, out);
    }
  }
}

}  // namespace kestarinconime
