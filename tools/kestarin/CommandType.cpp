// SPDX-License-Identifier: Apache-2.0
// kestarin type IMAGE [--context DB] [options]: an interactive typing mode.
// The terminal goes into raw mode; every key press updates the typed word
// and redraws the screen with the suggestions of the main dictionary (and,
// with --context, of the context dictionary for the word after the last
// committed one). Enter or Space commits the typed word, a digit commits the
// suggestion of that number, Backspace deletes, Escape quits. Each committed
// word after the first is learned as a pair with the word before it.
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "Commands.h"
#include "ContextSupport.h"
#include "ImageFile.h"
#include "TypedInput.h"
#include "context/ContextDict.h"
#include "dictionary/StaticWordDictionary.h"
#include "strip/TypingSession.h"
#include "text/Utf8.h"
#include "tools/KeyboardLayout.h"
#include "tools/Terminal.h"

namespace kestarin_tool {

namespace {

using kestarinconime::KeyboardLayout;
using kestarinconime::Terminal;

const int kSlotWidth = 48;
// The help at the top of the screen, in pieces that wrap to the
// terminal's width (on one line of 78 columns on an 80-column terminal).
const char* const kHeaderPieces[] = {"kestarin type:", "Enter/Space commits,", "1-9 picks,",
                                     "Backspace deletes,", "Escape quits"};
// The width assumed when the terminal does not tell its own.
const int kDefaultColumns = 80;
const size_t kShownTextWords = 12;

struct TypeOptions {
  KeyOptions keys;
  std::string contextPath;  // --context DB; empty for none
  int recency = todayStamp();
  bool strip = false;  // --strip
  int maxWords = 5;
  int typedLetterMultiplier = kDefaultTypedLetterMultiplier;
  int fullWordMultiplier = kDefaultFullWordMultiplier;
};

struct Suggestion {
  std::vector<unsigned short> word;
  int score;
};

// The state of one typing session.
struct Session {
  TypeOptions options;
  kestarinconime::StaticWordDictionary* dictionary = nullptr;
  kestarinconime::ContextDict* context = nullptr;  // with --context only
  kestarinconime::TypingSession* typing = nullptr; // with --strip only
  std::vector<Suggestion> stripSuggestions;
  KeyboardLayout arabic;     // used for words that start with an Arabic letter
  KeyboardLayout latin;      // used for the others
  bool ownLayout = false;    // --layout given: arabic holds it, used for every word
  std::vector<std::string> text;          // committed words, UTF-8
  std::vector<unsigned short> previous;   // the last committed word
  std::vector<unsigned short> typed;      // the word being typed
  std::vector<Suggestion> mainSuggestions;
  std::vector<Suggestion> contextSuggestions;
  int committed = 0;
  int learned = 0;
};

// The UTF-8 form of UTF-16 units, for the screen.
std::string toUtf8(const std::vector<unsigned short>& units) {
  std::string out;
  kestarinconime::utf16ToUtf8(units.data(), (int)units.size(), &out);
  return out;
}

// Reads count suggestions out of the result arrays of a search.
void collect(const std::vector<unsigned short>& outWords, const std::vector<int>& scores, int count,
             std::vector<Suggestion>* out) {
  out->clear();
  for (int k = 0; k < count; k++) {
    const unsigned short* slot = &outWords[(size_t)k * kSlotWidth];
    int length = 0;
    while (length < kSlotWidth && slot[length] != 0) length++;
    out->push_back(Suggestion{std::vector<unsigned short>(slot, slot + length), scores[k]});
  }
}

// The layout for word: the one given with --layout, else the Arabic or the
// QWERTY one after the word's first letter.
const KeyboardLayout& layoutFor(const Session& session, const std::vector<unsigned short>& word) {
  if (session.ownLayout) return session.arabic;
  return startsWithArabicLetter(word) ? session.arabic : session.latin;
}

// Runs the main dictionary's search on the typed word.
void refreshMain(Session* session) {
  session->mainSuggestions.clear();
  if (session->typed.empty()) return;
  std::vector<std::vector<int>> alternatives;
  std::string problem;
  buildAlternatives(session->options.keys, layoutFor(*session, session->typed), session->typed,
                    &alternatives, &problem);
  std::vector<int> codes;
  int maxAlternatives;
  flattenCodes(alternatives, 0, &codes, &maxAlternatives);
  int maxWords = session->options.maxWords;
  std::vector<unsigned short> outWords((size_t)maxWords * kSlotWidth);
  std::vector<int> scores(maxWords);
  int count = session->dictionary->getSuggestions(codes.data(), (int)session->typed.size(),
                                                  outWords.data(), scores.data(), kSlotWidth,
                                                  maxWords, maxAlternatives);
  collect(outWords, scores, count, &session->mainSuggestions);
}

// Tells the session about the last typed letter (its key and nearby keys).
void pressLast(Session* session) {
  std::vector<std::vector<int>> alternatives;
  std::string problem;
  buildAlternatives(session->options.keys, layoutFor(*session, session->typed), session->typed,
                    &alternatives, &problem);
  if (alternatives.empty()) return;
  std::vector<int>& last = alternatives.back();
  session->typing->keyPress(last.data(), (int)last.size());
}

// Reads the session's strip into the strip row.
void refreshStrip(Session* session) {
  session->stripSuggestions.clear();
  const kestarinconime::SuggestionStrip& strip = session->typing->strip();
  for (int i = 0; i < strip.candidateCount() && i < session->options.maxWords; i++) {
    const kestarinconime::StripCandidate& c = strip.candidate(i);
    session->stripSuggestions.push_back(
        Suggestion{std::vector<unsigned short>(c.word, c.word + c.length), c.score});
  }
}

// Runs the context dictionary's search: the words learned after the
// previous word, beginning as typed (every one of them while nothing is
// typed yet). Before the first committed word there is no previous word:
// with letters typed the search offers the first words of the learned pairs
// that begin so, each once; with nothing typed there is nothing to ask.
void refreshContext(Session* session) {
  session->contextSuggestions.clear();
  if (session->context == nullptr) return;
  if (session->typed.empty() && session->previous.empty()) return;
  std::vector<std::vector<int>> alternatives;
  if (!session->typed.empty()) {
    std::string problem;
    buildAlternatives(session->options.keys, layoutFor(*session, session->typed), session->typed,
                      &alternatives, &problem);
  }
  for (const ContextSuggestion& s :
       contextSuggestions(session->context, session->previous, alternatives,
                          session->options.maxWords, session->options.recency)) {
    session->contextSuggestions.push_back(Suggestion{s.word, s.score});
  }
}

// The suggestions in the order of their numbers on the screen: the main
// dictionary's first, then the context dictionary's.
std::vector<const Suggestion*> numbered(const Session& session) {
  std::vector<const Suggestion*> all;
  for (const Suggestion& s : session.stripSuggestions) all.push_back(&s);
  for (const Suggestion& s : session.mainSuggestions) all.push_back(&s);
  for (const Suggestion& s : session.contextSuggestions) all.push_back(&s);
  return all;
}

// The terminal's width in columns; kDefaultColumns when it does not say.
int screenColumns() {
  struct winsize size;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return kDefaultColumns;
}

// The columns UTF-8 text takes: one a code point (the words shown hold no
// combining marks).
size_t columnsOf(const std::string& text) {
  size_t n = 0;
  for (unsigned char byte : text) n += (byte & 0xC0) != 0x80;
  return n;
}

// Joins pieces into lines of at most columns - 1 columns (the last column
// is left free, where a terminal would wrap), first with separator between
// them; a continued line starts with indent. A piece longer than a line
// gets one of its own.
std::vector<std::string> wrapPieces(const std::vector<std::string>& pieces,
                                    const std::string& separator, const std::string& indent,
                                    int columns) {
  std::vector<std::string> lines;
  const size_t room = columns > 1 ? (size_t)columns - 1 : 1;
  std::string line;
  for (const std::string& piece : pieces) {
    if (line.empty()) {
      line = piece;
    } else if (columnsOf(line) + columnsOf(separator) + columnsOf(piece) <= room) {
      line += separator + piece;
    } else {
      lines.push_back(line);
      line = indent + piece;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The rows of numbered suggestions, "label:  1 word (score)  2 ...",
// wrapped to the terminal's width.
std::vector<std::string> suggestionRows(const char* label, const std::vector<Suggestion>& list,
                                        size_t* number, int columns) {
  std::vector<std::string> pieces = {label};
  for (const Suggestion& s : list) {
    if (*number > 9) break;
    pieces.push_back(std::to_string((*number)++) + " " + toUtf8(s.word) + " (" +
                     std::to_string(s.score) + ")");
  }
  if (list.empty()) pieces.push_back("-");
  return wrapPieces(pieces, "  ", std::string(strlen(label), ' ') + "  ", columns);
}

// Adds one screen line, written in the display mode (isolates or visual
// order for the Arabic in it).
void appendLine(std::string* screen, const std::string& line) {
  *screen += kestarinconime::BidiText::apply(displayMode(), line);
  *screen += "\n";  // the terminal's output processing adds the carriage return
}

// Adds the text line, line followed by cursor, the cursor where the next
// letter will show (on the left of Arabic being typed).
void appendLineWithCursor(std::string* screen, const std::string& line, const std::string& cursor) {
  *screen += kestarinconime::BidiText::applyWithCursor(displayMode(), line, cursor);
  *screen += "\n";
}

// Redraws the whole screen: the help line, the text with the typed word
// and a cursor mark, and the numbered suggestions.
void draw(const Session& session) {
  std::string screen = "\033[H\033[J";
  const int columns = screenColumns();
  std::vector<std::string> header(std::begin(kHeaderPieces), std::end(kHeaderPieces));
  for (const std::string& line : wrapPieces(header, " ", "  ", columns)) appendLine(&screen, line);
  std::string line = "text: ";
  size_t first = session.text.size() > kShownTextWords ? session.text.size() - kShownTextWords : 0;
  if (first > 0) line += "... ";
  for (size_t i = first; i < session.text.size(); i++) line += session.text[i] + " ";
  line += toUtf8(session.typed);
  appendLineWithCursor(&screen, line, "_");
  size_t number = 1;
  if (session.typing != nullptr) {
    for (const std::string& row :
         suggestionRows("strip:", session.stripSuggestions, &number, columns)) {
      appendLine(&screen, row);
    }
    appendLine(&screen, "learned: " + countOf(session.learned, "word", "words"));
    fputs(screen.c_str(), stdout);
    fflush(stdout);
    return;
  }
  for (const std::string& row :
       suggestionRows("main:", session.mainSuggestions, &number, columns)) {
    appendLine(&screen, row);
  }
  if (session.context != nullptr) {
    for (const std::string& row :
         suggestionRows("next:", session.contextSuggestions, &number, columns)) {
      appendLine(&screen, row);
    }
    appendLine(&screen, "learned: " + countOf(session.learned, "word pair", "word pairs"));
  }
  fputs(screen.c_str(), stdout);
  fflush(stdout);
}

// Commits word: it joins the text and becomes the previous word; with a
// context database the pair (previous word, word) is learned.
void commit(Session* session, const std::vector<unsigned short>& word, bool sentenceEnd = false) {
  if (word.empty()) return;
  if (session->typing != nullptr) {
    session->typing->commitWord(word.data(), (int)word.size(), sentenceEnd,
                                session->options.recency);
    session->learned++;
    session->text.push_back(toUtf8(word) + (sentenceEnd ? "." : ""));
    session->typed.clear();
    session->committed++;
    return;
  }
  if (session->context != nullptr && !session->previous.empty() && storableInContext(word) &&
      storableInContext(session->previous)) {
    std::vector<unsigned short> first = session->previous;
    std::vector<unsigned short> second = word;
    session->context->AddWordPair(first.data(), (int)first.size(), second.data(),
                                  (int)second.size(), session->options.recency);
    session->learned++;
  }
  session->text.push_back(toUtf8(word));
  session->previous = word;
  session->typed.clear();
  session->committed++;
}

// Fills options from the arguments after IMAGE. Returns an empty string on
// success, else what is wrong.
std::string parseOptions(int argc, char** argv, TypeOptions* options) {
  for (int i = 1; i < argc; i++) {
    const char* option = argv[i];
    std::string problem;
    int keyOption = parseKeyOption(argc, argv, &i, &options->keys, &problem);
    if (keyOption == 0) keyOption = parseRecencyOption(argc, argv, &i, &options->recency, &problem);
    if (keyOption < 0) return problem;
    if (keyOption > 0) {
      if (!options->keys.extra.empty()) return "-n does not apply to type";
      continue;
    }
    if (strcmp(option, "--strip") == 0) {
      options->strip = true;
      continue;
    }
    if (strcmp(option, "--context") == 0) {
      if (i + 1 >= argc) return "--context needs a database";
      options->contextPath = argv[++i];
      continue;
    }
    int* number = nullptr;
    if (strcmp(option, "--max") == 0 || strcmp(option, "-w") == 0) {
      number = &options->maxWords;
    } else if (strcmp(option, "--typed-multiplier") == 0 || strcmp(option, "-t") == 0) {
      number = &options->typedLetterMultiplier;
    } else if (strcmp(option, "--full-multiplier") == 0 || strcmp(option, "-f") == 0) {
      number = &options->fullWordMultiplier;
    } else {
      return unexpectedArgument(option);
    }
    if (i + 1 >= argc) return std::string(option) + " needs a value";
    if (!parseInt(argv[++i], number)) return std::string(option) + " expects a number";
  }
  if (options->maxWords < 1 || options->maxWords > 9) return "--max must lie between 1 and 9";
  if (options->strip && options->contextPath.empty()) return "--strip needs --context";
  return "";
}

}  // namespace

// Loads the layouts, the image and the context database, then reads keys
// until Escape, Ctrl-C or the end of input; the terminal is put back as it
// was before the summary line is printed.
int runType(int argc, char** argv) {
  if (argc < 1) return usageError("type", "no image given");
  Session session;
  std::string problem = parseOptions(argc, argv, &session.options);
  if (!problem.empty()) return usageError("type", problem);

  std::string error;
  if (!session.options.keys.layoutPath.empty()) {
    session.ownLayout = true;
    if (!session.arabic.load(session.options.keys.layoutPath, &error)) return fail(error);
  } else {
    const unsigned short alef = 0x0627;
    if (!session.arabic.load(defaultLayoutPath(std::vector<unsigned short>(1, alef)), &error) ||
        !session.latin.load(defaultLayoutPath(std::vector<unsigned short>(1, 'a')), &error)) {
      return fail(error);
    }
  }
  std::string bytes;
  if (!readImage(argv[0], &bytes, &error)) return fail(error);
  kestarinconime::StaticWordDictionary dictionary(&bytes[0], session.options.typedLetterMultiplier,
                                                  session.options.fullWordMultiplier,
                                                  (int)bytes.size());
  if (!imagePassed(argv[0], dictionary.imageCheck, (int)bytes.size(), &error)) return fail(error);
  session.dictionary = &dictionary;
  kestarinconime::ContextDict* context = nullptr;
  if (session.options.strip) {
    if (!checkContextDatabase(session.options.contextPath, true, &error)) return fail(error);
    session.typing = new (std::nothrow) kestarinconime::TypingSession(
        reinterpret_cast<const unsigned char*>(bytes.data()), (int)bytes.size(),
        kestarinconime::StripWeights::fitted());
    if (session.typing == nullptr || !session.typing->open(session.options.contextPath.c_str())) {
      delete session.typing;
      return fail("out of memory");
    }
    refreshStrip(&session);
  } else if (!session.options.contextPath.empty()) {
    if (!checkContextDatabase(session.options.contextPath, true, &error)) return fail(error);
    context = new (std::nothrow) kestarinconime::ContextDict(session.options.typedLetterMultiplier,
                                                             session.options.fullWordMultiplier);
    if (context == nullptr) return fail("out of memory");
    context->initData(session.options.contextPath.c_str());
    session.context = context;
  }

  Terminal terminal(STDIN_FILENO);
  if (!terminal.enterRawMode(&error)) {
    delete context;
    return fail(error);
  }
  draw(session);
  for (;;) {
    unsigned c = 0;
    Terminal::Key key = terminal.readKey(&c);
    if (key == Terminal::kEscape || key == Terminal::kInterrupt || key == Terminal::kEndOfInput) {
      break;
    }
    if (key == Terminal::kEnter || key == Terminal::kSpace) {
      commit(&session, session.typed, key == Terminal::kEnter);
    } else if (key == Terminal::kBackspace) {
      if (!session.typed.empty()) {
        session.typed.pop_back();
        if (session.typing != nullptr) session.typing->deleteBackward();
      }
    } else if (key == Terminal::kCharacter && c >= '1' && c <= '9') {
      std::vector<const Suggestion*> all = numbered(session);
      size_t pick = c - '1';
      if (pick < all.size()) {
        std::vector<unsigned short> word = all[pick]->word;
        commit(&session, word);
      }
    } else if (key == Terminal::kCharacter && c <= 0xFFFF) {
      session.typed.push_back((unsigned short)c);
      if (session.typing != nullptr) pressLast(&session);
    }
    if (session.typing != nullptr) {
      refreshStrip(&session);
    } else {
      refreshMain(&session);
      refreshContext(&session);
    }
    draw(session);
  }
  terminal.restore();
  delete context;
  delete session.typing;  // writes what it learned
  printf("\n%s committed", countOf(session.committed, "word", "words").c_str());
  if (session.options.contextPath.empty()) {
    printf("\n");
  } else {
    printf(", %s learned into %s\n",
           countOf(session.learned, session.options.strip ? "word" : "word pair",
                   session.options.strip ? "words" : "word pairs").c_str(),
           session.options.contextPath.c_str());
  }
  return kExitOk;
}

}  // namespace kestarin_tool
