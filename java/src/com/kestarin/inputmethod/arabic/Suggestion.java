// SPDX-License-Identifier: Apache-2.0
// One word a dictionary proposes, with its score.
package com.kestarin.inputmethod.arabic;

/**
 * A proposed word and its score. Higher scores are better; a list of
 * suggestions comes best first. Scores of the main and the context
 * dictionary are on different scales and are not meant to be compared.
 */
public final class Suggestion {
    private final String word;
    private final int score;

    public Suggestion(String word, int score) {
        if (word == null) {
            throw new NullPointerException("word");
        }
        this.word = word;
        this.score = score;
    }

    /** The word, in UTF-16. */
    public String word() {
        return word;
    }

    /** The score the search gave it. */
    public int score() {
        return score;
    }

    @Override
    public boolean equals(Object other) {
        if (!(other instanceof Suggestion)) {
            return false;
        }
        Suggestion that = (Suggestion) other;
        return score == that.score && word.equals(that.word);
    }

    @Override
    public int hashCode() {
        return word.hashCode() * 31 + score;
    }

    @Override
    public String toString() {
        return word + "=" + score;
    }
}
