// SPDX-License-Identifier: Apache-2.0
// The arrays the natives fill and read: typed keys packed into the flat
// layout of typed codes, and result slots turned back into suggestions.
package com.kestarin.inputmethod.arabic;

import java.util.ArrayList;
import java.util.List;

/**
 * Packing and unpacking for the suggestion natives. Typed codes are
 * {@code typedLength} positions of {@code maxAlternatives} ints each,
 * position p starting at index p × maxAlternatives, the key pressed first;
 * result words are {@code maxWords} slots of {@code maxWordLength} chars,
 * each zero-terminated.
 */
final class SuggestionArrays {
    private SuggestionArrays() {}

    /**
     * The widest position of {@code keys}, at least 1.
     *
     * @throws IllegalArgumentException when a position is empty, or when
     *     {@code keys} exceeds the natives' limits: more than
     *     {@link BinaryDictionary#MAX_TYPED_LENGTH} positions or more than
     *     {@link BinaryDictionary#MAX_ALTERNATIVES} codes in one
     */
    static int maxAlternatives(int[][] keys) {
        if (keys.length > BinaryDictionary.MAX_TYPED_LENGTH) {
            throw new IllegalArgumentException(
                    "at most " + BinaryDictionary.MAX_TYPED_LENGTH + " typed positions");
        }
        int widest = 1;
        for (int[] position : keys) {
            if (position == null || position.length == 0) {
                throw new IllegalArgumentException("every typed position needs the key pressed");
            }
            widest = Math.max(widest, position.length);
        }
        if (widest > BinaryDictionary.MAX_ALTERNATIVES) {
            throw new IllegalArgumentException(
                    "at most " + BinaryDictionary.MAX_ALTERNATIVES + " codes per typed position");
        }
        return widest;
    }

    /** Throws IllegalArgumentException unless {@code maxWords} is 1 to {@code limit}. */
    static void checkMaxWords(int maxWords, int limit) {
        if (maxWords < 1 || maxWords > limit) {
            throw new IllegalArgumentException("maxWords must be 1 to " + limit);
        }
    }

    /**
     * Packs {@code keys} (one array per typed position, the key pressed
     * first) into typed codes of {@code width} per position, the unused
     * codes of a position set to {@code filler}, which ends the position's
     * list for the dictionary that reads it.
     */
    static int[] pack(int[][] keys, int width, int filler) {
        int[] codes = new int[keys.length * width];
        for (int p = 0; p < keys.length; p++) {
            int[] position = keys[p];
            for (int j = 0; j < width; j++) {
                codes[p * width + j] = j < position.length ? position[j] : filler;
            }
        }
        return codes;
    }

    /** The first {@code count} slots of {@code words} with their scores. */
    static List<Suggestion> unpack(char[] words, int[] scores, int maxWordLength, int count) {
        List<Suggestion> result = new ArrayList<>(Math.max(count, 0));
        for (int k = 0; k < count; k++) {
            result.add(new Suggestion(slot(words, k, maxWordLength), scores[k]));
        }
        return result;
    }

    /**
     * The word in slot {@code k} of {@code words}: its chars up to the first
     * zero, or all {@code maxWordLength} of them when the slot holds none.
     */
    static String slot(char[] words, int k, int maxWordLength) {
        int start = k * maxWordLength;
        int end = start;
        while (end < start + maxWordLength && words[end] != 0) {
            end++;
        }
        return new String(words, start, end - start);
    }
}
