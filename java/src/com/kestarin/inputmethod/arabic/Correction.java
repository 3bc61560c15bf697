// SPDX-License-Identifier: Apache-2.0
// One word of the correction search, with its score and the edits that led to it.
package com.kestarin.inputmethod.arabic;

/**
 * A word {@link MainDictionary#getCorrections} proposes: its score and the
 * edits between what was typed and the word, one bit per kind. 0 means the
 * word follows the keys pressed or their nearby keys.
 */
public final class Correction {
    /** The word has a letter that was not typed. */
    public static final int OMITTED = 1;
    /** A key was typed twice in a row. */
    public static final int DOUBLED = 2;
    /** A key was typed that the word does not have. */
    public static final int EXTRA = 4;
    /** Two neighbouring letters were typed in the other order. */
    public static final int SWAPPED = 8;

    private final String word;
    private final int score;
    private final int edits;

    public Correction(String word, int score, int edits) {
        if (word == null) {
            throw new NullPointerException("word");
        }
        this.word = word;
        this.score = score;
        this.edits = edits;
    }

    /** The word, in UTF-16. */
    public String word() {
        return word;
    }

    /** The score the search gave it; higher is better. */
    public int score() {
        return score;
    }

    /** The kinds of edit made, a bit each ({@link #OMITTED} ...), 0 for none. */
    public int edits() {
        return edits;
    }

    @Override
    public boolean equals(Object other) {
        if (!(other instanceof Correction)) {
            return false;
        }
        Correction that = (Correction) other;
        return score == that.score && edits == that.edits && word.equals(that.word);
    }

    @Override
    public int hashCode() {
        return (word.hashCode() * 31 + score) * 31 + edits;
    }

    @Override
    public String toString() {
        return word + "=" + score + (edits != 0 ? "/" + edits : "");
    }
}
