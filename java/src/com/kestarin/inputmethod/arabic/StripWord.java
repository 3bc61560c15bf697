// SPDX-License-Identifier: Apache-2.0
// One word of the suggestion strip, with its score and where it comes from.
package com.kestarin.inputmethod.arabic;

/**
 * A word of the strip a {@link TypingSession} ranks. Scores are
 * thousandths of a natural-log probability, on one scale for every source;
 * higher is better.
 */
public final class StripWord {
    /** The word as typed. */
    public static final int SOURCE_TYPED = 0;
    /** A stored word whose letters differ from the keys pressed (a nearby key was meant). */
    public static final int SOURCE_CORRECTION = 1;
    /** A word learned after the words before the cursor. */
    public static final int SOURCE_NEXT_WORD = 2;
    /** A stored completion of the keys pressed. */
    public static final int SOURCE_COMPLETION = 3;

    private final String word;
    private final int score;
    private final int source;

    public StripWord(String word, int score, int source) {
        if (word == null) {
            throw new NullPointerException("word");
        }
        this.word = word;
        this.score = score;
        this.source = source;
    }

    /** The word, in UTF-16, lower case. */
    public String word() {
        return word;
    }

    /** Its score: higher is better. */
    public int score() {
        return score;
    }

    /** One of the {@code SOURCE_} constants. */
    public int source() {
        return source;
    }

    @Override
    public boolean equals(Object other) {
        if (!(other instanceof StripWord)) {
            return false;
        }
        StripWord that = (StripWord) other;
        return score == that.score && source == that.source && word.equals(that.word);
    }

    @Override
    public int hashCode() {
        return (word.hashCode() * 31 + score) * 31 + source;
    }

    @Override
    public String toString() {
        return word + " " + score + " " + source;
    }
}
