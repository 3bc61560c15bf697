// SPDX-License-Identifier: Apache-2.0
// UnicodeHelper maps the 37 Arabic letters (the tatweel included) between
// their UTF-16 code points and their Windows-1256 bytes, and folds Latin case
// through the base-character table. Both dictionaries keep Arabic letters as
// single code page bytes and every other character as its UTF-16 value; this
// class is the one place that converts between the two forms.
#ifndef KESTARINCONIME_TEXT_UNICODEHELPER_H
#define KESTARINCONIME_TEXT_UNICODEHELPER_H

namespace kestarinconime {

// Stateless: every operation depends on its arguments only. Counts are
// signed; a count of zero or less converts nothing. Array conversions work
// in place unless a destination is named, and never allocate.
class UnicodeHelper {
 public:
  // The code page byte of one of the 37 mapped Arabic code points; any other
  // value, whatever its size or sign, is returned unchanged.
  int UnicodeToAnsi1256(int code);
  // The code point of one of the 37 mapped code page bytes; any other value
  // is returned unchanged.
  int Ansi1256ToUnicode(int value);

  // UnicodeToAnsi1256 of each whole int, in place.
  void ConvertUnicodeTo1256_2B(int* codes, int count);
  // UnicodeToAnsi1256 of each unit, stored as 16 bits, in place.
  void ConvertUnicodeTo1256_2B(unsigned short* units, int count);
  // UnicodeToAnsi1256 of each unit, low 8 bits stored in dest. Writes exactly
  // count bytes and no terminating zero.
  void ConvertUnicodeTo1256(unsigned short* source, char* dest, int count);
  // Ansi1256ToUnicode of each whole int, in place.
  void Convert1256_2BToUnicode(int* values, int count);
  // Ansi1256ToUnicode of each unit, stored as 16 bits, in place.
  void Convert1256_2BToUnicode(unsigned short* units, int count);

  // Number of units before the first zero unit; 0 for a null pointer.
  int wideStrLen(unsigned short* text);

  // Whether code is an ASCII capital, 'A' (0x41) to 'Z' (0x5A). The one
  // test of a capital first key: a search whose first typed code is one
  // looks it up as its small letter and raises the first letter of the
  // words it finds (both dictionaries and the correction search ask here).
  static bool isAsciiCapital(int code) { return code >= 0x41 && code <= 0x5A; }

  // c with bit 0x20 set when c's base character is an ASCII capital
  // (isAsciiCapital), otherwise c. A bit operation, not a Unicode case
  // mapping.
  unsigned short toLowerCase(unsigned short c);
  // c with bit 0x20 cleared when c's base character is an ASCII small
  // letter, otherwise c. Reads c as a code point even when it holds a code
  // page byte: 0xE1 (the byte of lam) is raised to 0xC1 like U+00E1.
  unsigned short toUpperCase(unsigned short c);
  // The first letter of a suggestion raised, for a character held in the
  // dictionaries' alphabet: one of the 37 mapped code page bytes (an Arabic
  // letter) is returned as it is, so that it never turns into another
  // letter; any other character goes through toUpperCase, unless its capital
  // would be one of those bytes (0xE7, c-cedilla, would become 0xC7, alef):
  // then it is returned as it is too.
  unsigned short toUpperCaseCodePage(unsigned short c);
  // The code page byte of a mapped Arabic code point; otherwise toLowerCase.
  unsigned short toAnsiAndLowerCase(unsigned short c);

  // toAnsiAndLowerCase of each unit, low 8 bits stored in dest. Writes
  // exactly count bytes and no terminating zero.
  void ConvertUnicodeTo1256_Lower(unsigned short* source, char* dest, int count);
  // toAnsiAndLowerCase of each unit, stored as 16 bits, in place.
  void ConvertUnicodeTo1256_2B_Lower(unsigned short* units, int count);
  // toAnsiAndLowerCase of the low 16 bits of each int; the 16-bit result is
  // stored zero-extended in the whole int (so -1 becomes 65535).
  void ConvertUnicodeTo1256_2B_Lower(int* codes, int count);
};

}  // namespace kestarinconime

#endif  // KESTARINCONIME_TEXT_UNICODEHELPER_H
