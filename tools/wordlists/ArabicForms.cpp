// SPDX-License-Identifier: Apache-2.0
// ArabicForms: the inflection rules and the spelling variants (see the
// header for what they are for).
#include "tools/wordlists/ArabicForms.h"

#include <algorithm>

#include "text/Utf8.h"

namespace kestarinconime {

namespace {

const char32_t kAlef = 0x0627, kAlefHamzaAbove = 0x0623, kAlefHamzaBelow = 0x0625,
               kAlefMadda = 0x0622;
const char32_t kLam = 0x0644, kTehMarbuta = 0x0629, kTeh = 0x062A, kHeh = 0x0647;
const char32_t kYeh = 0x064A, kAlefMaksura = 0x0649, kHamza = 0x0621;

bool isAlef(char32_t c) {
  return c == kAlef || c == kAlefHamzaAbove || c == kAlefHamzaBelow || c == kAlefMadda;
}

// The code points of a UTF-8 literal of this file.
std::u32string u(const char* text) {
  std::u32string out;
  std::string bytes(text);
  size_t pos = 0;
  while (pos < bytes.size()) out.push_back(decodeUtf8(bytes.data(), bytes.size(), &pos));
  return out;
}

std::string utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) appendUtf8(c, &out);
  return out;
}

// The stem as it stands before a pronoun suffix: teh marbuta becomes teh,
// alef maksura becomes alef.
std::u32string beforeSuffix(const std::u32string& s) {
  std::u32string out = s;
  if (out.back() == kTehMarbuta) out.back() = kTeh;
  else if (out.back() == kAlefMaksura) out.back() = kAlef;
  return out;
}

// Prefixes word with the article after the given proclitic. After the
// preposition lam the article loses its alef (ل + المسافة: للمسافة), and
// before a word that starts with lam its lam merges too (ل + اللغة: للغة).
std::u32string withArticle(const std::u32string& proclitic, const std::u32string& word) {
  bool lam = !proclitic.empty() && proclitic.back() == kLam;
  if (!lam) return proclitic + u("ال") + word;
  if (word[0] == kLam) return proclitic + word;
  return proclitic + u("ل") + word;
}

}  // namespace

// Endings first (the feminine, dual, plural and accusative forms of the
// stem), the future prefix and the past-tense endings of a verb, then for
// each ending the article with its proclitics, the bare proclitics, and the
// pronoun suffixes with the proclitics و ب ل.
void ArabicForms::inflect(const std::u32string& stem, std::vector<Form>* out) {
  size_t first = out->size();
  addForms(stem, out);
  // Arabic never writes three lams in a row (ل + للقراءة is للقراءة again);
  // hunspell-ar accepts some such forms, so they are not offered to it.
  const std::u32string threeLams = u("للل");
  out->erase(std::remove_if(out->begin() + static_cast<long>(first), out->end(),
                            [&threeLams](const Form& f) {
                              return f.word.find(threeLams) != std::u32string::npos;
                            }),
             out->end());
}

