// SPDX-License-Identifier: Apache-2.0
// Word list parsing, trie building and image layout for the dictionary
// compiler.
#include "dictionary/DictionaryCompiler.h"

#include <stdio.h>

#include <algorithm>

#include "text/UnicodeHelper.h"
#include "text/Utf8.h"

namespace kestarinconime {

namespace {

// A node's child count is one byte.
const size_t kMaxChildren = kMaxNodeEntries;

// "line N: " + what, or just what for line 0.
std::string lineError(int line, const std::string& what) {
  if (line <= 0) return what;
  char prefix[32];
  snprintf(prefix, sizeof prefix, "line %d: ", line);
  return prefix + what;
}

std::string codePointName(unsigned int unit) {
  char name[16];
  snprintf(name, sizeof name, "U+%04X", unit);
  return name;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Parses a frequency field: optional blanks around 1 to 3 decimal digits
// worth 0 to 255. Returns -1 when the field is anything else.
int parseFrequency(const std::string& field) {
  size_t begin = 0;
  size_t end = field.size();
  while (begin < end && isBlank(field[begin])) begin++;
  while (end > begin && isBlank(field[end - 1])) end--;
  // Three characters at most keeps value at 999 or below, so the multiplication cannot overflow
  // however long the field is. Leading zeros pass ("007" gives 7), while "256", "+5" and "1 2"
  // give -1.
  if (begin == end || end - begin > 3) return -1;
  int value = 0;
  for (size_t i = begin; i < end; i++) {
    if (field[i] < '0' || field[i] > '9') return -1;
    value = value * 10 + (field[i] - '0');
  }
  return value <= 255 ? value : -1;
}

}  // namespace

DictionaryCompiler::DictionaryCompiler() : m_words(0) {
  // Node 0 is the root and must exist before any word is added: addWord starts its descent there,
  // and compile works from it. With no words it stays empty, and the image is its single count
  // byte.
  m_nodes.push_back(Node{std::vector<Entry>(), 0});
}

bool DictionaryCompiler::addWordList(const std::string& text, std::string* error) {
  size_t start = 0;
  int line = 0;
  while (start < text.size()) {
    size_t newline = text.find('\n', start);
    // A last line without a newline ends at the end of the text; start then becomes size + 1,
    // which ends the loop.
    if (newline == std::string::npos) newline = text.size();
    std::string content = text.substr(start, newline - start);
    start = newline + 1;
    line++;
    if (!content.empty() && content.back() == '\r') content.pop_back();
    // The '#' counts only in the first column. A line with a blank before it is read as a word
    // line.
    if (!content.empty() && content[0] == '#') continue;
    // all_of is true for an empty range, so empty lines are skipped here too. They have already
    // been counted, which keeps the line numbers in errors true to the text.
    if (std::all_of(content.begin(), content.end(), isBlank)) continue;

    size_t tab = content.find('\t');
    // The second tab has to be refused here: isBlank takes a tab as a blank, so parseFrequency
    // would trim a trailing one and accept the line.
    if (tab == std::string::npos || tab == 0 || content.find('\t', tab + 1) != std::string::npos) {
      *error = lineError(line, "expected word<TAB>frequency");
      return false;
    }
    int frequency = parseFrequency(content.substr(tab + 1));
    if (frequency < 0) {
      *error = lineError(line, "frequency must be a whole number from 0 to 255");
      return false;
    }
    std::vector<unsigned short> units;
    // Only the bytes before the tab are converted, and they are not trimmed: a blank next to the
    // word becomes part of it.
    if (!utf8ToUtf16(content.data(), tab, &units)) {
      *error = lineError(line, "the word is not valid UTF-8");
      return false;
    }
    if (!addWord(units, frequency, line, error)) return false;
  }
  return true;
}

int DictionaryCompiler::childFor(int node, unsigned short character) {
  // Entries stay in order of arrival until computeBest sorts them. The result is an index, not a
  // pointer, because push_back may move the entries; it holds only until the next sort.
  std::vector<Entry>& entries = m_nodes[node].entries;
  for (size_t i = 0; i < entries.size(); i++) {
    if (entries[i].character == character) return static_cast<int>(i);
  }
  if (entries.size() >= kMaxChildren) return -1;
  entries.push_back(Entry{character, false, 0, 0, -1, 0});
  return static_cast<int>(entries.size()) - 1;
}

// A refused word leaves the trie as it was. The checks on the word come before the descent, and
// the two failures during it arise only on a path that already existed: a node created for this
// word is empty, so it is neither full nor holds a terminal entry.
bool DictionaryCompiler::addWord(const std::vector<unsigned short>& word, int frequency,
                                 int line, std::string* error) {
  if (word.empty()) {
    *error = lineError(line, "empty word");
    return false;
  }
  if (static_cast<int>(word.size()) > kMaxCompiledWordLength) {
    char text[64];
    snprintf(text, sizeof text, "word longer than %d UTF-16 units", kMaxCompiledWordLength);
    *error = lineError(line, text);
    return false;
  }
  if (frequency < 0 || frequency > 255) {
    *error = lineError(line, "frequency must be a whole number from 0 to 255");
    return false;
  }
  UnicodeHelper helper;
  std::vector<unsigned short> stored(word.size());
  for (size_t i = 0; i < word.size(); i++) {
    unsigned short unit = word[i];
    if (unit < 0x20) {
      *error = lineError(line, "control character " + codePointName(unit) + " in the word");
      return false;
    }
    stored[i] = static_cast<unsigned short>(helper.UnicodeToAnsi1256(unit));
    // The image holds no code page tag: a byte value of an Arabic letter
    // always reads back as that letter.
    int readBack = helper.Ansi1256ToUnicode(stored[i]);
    if (readBack != unit) {
      *error = lineError(line, "character " + codePointName(unit) +
                                   " cannot be stored: the image would give it back as " +
                                   codePointName(static_cast<unsigned int>(readBack)));
      return false;
    }
  }

  int node = 0;
  for (size_t i = 0; i < stored.size(); i++) {
    int k = childFor(node, stored[i]);
    if (k < 0) {
      *error = lineError(line, "more than 255 different characters follow the same beginning");
      return false;
    }
    if (i + 1 == stored.size()) {
      Entry& last = m_nodes[node].entries[k];
      if (last.terminal) {
        char text[64];
        snprintf(text, sizeof text, "duplicate of the word on line %d", last.line);
        *error = lineError(line, text);
        return false;
      }
      // The entry may already have a child when a longer word came first: with "cart" stored,
      // adding "car" only marks the existing r entry and leaves its child alone.
      last.terminal = true;
      last.frequency = frequency;
      last.line = line;
      break;
    }
    // Nodes are reached by index at each step because this push_back may move the whole of
    // m_nodes, which would leave a reference taken before it dangling.
    if (m_nodes[node].entries[k].child < 0) {
      m_nodes.push_back(Node{std::vector<Entry>(), 0});
      m_nodes[node].entries[k].child = static_cast<int>(m_nodes.size()) - 1;
    }
    node = m_nodes[node].entries[k].child;
  }
  m_words++;
  return true;
}

// Sets best on every entry below node and sorts each node's entries by it.
// Returns the best frequency of node's whole subtree (-1 when it is empty).
int DictionaryCompiler::computeBest(int node) {
  // -1 ranks below a real frequency of 0, so an entry that ends no word takes its best from its
  // child alone. The recursion goes no deeper than the longest word, which addWord limits.
  int nodeBest = -1;
  for (Entry& entry : m_nodes[node].entries) {
    entry.best = entry.terminal ? entry.frequency : -1;
    if (entry.child >= 0) entry.best = std::max(entry.best, computeBest(entry.child));
    nodeBest = std::max(nodeBest, entry.best);
  }
  std::vector<Entry>& entries = m_nodes[node].entries;
  // Characters are unique within a node, so the tie-break leaves no two entries equal and the
  // order does not depend on the order of the word list. Bests of c 90, b 200 and a 90 come out as
  // b, a, c. Child indices point into m_nodes and survive the sort.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.best != b.best) return a.best > b.best;
    return a.character < b.character;
  });
  return nodeBest;
}

