// SPDX-License-Identifier: Apache-2.0
// Fuzz target: sequences of myString operations, each applied both to a
// myString and to a std::string model, compared byte for byte after every
// step, with the string's own invariants (terminator, capacity against
// length, a block exactly when the capacity is not 0). Texts never contain
// the byte 0, so that the model needs no rule for embedded zeros.
#include <string.h>

#include <string>

#include "FuzzInput.h"
#include "containers/myString.h"

using kestarin_fuzz::FuzzInput;

namespace {

// A few distinct bytes, so that searches and trims meet matches often:
// ASCII, a capital, the pair separator and two Windows-1256 Arabic letters.
const char kBytes[] = {'a', 'b', 'c', ' ', 'A', ';', (char)0xC7, (char)0xE1};

// Draws the length first, then one byte per character. When the input runs out partway, the
// remaining characters become 'a', since a zero byte picks the first entry of kBytes.
std::string text(FuzzInput& in, int maxLength) {
  std::string t(in.range(0, maxLength), 'a');
  for (char& c : t) c = kBytes[in.byte() % sizeof kBytes];
  return t;
}

// Reads the string's fields as well as its public view, so a step fails at once when it leaves
// right text in a badly formed object. The text behind c_str() must be readable and terminated
// even when there is no block.
void checkSame(const myString& s, const std::string& model, const char* op) {
  FUZZ_CHECK(s.length() == model.size(), "%s: length %u, model %zu", op, s.length(), model.size());
  FUZZ_CHECK(memcmp(s.c_str(), model.data(), model.size()) == 0, "%s: bytes differ", op);
  FUZZ_CHECK(s.c_str()[s.length()] == 0, "%s: no terminator", op);
  FUZZ_CHECK((s.m_capacity == 0) == (s.m_data == nullptr), "%s: capacity %u with data %p", op,
             s.m_capacity, (void*)s.m_data);
  // Strictly below, because the terminator takes a byte of the block too: 5 characters need a
  // capacity of at least 6.
  if (s.m_capacity > 0) FUZZ_CHECK(s.m_length < s.m_capacity, "%s: length not below capacity", op);
  if (s.m_capacity == 0) FUZZ_CHECK(s.m_length == 0, "%s: text without a block", op);
}

// A start at or past the end finds nothing, even for an empty pattern. std::string::find would
// differ there: in "abc" it finds "" from 3 at 3, while this returns (unsigned int)-1, the value
// used for no match.
unsigned int modelIndexOf(const std::string& model, const std::string& pattern,
                          unsigned int start) {
  if (start >= model.size() || pattern.size() > model.size()) return (unsigned int)-1;
  size_t p = model.find(pattern, start);
  return p == std::string::npos ? (unsigned int)-1 : (unsigned int)p;
}

}  // namespace

