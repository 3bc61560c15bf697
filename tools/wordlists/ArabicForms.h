// SPDX-License-Identifier: Apache-2.0
// ArabicForms: the word forms that tools/make-wordlists.sh adds to the
// Arabic list, and the spellings that show a listed word to be a misspelling.
//
// inflect() applies productive rules of Arabic to a listed word: the
// feminine, dual, plural and accusative endings, the article (ال, and لل
// after the preposition lam), the proclitics و ف ب ل ك and their pairs, the
// pronoun suffixes, and for verbs the future prefix س and the past-tense
// endings. It over-generates on purpose: the script keeps only
// the forms that hunspell-ar accepts. variants() lists the other spellings of
// a word that differ in the hamza on an alef, a final heh or teh marbuta, or
// a final yeh or alef maksura: a word that hunspell-ar rejects while it
// accepts one of these is a misspelling of it (هذة for هذه, إصعد for اصعد).
#ifndef KESTARIN_TOOLS_WORDLISTS_ARABICFORMS_H
#define KESTARIN_TOOLS_WORDLISTS_ARABICFORMS_H

#include <string>
#include <vector>

namespace kestarinconime {

class ArabicForms {
 public:
  // One generated form and the rule that made it: "proclitic|ending|suffix"
  // with the pieces as added ("و|ات|ها", "ال||", "|ة|").
  struct Form {
    std::u32string word;
    std::string rule;
  };

  // Appends the forms of stem to *out (the stem itself not included). A stem
  // of fewer than two letters yields nothing. A stem that carries the article
  // takes proclitics only. No form holds three lams in a row.
  static void inflect(const std::u32string& stem, std::vector<Form>* out);

  // Appends to *out every other spelling of word that changes the alef forms
  // (ا أ إ آ) at up to four alef positions, and the final ه/ة and ي/ى.
  static void variants(const std::u32string& word, std::vector<std::u32string>* out);

 private:
  // The rules of inflect, before its filter.
  static void addForms(const std::u32string& stem, std::vector<Form>* out);
};

}  // namespace kestarinconime

#endif  // KESTARIN_TOOLS_WORDLISTS_ARABICFORMS_H