// Gives every node its offset, depth first in entry order, each node after
// its parent. Fails when a child node would start past kMaxImageAddress.
bool DictionaryCompiler::layOut(std::string* error) {
  long long next = 0;
  std::vector<int> stack(1, 0);
  while (!stack.empty()) {
    int node = stack.back();
    stack.pop_back();
    m_nodes[node].offset = next;
    // The root is exempt because no entry stores its address. Only the start of a node is limited,
    // since that is what a parent's entry records; the entries of the last node may run past the
    // limit.
    if (node != 0 && next > kMaxImageAddress) {
      char text[160];
      snprintf(text, sizeof text,
               "image too large: a node would start at offset %lld, past the 22-bit "
               "address limit (%d)",
               next, kMaxImageAddress);
      *error = text;
      return false;
    }
    next += 1;
    const std::vector<Entry>& entries = m_nodes[node].entries;
    for (const Entry& entry : entries) {
      next += imageEntrySize(entry.character, entry.terminal);
    }
    // Pushed last to first, so that the first entry's child is popped next and its whole subtree
    // is laid out before the second entry's child. Counting down with i-- > 0 also copes with an
    // empty node, as size_t cannot go below 0.
    for (size_t i = entries.size(); i-- > 0;) {
      if (entries[i].child >= 0) stack.push_back(entries[i].child);
    }
  }
  return true;
}

// Writes every node at its offset (ImageFormat.h encodes each entry).
void DictionaryCompiler::emit(std::vector<unsigned char>* image) const {
  // The nodes in m_nodes stand in order of creation, not of offset, so the image's length is the
  // furthest end found over all of them. The sizes must be summed as in layOut, or nodes would
  // overlap.
  long long size = 0;
  for (const Node& node : m_nodes) {
    long long end = node.offset + 1;
    for (const Entry& entry : node.entries) {
      end += imageEntrySize(entry.character, entry.terminal);
    }
    size = std::max(size, end);
  }
  image->assign(static_cast<size_t>(size), 0);
  std::vector<unsigned char>& out = *image;
  for (const Node& node : m_nodes) {
    size_t q = static_cast<size_t>(node.offset);
    // The scrambling takes the byte's offset as well as its value, so a node's bytes are valid
    // only at the place layOut gave it. The count fits one byte because childFor stops at
    // kMaxChildren.
    out[q] = scrambleImageByte(static_cast<unsigned int>(node.entries.size()), q);
    q++;
    for (const Entry& entry : node.entries) {
      // Address 0 can mean "no child" because offset 0 belongs to the root, which is never a
      // child. The cast is lossless: layOut has refused offsets past kMaxImageAddress.
      int address = entry.child >= 0 ? static_cast<int>(m_nodes[entry.child].offset) : 0;
      q = encodeImageEntry(out.data(), q, ImageEntry{entry.character, entry.terminal, address,
                                                    entry.terminal ? entry.frequency : 0});
    }
  }
}

// The order matters: layOut follows the entry order that computeBest sets, and emit writes the
// offsets that layOut assigns. Each run works out bests and offsets afresh, so more words may be
// added and compile called again. When layOut fails, *image is left untouched.
bool DictionaryCompiler::compile(std::vector<unsigned char>* image, std::string* error) {
  computeBest(0);
  if (!layOut(error)) return false;
  emit(image);
  return true;
}

}  // namespace kestarinconime