// One string and its model live through all the steps, so each operation starts from whatever
// block and capacity the earlier ones left. A byte picks the operation, and its arguments come
// from the bytes after it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  myString s;
  std::string model;
  // Stopping at the end of the input matters: the zeros read after it would select case 0 again
  // and again and only append 'a'.
  for (int step = 0; step < 64 && !in.empty(); step++) {
    // The model's text stays short, so that one input runs quickly.
    if (model.size() > 512) {
      s.freeBuffer();
      model.clear();
    }
    // Taken after the reset above, as the cases derive their positions from it and it must match
    // the text they work on.
    unsigned int len = (unsigned int)model.size();
    switch (in.byte() % 24) {
      case 0: {
        char c = kBytes[in.byte() % sizeof kBytes];
        s.append(c);
        model += c;
        checkSame(s, model, "append(char)");
        break;
      }
      case 1: {
        std::string t = text(in, 12);
        // May exceed the text, which has at most 12 characters. The append must then stop at the
        // terminator: "abc" with n 14 adds 3 characters.
        unsigned int n = in.range(0, 14);
        s.append(t.c_str(), n);
        model += t.substr(0, n);
        checkSame(s, model, "append(text, n)");
        break;
      }
      case 2: {
        // Gives 0 to len + 1 at most, so both the end, where an insert appends, and one position
        // past it are tried.
        unsigned int pos = in.range(0, 255) % (len + 2);
        std::string t = text(in, 8);
        s.insert(pos, t.c_str(), (unsigned int)t.size());
        // Past the end the string must stay as it was. The model needs the test because
        // std::string::insert throws there.
        if (pos <= len) model.insert(pos, t);
        checkSame(s, model, "insert(pos, text, n)");
        break;
      }
      case 3: {
        unsigned int pos = in.range(0, 255) % (len + 2);
        myString other(text(in, 8).c_str());
        std::string otherText(other.c_str(), other.length());
        s.insert(pos, other);
        if (pos <= len) model.insert(pos, otherText);
        checkSame(s, model, "insert(pos, myString)");
        break;
      }
      case 4: {
        unsigned int pos = in.range(0, 255) % (len + 2);
        unsigned int count = in.range(0, 255) % (len + 2);
        s.remove(pos, count);
        // A count of 0 removes everything from pos on: "abcA" with pos 2 and count 0 becomes "ab".
        // A count that reaches past the end is cut to what is there.
        if (pos < len) model.erase(pos, count == 0 ? std::string::npos : count);
        checkSame(s, model, "remove");
        break;
      }
      case 5: {
        unsigned int pos = in.range(0, 255) % (len + 2);
        unsigned int count = in.range(0, 255) % (len + 2);
        std::string t = text(in, 8);
        s.replace(pos, count, t.c_str(), (unsigned int)t.size());
        // Modelled as a removal followed by an insertion: "abcA" with pos 1, count 2 and text ";;"
        // becomes "aA", then "a;;A". At pos == len nothing is removed and the text is appended; at
        // len + 1 nothing changes.
        if (pos < len) model.erase(pos, count == 0 ? std::string::npos : count);
        if (pos <= model.size()) model.insert(pos, t);
        checkSame(s, model, "replace");
        break;
      }
      case 6:
      case 7: {
        bool start = in.byte() % 2 == 0;
        bool null = in.byte() % 8 == 0;
        // A null argument stands for a single space.
        std::string t = null ? std::string(" ") : text(in, 3);
        const char* arg = null ? nullptr : t.c_str();
        if (start) {
          s.trimStart(arg);
        } else {
          s.trimEnd(arg);
        }
        // The size test keeps model.size() - t.size() from wrapping below zero. One occurrence at
        // most is removed, so trimming "a" from the start of "aab" leaves "ab".
        if (!model.empty() && model.size() >= t.size()) {
          if (start && model.compare(0, t.size(), t) == 0) {
            model.erase(0, t.size());
          } else if (!start && model.compare(model.size() - t.size(), t.size(), t) == 0) {
            model.erase(model.size() - t.size());
          }
        }
        checkSame(s, model, start ? "trimStart" : "trimEnd");
        break;
      }
      case 8: {
        std::string pattern = text(in, 4);
        unsigned int start = in.range(0, 255) % (len + 2);
        unsigned int got = s.indexOf(pattern.c_str(), start, (unsigned int)pattern.size());
        unsigned int want = modelIndexOf(model, pattern, start);
        FUZZ_CHECK(got == want, "indexOf: %u, model %u", got, want);
        break;
      }
      case 9: {
        std::string pattern = text(in, 3);
        int got = s.getOccurrence(pattern.c_str());
        int want = 0;
        // Searching on from at + 1 counts overlapping matches: "aa" occurs twice in "aaa". An
        // empty pattern counts once per character, and modelIndexOf ends the loop at the text's
        // end.
        for (unsigned int at = modelIndexOf(model, pattern, 0); at != (unsigned int)-1;
             at = modelIndexOf(model, pattern, at + 1)) {
          want++;
        }
        FUZZ_CHECK(got == want, "getOccurrence: %d, model %d", got, want);
        break;
      }
      case 10: {
        unsigned int start = in.range(0, 255) % (len + 3);
        unsigned int count = in.range(0, 255);
        myString sub(s, start, count);
        // Here a count of 0 gives an empty string, unlike in remove. A start past the end gives
        // one too, where std::string::substr would throw.
        checkSame(sub, start > len ? std::string() : model.substr(start, count), "substring");
        break;
      }
      case 11: {
        myString copy(s);
        checkSame(copy, model, "copy");
        myString assigned("zz");
        assigned = s;
        checkSame(assigned, model, "operator=(myString)");
        myString& alias = s;
        // Source and destination are the same object, so the text must not be released before it
        // has been copied.
        s = alias;
        checkSame(s, model, "self-assignment");
        break;
      }
      case 12: {
        std::string t = text(in, 16);
        bool null = in.byte() % 8 == 0;
        s = null ? (const char*)nullptr : t.c_str();
        model = null ? std::string() : t;
        checkSame(s, model, "operator=(text)");
        break;
      }
      case 13: {
        char c = kBytes[in.byte() % sizeof kBytes];
        s = c;
        model = std::string(1, c);
        checkSame(s, model, "operator=(char)");
        break;
      }
      case 14: {
        myString lower = s.toLower(), upper = s.toUpper();
        std::string l(model), u(model);
        // Only ASCII letters change; the two Arabic bytes lie outside both ranges, whether char is
        // signed or not.
        for (char& c : l) c = (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c;
        for (char& c : u) c = (c >= 'a' && c <= 'z') ? (char)(c - 32) : c;
        checkSame(lower, l, "toLower");
        checkSame(upper, u, "toUpper");
        checkSame(s, model, "receiver of toLower/toUpper");
        break;
      }
      case 15: {
        // In-place filling: reserve, write through c_str(), set the length.
        std::string t = text(in, 20);
        // Drops the old text, as the next check expects. The extra byte is for the terminator that
        // memcpy copies along.
        s.reserve((unsigned int)t.size() + 1);
        checkSame(s, std::string(), "reserve");
        memcpy(s.c_str(), t.c_str(), t.size() + 1);
        // Writing through c_str() does not update the length, so it is set by hand before the next
        // check.
        s.m_length = (unsigned int)strlen(s.c_str());
        model = t;
        checkSame(s, model, "in-place filling");
        break;
      }
      case 16: {
        if (in.byte() % 2) {
          s.squeeze();
        } else {
          // The size includes the terminator, so len + 1 is the smallest that keeps the whole
          // text.
          s.resize(len + 1 + in.range(0, 20));
        }
        checkSame(s, model, "squeeze/resize");
        break;
      }
      case 17: {
        // To UTF-16 and back gives the same bytes (none of them is 0).
        short* wide = s.c_strW();
        FUZZ_CHECK(wide != nullptr, "c_strW failed");
        // Each byte becomes exactly one 16-bit unit.
        FUZZ_CHECK(strlenw(wide) == (int)len, "strlenw %d, length %u", strlenw(wide), len);
        myString back(wide);
        checkSame(back, model, "myString(c_strW())");
        myString assigned("x");
        assigned = (const short*)wide;
        checkSame(assigned, model, "operator=(c_strW())");
        break;
      }
      case 18: {
        std::string t = text(in, 6);
        char c = kBytes[in.byte() % sizeof kBytes];
        myString other(t.c_str());
        // The results are temporaries and s must not change; if it did, a later step that compares
        // it with the model would show it.
        checkSame(s + c, model + c, "operator+(char)");
        checkSame(s + t.c_str(), model + t, "operator+(text)");
        checkSame(s + other, model + t, "operator+(myString)");
        checkSame(t.c_str() + s, t + model, "operator+(text, myString)");
        break;
      }
      case 19: {
        if (in.byte() % 2) {
          s.freeBuffer();
        } else {
          s.clear();
        }
        model.clear();
        checkSame(s, model, "freeBuffer/clear");
        break;
      }
      case 20: {
        int v = in.i32();
        // The low half goes through uint32_t so that a negative value does not sign-extend and
        // overwrite the high half with ones.
        long long w =
            (long long)(((unsigned long long)(uint32_t)in.i32() << 32) | (uint32_t)in.i32());
        char buffer[32];
        snprintf(buffer, sizeof buffer, "%d", v);
        checkSame(myString(v), buffer, "myString(int)");
        snprintf(buffer, sizeof buffer, "%lld", w);
        checkSame(myString(w), buffer, "myString(long long)");
        break;
      }
      case 21: {
        std::string t = text(in, 6);
        myString other(t.c_str());
        // strcmp compares bytes as unsigned, so 0xC7 sorts after every ASCII letter. Only the sign
        // of its result is used.
        int cmp = strcmp(model.c_str(), t.c_str());
        FUZZ_CHECK((s < other) == (cmp < 0), "operator<");
        FUZZ_CHECK((s == other) == (model == t), "operator==");
        break;
      }
      case 22: {
        unsigned int count = in.range(0, 20);
        char c = kBytes[in.byte() % sizeof kBytes];
        checkSame(myString(count, c), std::string(count, c), "myString(count, char)");
        checkSame(myString(c), std::string(1, c), "myString(char)");
        break;
      }
      default: {
        // An empty string has no valid index, and the modulo below would divide by zero.
        if (len > 0) {
          unsigned int pos = in.range(0, 255) % len;
          char c = kBytes[in.byte() % sizeof kBytes];
          s[pos] = c;
          model[pos] = c;
          // The const reference selects the const overload of operator[].
          const myString& view = s;
          FUZZ_CHECK(view[pos] == c, "operator[] const");
        }
        checkSame(s, model, "operator[]");
        break;
      }
    }
  }
  return 0;
}
