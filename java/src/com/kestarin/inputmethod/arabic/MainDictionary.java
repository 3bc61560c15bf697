// SPDX-License-Identifier: Apache-2.0
// An open main word dictionary: suggestions for the keys typed so far and
// word checks, over a native StaticWordDictionary.
package com.kestarin.inputmethod.arabic;

import java.util.ArrayList;
import java.util.List;

/**
 * The read-only main word dictionary of the keyboard, opened with
 * {@link BinaryDictionary#openMain}. Close it when the keyboard no longer
 * needs it; the calls of a closed dictionary return nothing. Calls on one
 * dictionary are serialised, so a close never runs under a search.
 */
public final class MainDictionary extends NativeHandle {
    /** Slot width used by {@link #getSuggestions(int[][], int)}, the terminating zero included. */
    public static final int MAX_WORD_LENGTH = 48;
    /** The most suggestions one search returns. */
    public static final int MAX_WORDS = 127;

    MainDictionary(int handle) {
        super(handle);
    }

    /**
     * Returns the most likely words for the keys typed so far, best first.
     * {@code keys[p]} holds the codes of typed position p: the key pressed
     * first, then the nearby keys that might have been meant. With no typed
     * position only one-letter words come back.
     *
     * @param keys at most {@link BinaryDictionary#MAX_TYPED_LENGTH} positions of at most
     *     {@link BinaryDictionary#MAX_ALTERNATIVES} codes
     * @param maxWords how many suggestions at most, 1 to {@link #MAX_WORDS}
     * @throws IllegalArgumentException when a size is outside these limits
     */
    public synchronized List<Suggestion> getSuggestions(int[][] keys, int maxWords) {
        SuggestionArrays.checkMaxWords(maxWords, MAX_WORDS);
        int width = SuggestionArrays.maxAlternatives(keys);
        // A code of 0 ends a position's list for the main dictionary.
        int[] codes = SuggestionArrays.pack(keys, width, 0);
        char[] words = new char[maxWords * MAX_WORD_LENGTH];
        int[] scores = new int[maxWords];
        int count = BinaryDictionary.getSuggestionsNative(handle(), codes, keys.length, words,
                scores, MAX_WORD_LENGTH, maxWords, width);
        return SuggestionArrays.unpack(words, scores, MAX_WORD_LENGTH, count);
    }

    /**
     * Like {@link #getSuggestions(int[][], int)}, and also the words that one
     * edit (two for words of ten letters or more) leads to: a letter left
     * out, a letter typed twice, one letter too many, two letters exchanged.
     * Each edit halves a word's score, so a word that follows the keys ranks
     * above an edited word of the same frequency.
     *
     * @throws IllegalArgumentException when a size is outside the limits of
     *     {@link #getSuggestions(int[][], int)}
     */
    public synchronized List<Correction> getCorrections(int[][] keys, int maxWords) {
        SuggestionArrays.checkMaxWords(maxWords, MAX_WORDS);
        int width = SuggestionArrays.maxAlternatives(keys);
        int[] codes = SuggestionArrays.pack(keys, width, 0);
        char[] words = new char[maxWords * MAX_WORD_LENGTH];
        int[] scores = new int[maxWords];
        int[] edits = new int[maxWords];
        int count = BinaryDictionary.getCorrectionsNative(handle(), codes, keys.length, words,
                scores, edits, MAX_WORD_LENGTH, maxWords, width);
        List<Suggestion> found = SuggestionArrays.unpack(words, scores, MAX_WORD_LENGTH, count);
        List<Correction> result = new ArrayList<Correction>(found.size());
        for (int k = 0; k < found.size(); k++) {
            result.add(new Correction(found.get(k).word(), found.get(k).score(), edits[k]));
        }
        return result;
    }

    /**
     * The search over caller-owned arrays, for callers that reuse them: fills
     * {@code outWords} ({@code maxWords} slots of {@code maxWordLength}) and
     * {@code scores}, and returns the number of words. {@code typedCodes} is
     * left as it was. Returns 0, touching nothing, when a size does not fit
     * its array or exceeds its limit ({@link BinaryDictionary}).
     */
    public synchronized int getSuggestions(int[] typedCodes, int typedLength,
            int maxAlternatives, char[] outWords, int[] scores, int maxWordLength, int maxWords) {
        return BinaryDictionary.getSuggestionsNative(handle(), typedCodes, typedLength, outWords,
                scores, maxWordLength, maxWords, maxAlternatives);
    }

    /**
     * Whether {@code word} is stored exactly, char for char, with no case
     * folding. The image keeps the 37 Arabic letters as their Windows-1256
     * bytes and the native check compares units as given, so the letters are
     * mapped to those bytes here first; every other char is passed unchanged.
     */
    public synchronized boolean isValidWord(CharSequence word) {
        char[] chars = word.toString().toCharArray();
        for (int i = 0; i < chars.length; i++) {
            chars[i] = toCodePage(chars[i]);
        }
        return BinaryDictionary.isValidWordNative(handle(), chars, chars.length);
    }

    /**
     * The dictionary's alphabet for one UTF-16 unit: the Arabic letters
     * U+0621..U+063A and U+0640..U+064A become their Windows-1256 bytes, every
     * other unit stays itself.
     */
    static char toCodePage(char c) {
        if (c >= 0x0621 && c <= 0x0636) return (char) (c - 0x560);
        if (c >= 0x0637 && c <= 0x063A) return (char) (c - 0x55F);
        if (c >= 0x0640 && c <= 0x0643) return (char) (c - 0x564);
        if (c == 0x0644) return (char) (c - 0x563);
        if (c >= 0x0645 && c <= 0x0648) return (char) (c - 0x562);
        if (c >= 0x0649 && c <= 0x064A) return (char) (c - 0x55D);
        return c;
    }

    /** Closes the dictionary and the file it reads. */
    @Override
    void closeHandle(int openHandle) {
        BinaryDictionary.closeNative(openHandle);
    }
}
