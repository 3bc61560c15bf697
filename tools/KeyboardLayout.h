// SPDX-License-Identifier: Apache-2.0
// KeyboardLayout: the keys of an on-screen keyboard and which keys touch,
// read from a layout file in data/layouts/.
//
// The tool uses it to build what a keyboard hands to the dictionaries: for
// every typed letter, the key pressed followed by its alternatives (the
// letters its long press gives) and by the keys that touch it, the letters
// the finger may have meant.
//
// Layout file: UTF-8 lines "row OFFSET KEY...", blank lines and "#" comments.
// OFFSET is the row's shift to the right in key widths (a decimal number);
// each KEY is one letter, optionally followed by "/" and its long-press
// letters ("ا/أإآ"), or "-" for a gap.  Key i of a row with offset o covers
// [o + i, o + i + 1) horizontally.  Two keys touch when they sit side by side
// in one row, or when they lie in adjacent rows and their spans overlap.
//
// A line "also LETTER LETTERS" names letters that a typed LETTER searches
// too, right after its key's own letters, because people write one for the
// other ("also ه ة": heh also finds teh marbuta, which sits elsewhere).
#ifndef KESTARIN_TOOLS_KEYBOARDLAYOUT_H
#define KESTARIN_TOOLS_KEYBOARDLAYOUT_H

#include <map>
#include <string>
#include <vector>

namespace kestarinconime {

class KeyboardLayout {
 public:
  KeyboardLayout();

  // Reads the layout file at path.  Returns false with a one-line message
  // in *error ("PATH: cannot open", "PATH:LINE: ...") when the file cannot
  // be read or a line is malformed; the layout is then empty.
  bool load(const std::string& path, std::string* error);

  // Parses layout text; name stands for the file in error messages.
  bool parse(const std::string& text, const std::string& name, std::string* error);

  // True when some key gives c, as its letter or as a long-press letter.
  bool hasKey(unsigned c) const;

  // The codes for the typed letter c, best guess first: c itself, then the
  // other letters of its key, then the letters of c's "also" line, then
  // (when withNeighbours is true) the letters of the touching keys, each key
  // with its long-press letters (a key beside alef brings أ إ آ too), those
  // of the same row first, then the row above, then the row below, each row
  // from left to right.  A letter that no key gives yields c and its "also"
  // letters.  A Latin capital is looked up by its small letter and stays the
  // first code as typed.  No code repeats.
  std::vector<int> alternatives(unsigned c, bool withNeighbours) const;

  // The codes for c typed at the first position of a word: alternatives(c),
  // and for a Latin capital whose small letter's "also" line names it
  // ("also i I": the dictionary stores I'm, Monday) the capital once more
  // right after it. A search lowers the first code of a word typed with a
  // capital and raises what it finds, so without the repeat a stored word
  // that starts with the capital could not be reached from its capital.
  std::vector<int> firstAlternatives(unsigned c, bool withNeighbours) const;

  // The letters of the keys that touch the key giving c (each key's own
  // letter, not its long-press ones), in the order of alternatives: the
  // same row, then the row above, then the row below, each from left to
  // right.  Empty when no key gives c.  What a finger that slipped off c's
  // key types.
  std::vector<unsigned> touchingKeys(unsigned c) const;

  // Fills *codes with typed.size() positions of maxAlternatives codes each
  // (the layout of the dictionaries' typed codes): position p holds
  // alternatives(typed[p]) (firstAlternatives for p = 0), cut to
  // maxAlternatives, and then filler (0 for
  // the main dictionary, -1 for the context dictionary) in the free slots.
  void typedCodes(const std::vector<unsigned>& typed, int maxAlternatives, bool withNeighbours,
          int filler, std::vector<int>* codes) const;

  // Number of keys (gaps not counted).
  int keyCount() const { return static_cast<int>(m_keys.size()); }

 private:
  struct Key {
    std::vector<unsigned> letters;  // the key's letter, then its long-press letters
    int row;
    int column;
    double left;  // left edge in key widths
  };

  // The key that gives c, or -1.
  int keyOf(unsigned c) const;

  // The indexes of the keys touching key k, in the order of alternatives.
  std::vector<int> touching(int k) const;

  // Parses the letters of an "also" line into m_alsoByLetter; false when a
  // field is not UTF-8 or not one letter.
  bool parseAlso(const std::vector<std::string>& fields);

  // Empties the layout.
  void clear();

  std::vector<Key> m_keys;
  std::map<unsigned, int> m_keyByLetter;
  std::map<unsigned, std::vector<unsigned>> m_alsoByLetter;
};

}  // namespace kestarinconime

#endif  // KESTARIN_TOOLS_KEYBOARDLAYOUT_H
