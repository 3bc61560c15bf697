// SPDX-License-Identifier: Apache-2.0
// Windows-1256 mapping of the Arabic letters and case folding through the
// base-character table.
#include "text/UnicodeHelper.h"

#include "text/BaseCharacterTable.h"

namespace kestarinconime {

namespace {

// One run of consecutive Arabic code points that maps onto consecutive code
// page bytes: code point = byte + difference.
struct CodePageRun {
  int firstCodePoint;
  int lastCodePoint;
  int difference;
};

// The Arabic letters of Windows-1256 and the tatweel, in six runs.
constexpr CodePageRun kRuns[] = {
    {0x0621, 0x0636, 0x560},  // hamza .. dad      -> 0xC1 .. 0xD6
    {0x0637, 0x063A, 0x55F},  // tah .. ghain      -> 0xD8 .. 0xDB
    {0x0640, 0x0643, 0x564},  // tatweel .. kaf    -> 0xDC .. 0xDF
    {0x0644, 0x0644, 0x563},  // lam               -> 0xE1
    {0x0645, 0x0648, 0x562},  // meem .. waw       -> 0xE3 .. 0xE6
    {0x0649, 0x064A, 0x55D},  // alef maksura, yeh -> 0xEC .. 0xED
};

// The ends of the mapped ranges, for a quick exit on every other value.
const int kLastCodePoint = 0x064A;
const int kLastByte = 0xED;

// The code points of the code page bytes kFirstByte .. kLastByte, 0 for the
// bytes in that span that no run maps, built from kRuns so that the runs
// stay the one statement of the mapping. Ansi1256ToUnicode is called for
// every unit of every result slot, and a table index is cheaper than
// searching the runs.
const int kFirstByte = 0xC1;
struct ByteTable {
  unsigned short codePoint[kLastByte - kFirstByte + 1];
};
constexpr ByteTable makeByteTable() {
  ByteTable table{};
  for (const CodePageRun& run : kRuns) {
    for (int c = run.firstCodePoint; c <= run.lastCodePoint; c++) {
      table.codePoint[c - run.difference - kFirstByte] = static_cast<unsigned short>(c);
    }
  }
  return table;
}
constexpr ByteTable kByteTable = makeByteTable();
static_assert(kRuns[0].firstCodePoint - kRuns[0].difference == kFirstByte,
              "the first run starts the byte table");

// The code page bytes of the code points kRuns[0].firstCodePoint ..
// kLastCodePoint, 0 for the code points in that span that no run maps,
// built from kRuns like kByteTable. UnicodeToAnsi1256 is called for every
// typed code of every search, and a table index is cheaper than searching
// the runs.
struct CodePointTable {
  unsigned char byte[kLastCodePoint - kRuns[0].firstCodePoint + 1];
};
constexpr CodePointTable makeCodePointTable() {
  CodePointTable table{};
  for (const CodePageRun& run : kRuns) {
    for (int c = run.firstCodePoint; c <= run.lastCodePoint; c++) {
      table.byte[c - kRuns[0].firstCodePoint] = static_cast<unsigned char>(c - run.difference);
    }
  }
  return table;
}
constexpr CodePointTable kCodePointTable = makeCodePointTable();

// The base character of c: its table entry, or c itself above the table.
unsigned short baseOf(unsigned short c) {
  return c < kBaseCharacterTableSize ? kBaseCharacterTable[c] : c;
}

}  // namespace

int UnicodeHelper::UnicodeToAnsi1256(int code) {
  const unsigned offset =
      static_cast<unsigned>(code) - static_cast<unsigned>(kRuns[0].firstCodePoint);
  if (offset > static_cast<unsigned>(kLastCodePoint - kRuns[0].firstCodePoint)) return code;
  const int byte = kCodePointTable.byte[offset];
  return byte != 0 ? byte : code;
}

int UnicodeHelper::Ansi1256ToUnicode(int value) {
  if (value < kFirstByte || value > kLastByte) return value;
  int codePoint = kByteTable.codePoint[value - kFirstByte];
  return codePoint != 0 ? codePoint : value;
}

void UnicodeHelper::ConvertUnicodeTo1256_2B(int* codes, int count) {
  for (int i = 0; i < count; i++) codes[i] = UnicodeToAnsi1256(codes[i]);
}

void UnicodeHelper::ConvertUnicodeTo1256_2B(unsigned short* units, int count) {
  for (int i = 0; i < count; i++) {
    units[i] = static_cast<unsigned short>(UnicodeToAnsi1256(units[i]));
  }
}

void UnicodeHelper::ConvertUnicodeTo1256(unsigned short* source, char* dest, int count) {
  for (int i = 0; i < count; i++) {
    dest[i] = static_cast<char>(static_cast<unsigned char>(UnicodeToAnsi1256(source[i]) & 0xFF));
  }
}

void UnicodeHelper::Convert1256_2BToUnicode(int* values, int count) {
  for (int i = 0; i < count; i++) values[i] = Ansi1256ToUnicode(values[i]);
}

void UnicodeHelper::Convert1256_2BToUnicode(unsigned short* units, int count) {
  // Ansi1256ToUnicode written out: the searches run every unit of their
  // result slots through here.
  for (int i = 0; i < count; i++) {
    unsigned offset = static_cast<unsigned>(units[i]) - static_cast<unsigned>(kFirstByte);
    if (offset <= static_cast<unsigned>(kLastByte - kFirstByte)) {
      unsigned short codePoint = kByteTable.codePoint[offset];
      if (codePoint != 0) units[i] = codePoint;
    }
  }
}

int UnicodeHelper::wideStrLen(unsigned short* text) {
  if (text == nullptr) return 0;
  int length = 0;
  while (text[length] != 0) length++;
  return length;
}

unsigned short UnicodeHelper::toLowerCase(unsigned short c) {
  unsigned short base = baseOf(c);
  if (isAsciiCapital(base)) return static_cast<unsigned short>(c | 0x20);
  return c;
}

unsigned short UnicodeHelper::toUpperCase(unsigned short c) {
  unsigned short base = baseOf(c);
  if (base >= 0x61 && base <= 0x7A) return static_cast<unsigned short>(c & 0xFFDF);
  return c;
}

// The case bit would read a code page byte as a Latin-1 letter (lam 0xE1 as
// a-acute, raised to 0xC1, the byte of hamza), so the mapped bytes are kept.
// The other way round, a Latin-1 small letter whose capital is one of the
// mapped bytes (c-cedilla 0xE7 would become 0xC7, the byte of alef) cannot
// be raised in this alphabet without turning into an Arabic letter, so it
// stays small.
unsigned short UnicodeHelper::toUpperCaseCodePage(unsigned short c) {
  if (Ansi1256ToUnicode(c) != c) return c;
  unsigned short upper = toUpperCase(c);
  if (Ansi1256ToUnicode(upper) != upper) return c;
  return upper;
}

unsigned short UnicodeHelper::toAnsiAndLowerCase(unsigned short c) {
  unsigned short mapped = static_cast<unsigned short>(UnicodeToAnsi1256(c));
  if (mapped != c) return mapped;
  return toLowerCase(c);
}

void UnicodeHelper::ConvertUnicodeTo1256_Lower(unsigned short* source, char* dest, int count) {
  for (int i = 0; i < count; i++) {
    dest[i] = static_cast<char>(static_cast<unsigned char>(toAnsiAndLowerCase(source[i]) & 0xFF));
  }
}

void UnicodeHelper::ConvertUnicodeTo1256_2B_Lower(unsigned short* units, int count) {
  for (int i = 0; i < count; i++) units[i] = toAnsiAndLowerCase(units[i]);
}

void UnicodeHelper::ConvertUnicodeTo1256_2B_Lower(int* codes, int count) {
  for (int i = 0; i < count; i++) {
    codes[i] = static_cast<int>(toAnsiAndLowerCase(static_cast<unsigned short>(codes[i] & 0xFFFF)));
  }
}

}  // namespace kestarinconime
