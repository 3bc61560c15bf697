// SPDX-License-Identifier: Apache-2.0
// The keyboard's typing session: one call per key press, committed word and
// cursor move, each answered with the suggestion strip.
package com.kestarin.inputmethod.arabic;

import java.util.ArrayList;
import java.util.Collections;
import java.util.List;

/**
 * The suggestion strip over the main dictionary and the learned words,
 * opened with {@link BinaryDictionary#openSession}. Every call that changes
 * what is at the cursor ({@link #keyPress}, {@link #deleteBackward},
 * {@link #commit}, {@link #moveCursor}) ranks the strip again and returns
 * it, best first.
 *
 * <p>Learning. A committed word is learned at once, after the one or two
 * words before it. The learned-words file is written in batches: at a
 * sentence end, after 16 unwritten words, when {@link #idle} finds two
 * seconds passed since the last commit, when any call finds the oldest
 * unwritten word ten seconds old, and at {@link #close}. A process killed
 * at any moment loses at most the last 16 committed words and never leaves
 * the file half-written. Call {@link #idle} from a timer a little over two
 * seconds after each commit. Calls on one session are serialised.
 */
public final class TypingSession extends NativeHandle {
    /** The most words a strip holds. */
    public static final int MAX_WORDS = 16;
    /** Slot width of a strip word, the longest word a strip returns. */
    public static final int MAX_WORD_LENGTH = 128;

    private final char[] words = new char[MAX_WORDS * MAX_WORD_LENGTH];
    private final int[] scores = new int[MAX_WORDS];
    private final int[] sources = new int[MAX_WORDS];

    TypingSession(int handle) {
        super(handle);
    }

    /**
     * A key press: {@code codes[0]} the key pressed, then the nearby keys
     * the finger may have meant (1 to {@link BinaryDictionary#MAX_ALTERNATIVES} codes).
     */
    public synchronized List<StripWord> keyPress(int[] codes) {
        if (codes.length < 1 || codes.length > BinaryDictionary.MAX_ALTERNATIVES) {
            throw new IllegalArgumentException(
                    "1 to " + BinaryDictionary.MAX_ALTERNATIVES + " codes");
        }
        BinaryDictionary.sessionKeyPressNative(handle(), codes, codes.length);
        return strip();
    }

    /** The last typed letter removed. */
    public synchronized List<StripWord> deleteBackward() {
        BinaryDictionary.sessionDeleteBackwardNative(handle());
        return strip();
    }

    /**
     * The word at the cursor is committed (a space, a tap on the strip):
     * it is learned with the recency stamp (the scale of
     * {@link ContextDictionary#learn}) and the strip is ranked for the next
     * word. {@code sentenceEnd}: the next word starts a sentence.
     */
    public synchronized List<StripWord> commit(CharSequence word, boolean sentenceEnd,
            int recency) {
        char[] units = word.toString().toCharArray();
        if (units.length > BinaryDictionary.MAX_SLOT_WIDTH) {
            throw new IllegalArgumentException(
                    "a word is at most " + BinaryDictionary.MAX_SLOT_WIDTH + " chars");
        }
        BinaryDictionary.sessionCommitWordNative(handle(), units, units.length, sentenceEnd,
                recency);
        return strip();
    }

    /**
     * The cursor moved: the word before it ({@code previous}, empty at a
     * sentence start), the one before that, and the letters of the word at
     * the cursor up to it. Nothing is learned.
     */
    public synchronized List<StripWord> moveCursor(CharSequence beforePrevious,
            CharSequence previous, CharSequence typed) {
        char[] two = beforePrevious.toString().toCharArray();
        char[] one = previous.toString().toCharArray();
        char[] letters = typed.toString().toCharArray();
        int limit = BinaryDictionary.MAX_SLOT_WIDTH;
        if (two.length > limit || one.length > limit || letters.length > limit) {
            throw new IllegalArgumentException("a word is at most " + limit + " chars");
        }
        BinaryDictionary.sessionMoveCursorNative(handle(), two, two.length, one, one.length,
                letters, letters.length);
        return strip();
    }

    /** The idle tick; returns the words whose learning is not yet in the file. */
    public synchronized int idle() {
        return BinaryDictionary.sessionIdleNative(handle());
    }

    /** Writes now; returns the words still unwritten (0 once written). */
    public synchronized int flush() {
        return BinaryDictionary.sessionFlushNative(handle());
    }

    /** Whether the keys pressed of the word at the cursor spell a stored word. */
    public synchronized boolean typedIsStored() {
        return BinaryDictionary.sessionTypedIsStoredNative(handle());
    }

    /** The strip as the last call left it, best first. */
    public synchronized List<StripWord> strip() {
        int count = BinaryDictionary.sessionStripNative(handle(), words, scores, sources,
                MAX_WORD_LENGTH, MAX_WORDS);
        if (count <= 0) {
            return Collections.emptyList();
        }
        List<StripWord> out = new ArrayList<StripWord>(count);
        for (int i = 0; i < count; i++) {
            out.add(new StripWord(SuggestionArrays.slot(words, i, MAX_WORD_LENGTH), scores[i],
                    sources[i]));
        }
        return out;
    }

    /** Writes what is unwritten and closes the session. */
    @Override
    void closeHandle(int openHandle) {
        BinaryDictionary.closeSessionNative(openHandle);
    }
}