// The forms before the three-lam filter of inflect.
void ArabicForms::addForms(const std::u32string& stem, std::vector<Form>* out) {
  if (stem.size() < 2) return;
  static const char* const kProclitics[] = {"",   "و",  "ف",  "ب",  "ل", "ك",
                                            "وب", "ول", "فب", "فل", "وك"};
  static const char* const kArticleProclitics[] = {"",  "و",  "ف",  "ب",  "ل",
                                                   "ك", "وب", "ول", "فب", "فل"};
  static const char* const kSuffixProclitics[] = {"", "و", "ب", "ل"};
  static const char* const kPronouns[] = {"ه",  "ها",  "هم", "هما", "هن", "ك",
                                          "كم", "كما", "كن", "نا",  "ي"};

  if (stem.size() >= 4 && stem[0] == kAlef && stem[1] == kLam) {
    std::u32string bare = stem.substr(2);
    for (const char* p : kArticleProclitics) {
      if (*p == 0) continue;
      out->push_back(Form{withArticle(u(p), bare), utf8(u(p)) + "|ال|"});
    }
    return;
  }

  struct Ending {
    std::u32string word;
    std::string name;
    bool takesPronoun;
  };
  std::vector<Ending> endings;
  endings.push_back(Ending{stem, "", true});
  char32_t last = stem.back();
  if (last == kTehMarbuta) {
    std::u32string base = stem.substr(0, stem.size() - 1);
    endings.push_back(Ending{base + u("ات"), "ات", true});
    endings.push_back(Ending{base + u("تان"), "تان", false});
    endings.push_back(Ending{base + u("تين"), "تين", false});
  } else if (last != kAlef && last != kAlefMaksura && last != kHamza && !isAlef(last)) {
    endings.push_back(Ending{stem + u("ة"), "ة", true});
    endings.push_back(Ending{stem + u("ات"), "ات", true});
    endings.push_back(Ending{stem + u("ان"), "ان", false});
    endings.push_back(Ending{stem + u("ين"), "ين", false});
    endings.push_back(Ending{stem + u("ون"), "ون", false});
    endings.push_back(Ending{stem + u("ا"), "ا", false});
    endings.push_back(Ending{stem + u("ي"), "ي", false});
    endings.push_back(Ending{stem + u("ية"), "ية", true});
  }
  // A verb: the future prefix before an imperfect (سيخرج), and the endings
  // of the past tense (ضغطت، ضغطوا).
  char32_t first = stem[0];
  if (first == kYeh || first == kTeh || first == 0x0646 || first == kAlefHamzaAbove) {
    for (const char* p : {"س", "وس", "فس"}) out->push_back(Form{u(p) + stem, utf8(u(p)) + "||"});
  }
  if (last != kTehMarbuta && last != kAlefMaksura && !isAlef(last)) {
    for (const char* v : {"ت", "تم", "نا", "وا"}) {
      for (const char* p : {"", "و", "ف"})
        out->push_back(Form{u(p) + stem + u(v), utf8(u(p)) + "|" + v + "|"});
    }
  }
  for (const Ending& e : endings) {
    for (const char* p : kArticleProclitics) {
      out->push_back(Form{withArticle(u(p), e.word), utf8(u(p)) + "|ال" + e.name + "|"});
    }
    for (const char* p : kProclitics) {
      if (*p == 0 && e.name.empty()) continue;  // the stem itself
      out->push_back(Form{u(p) + e.word, utf8(u(p)) + "|" + e.name + "|"});
    }
    if (!e.takesPronoun) continue;
    // ية and ة take their suffixes through teh.
    std::u32string base = beforeSuffix(e.word);
    for (const char* p : kSuffixProclitics) {
      for (const char* s : kPronouns) {
        out->push_back(Form{u(p) + base + u(s), utf8(u(p)) + "|" + e.name + "|" + s});
      }
    }
  }
}

// Tries every alef form at each of the first four alef positions, each with
// and without the final letter swapped.
void ArabicForms::variants(const std::u32string& word, std::vector<std::u32string>* out) {
  if (word.empty()) return;
  std::vector<size_t> alefs;
  for (size_t i = 0; i < word.size() && alefs.size() < 4; i++) {
    if (isAlef(word[i])) alefs.push_back(i);
  }
  const char32_t forms[4] = {kAlef, kAlefHamzaAbove, kAlefHamzaBelow, kAlefMadda};
  std::vector<std::u32string> spellings(1, word);
  for (size_t at : alefs) {
    std::vector<std::u32string> next;
    for (const std::u32string& s : spellings) {
      for (char32_t f : forms) {
        std::u32string t = s;
        t[at] = f;
        next.push_back(t);
      }
    }
    spellings.swap(next);
  }
  size_t count = spellings.size();
  for (size_t i = 0; i < count; i++) {
    std::u32string t = spellings[i];
    char32_t& end = t.back();
    if (end == kHeh) end = kTehMarbuta;
    else if (end == kTehMarbuta) end = kHeh;
    else if (end == kYeh) end = kAlefMaksura;
    else if (end == kAlefMaksura) end = kYeh;
    else continue;
    spellings.push_back(t);
  }
  for (const std::u32string& s : spellings) {
    if (s != word && std::find(out->begin(), out->end(), s) == out->end()) out->push_back(s);
  }
}

}  // namespace kestarinconime
