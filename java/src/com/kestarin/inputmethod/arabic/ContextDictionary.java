// SPDX-License-Identifier: Apache-2.0
// An open learned context dictionary: next-word suggestions and learning of
// word pairs, over a native ContextDict and its SQLite file.
package com.kestarin.inputmethod.arabic;

import java.io.File;
import java.util.Collections;
import java.util.List;

/**
 * The dictionary of learned word pairs, opened with
 * {@link BinaryDictionary#openContext}. Each pair the user commits is
 * learned with {@link #learn}, written to the database file at once and
 * found again after a reopen. A pair whose write fails (the file busy past
 * the busy timeout, a full disk) is written with the next write that goes
 * through, or at close; a close that cannot write keeps the pairs in a side
 * file beside the database, merged by the next open.
 * {@link #pairsReachTheFile} tells whether learning reaches the file. Calls
 * on one dictionary are serialised.
 */
public final class ContextDictionary extends NativeHandle {
    /** Slot width used by {@link #getSuggestions}, the terminating zero included. */
    public static final int MAX_WORD_LENGTH = 48;
    /** The most suggestions one search returns. */
    public static final int MAX_WORDS = 127;

    /** What the native side appends to the database path for its side file. */
    static final String SIDE_FILE_SUFFIX = "-unwritten";

    private final String databasePath;

    ContextDictionary(int handle, String databasePath) {
        super(handle);
        this.databasePath = databasePath;
    }

    /**
     * Whether the pairs learned reach the database file. False when the file
     * is missing or cannot be read or written, when its folder cannot be
     * written (SQLite writes its journal there), or when an earlier close
     * could not write and left its pairs in the side file beside the
     * database ({@code databasePath + "-unwritten"}), which the next open
     * that can write the file merges. Learning goes on in memory either
     * way; an app may tell the user, or free space, when this says false.
     */
    public synchronized boolean pairsReachTheFile() {
        File file = new File(databasePath);
        File folder = file.getAbsoluteFile().getParentFile();
        return file.isFile() && file.canRead() && file.canWrite() && folder != null
                && folder.canWrite() && !new File(databasePath + SIDE_FILE_SUFFIX).exists();
    }

    /**
     * Learns that {@code second} was committed after {@code first}: the
     * pair's count goes up by one and its recency becomes {@code recency}.
     * Returns false when the dictionary is closed.
     *
     * <p>The stamp is the keyboard's to choose, but the dictionary holds it
     * in 16 bits read with the sign, so it must stay within -32768 to 32767
     * for the life of the database file. Use the number of days since a
     * fixed date (the {@code kestarin} tool counts days since 2025-01-01,
     * which stays in range until 2114), not a count of committed words,
     * which passes 32,767 within days of typing. A stamp past the range
     * wraps (40,000 is held as -25,536): its pairs then score as if learned
     * more than 1000 stamps ago, below every recent pair.
     *
     * <p>A pair with a word the dictionary's one-byte alphabet cannot hold
     * (letters beyond the 37 Arabic ones of Windows-1256 and Latin-1, such as
     * Persian or Urdu letters, Arabic-Indic digits, emoji, or the characters
     * {@code ;}, {@code *} and {@code ?}), or with a word longer than 128
     * chars, is not learned; the Arabic combining marks (harakat) are
     * dropped from the words first.
     */
    public synchronized boolean learn(CharSequence first, CharSequence second, int recency) {
        if (!isOpen()) {
            return false;
        }
        char[] one = first.toString().toCharArray();
        char[] two = second.toString().toCharArray();
        BinaryDictionary.addWordPairNative(handle(), one, one.length, two, two.length, recency);
        return true;
    }

    /**
     * Returns the learned words that followed {@code previousWord} and begin
     * like the typed keys, best first; with an empty previous word, the first
     * words of learned pairs. {@code keys[p]} holds the codes of typed
     * position p, the key pressed first; the alternatives of the last
     * position widen the search. At least one typed position is needed; for
     * the words that follow before anything is typed, see {@link #nextWords}.
     * A previous word longer than {@link BinaryDictionary#MAX_SLOT_WIDTH}
     * chars finds nothing.
     *
     * @param keys 1 to {@link BinaryDictionary#MAX_TYPED_LENGTH} positions of at most
     *     {@link BinaryDictionary#MAX_ALTERNATIVES} codes
     * @param capitalise whether to raise the first letter of the suggestions
     * @param maxWords how many suggestions at most, 1 to {@link #MAX_WORDS}
     * @param currentRecency the stamp of now, in the scale passed to {@link #learn}
     *     (and in its range, -32768 to 32767). A pair stamped up to 1000
     *     after it scores less than its count alone and is left out when its
     *     score is not above zero; one stamped more than 1000 after it
     *     scores as if learned long ago.
     * @throws IllegalArgumentException when a size is outside these limits
     */
    public synchronized List<Suggestion> getSuggestions(CharSequence previousWord, int[][] keys,
            boolean capitalise, int maxWords, int currentRecency) {
        if (keys.length == 0) {
            throw new IllegalArgumentException("at least one typed position is needed");
        }
        SuggestionArrays.checkMaxWords(maxWords, MAX_WORDS);
        int width = SuggestionArrays.maxAlternatives(keys);
        // A code of -1 (65535 after conversion) ends the alternatives.
        int[] codes = SuggestionArrays.pack(keys, width, -1);
        char[] previous = previousWord.toString().toCharArray();
        char[] words = new char[maxWords * MAX_WORD_LENGTH];
        int[] scores = new int[maxWords];
        int count = BinaryDictionary.getSuggestionsContextNative(handle(), codes, keys.length,
                capitalise, previous, previous.length, words, scores, MAX_WORD_LENGTH, maxWords,
                width, currentRecency);
        if (count <= 0) {
            return Collections.emptyList();
        }
        return SuggestionArrays.unpack(words, scores, MAX_WORD_LENGTH, count);
    }

    /**
     * Returns the learned words that followed {@code previousWord}, best
     * first, before any letter of the next word is typed (right after a
     * space, say). A word scores twice its recency and frequency term, as
     * in {@link #getSuggestions}, with no typed-letter or full-word factor.
     *
     * @param previousWord the word committed last; must not be empty
     * @param maxWords how many suggestions at most, 1 to {@link #MAX_WORDS}
     * @param currentRecency the stamp of now, in the scale passed to {@link #learn}
     */
    public synchronized List<Suggestion> nextWords(CharSequence previousWord, int maxWords,
            int currentRecency) {
        if (previousWord.length() == 0) {
            throw new IllegalArgumentException("a previous word is needed");
        }
        SuggestionArrays.checkMaxWords(maxWords, MAX_WORDS);
        char[] previous = previousWord.toString().toCharArray();
        char[] words = new char[maxWords * MAX_WORD_LENGTH];
        int[] scores = new int[maxWords];
        int count = BinaryDictionary.getSuggestionsContextNative(handle(), new int[0], 0, false,
                previous, previous.length, words, scores, MAX_WORD_LENGTH, maxWords, 1,
                currentRecency);
        if (count <= 0) {
            return Collections.emptyList();
        }
        return SuggestionArrays.unpack(words, scores, MAX_WORD_LENGTH, count);
    }

    /** Closes the dictionary; the database file stays. */
    @Override
    void closeHandle(int openHandle) {
        BinaryDictionary.closeContextNative(openHandle);
    }
}
