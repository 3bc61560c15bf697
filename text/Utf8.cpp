// Strict UTF-8 decoding and UTF-8 encoding of UTF-16 text.
#include "text/Utf8.h"

namespace kestarinconime {

namespace {

// Appends code point cp (at most U+10FFFF, not a surrogate) as UTF-16.
void appendUnits(unsigned long cp, std::vector<unsigned short>* units) {
  if (cp < 0x10000) {
    units->push_back((unsigned short)cp);
  } else {
    cp -= 0x10000;
    units->push_back((unsigned short)(0xD800 + (cp >> 10)));
    units->push_back((unsigned short)(0xDC00 + (cp & 0x3FF)));
  }
}

// Appends code point cp as UTF-8.
void appendUtf8(unsigned long cp, std::string* out) {
  if (cp < 0x80) {
    out->push_back((char)cp);
  } else if (cp < 0x800) {
    out->push_back((char)(0xC0 | (cp >> 6)));
    out->push_back((char)(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out->push_back((char)(0xE0 | (cp >> 12)));
    out->push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back((char)(0x80 | (cp & 0x3F)));
  } else {
    out->push_back((char)(0xF0 | (cp >> 18)));
    out->push_back((char)(0x80 | ((cp >> 12) & 0x3F)));
    out->push_back((char)(0x80 | ((cp >> 6) & 0x3F)));
    out->push_back((char)(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

bool utf8ToUtf16(const char* text, size_t size, std::vector<unsigned short>* units) {
  const unsigned char* p = (const unsigned char*)text;
  size_t i = 0;
  while (i < size) {
    unsigned char lead = p[i];
    int extra;
    unsigned long cp;
    unsigned long minimum;
    if (lead < 0x80) {
      units->push_back(lead);
      i++;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1; cp = lead & 0x1F; minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2; cp = lead & 0x0F; minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3; cp = lead & 0x07; minimum = 0x10000;
    } else {
      return false;
    }
    if (size - i <= (size_t)extra) return false;
    for (int k = 1; k <= extra; k++) {
      unsigned char next = p[i + k];
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    appendUnits(cp, units);
    i += extra + 1;
  }
  return true;
}

void utf16ToUtf8(const unsigned short* units, int count, std::string* out) {
  for (int i = 0; i < count; i++) {
    unsigned long u = units[i];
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
