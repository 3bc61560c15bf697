// SPDX-License-Identifier: Apache-2.0
// The main-dictionary natives through BinaryDictionary and MainDictionary,
// against the fixture APK: results and scores exactly as the search gives
// them, the arrays the natives fill and leave alone, the word check and the
// API's open and close.
package com.kestarin.inputmethod.arabic;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.content.res.AssetManager;
import java.io.IOException;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class MainDictionaryTest {
    private static final int T = Fixtures.TYPED_LETTER_MULTIPLIER;
    private static final int F = Fixtures.FULL_WORD_MULTIPLIER;

    private static AssetManager assets;
    private static MainDictionary dictionary;

    @BeforeAll
    static void open() throws IOException {
        assets = Fixtures.assets();
        dictionary = Fixtures.openMain(assets);
    }

    @AfterAll
    static void close() {
        dictionary.close();
        assets.close();
    }

    private static Suggestion s(String word, int score) {
        return new Suggestion(word, score);
    }

    /**
     * Typed keys and the words the search must give for them, best first.
     * A completion scores T^n × frequency; a word whose last letter takes the
     * last typed position scores F × T^(positions matched by the key pressed)
     * × frequency.
     */
    static Stream<Arguments> searches() {
        return Stream.of(
                Arguments.of("completions of a prefix", Fixtures.keys("hel"),
                        List.of(s("hello", T * T * T * 100), s("help", T * T * T * 90),
                                s("hell", T * T * T * 80), s("helmet", T * T * T * 40))),
                Arguments.of("the typed word itself is left out, a neighbour's word is full",
                        new int[][] {{'h'}, {'e'}, {'l'}, {'l', 'p'}},
                        List.of(s("help", F * T * T * T * 90), s("hello", T * T * T * T * 100))),
                Arguments.of("a capital first key raises the first letter", Fixtures.keys("Hel"),
                        List.of(s("Hello", T * T * T * 100), s("Help", T * T * T * 90),
                                s("Hell", T * T * T * 80), s("Helmet", T * T * T * 40))),
                Arguments.of("Arabic keys come back as UTF-16", Fixtures.keys("كت"),
                        List.of(s("كتب", T * T * 120), s("كتاب", T * T * 110))),
                Arguments.of("an apostrophe is passed over", Fixtures.keys("cant"),
                        List.of(s("can't", F * T * T * T * T * 60))),
                Arguments.of("no typed position: one-letter words by frequency", new int[0][],
                        List.of(s("a", 30), s("i", 20))),
                Arguments.of("nothing stored", Fixtures.keys("xyz"), List.of()));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("searches")
    void suggestionsAndScoresAreTheSearchs(String name, int[][] keys, List<Suggestion> expected) {
        assertEquals(expected, dictionary.getSuggestions(keys, 10));
    }

    private static Correction c(String word, int score, int edits) {
        return new Correction(word, score, edits);
    }

    /**
     * Typed keys with one typing error and what the correction search gives,
     * best first: the search's score with 256 for an unedited word, 96 for
     * an edited one, and three quarters of that for a completion (see
     * CorrectionSearch.h).
     */
    static Stream<Arguments> corrections() {
        final int edited = 96;
        final int editedCompletion = 72;
        final int completion = 192;
        return Stream.of(
                Arguments.of("a letter left out, then completions after a key too many",
                        Fixtures.keys("helo"),
                        List.of(c("hello", F * T * T * T * T * 100 * edited, Correction.OMITTED),
                                c("help", T * T * T * 90 * editedCompletion, Correction.EXTRA),
                                c("hell", T * T * T * 80 * editedCompletion, Correction.EXTRA),
                                c("helmet", T * T * T * 40 * editedCompletion, Correction.EXTRA))),
                Arguments.of("two letters exchanged", Fixtures.keys("hlelo"),
                        List.of(c("hello", F * T * T * T * T * T * 100 * edited,
                                Correction.SWAPPED))),
                Arguments.of("a letter typed twice", Fixtures.keys("helllo"),
                        List.of(c("hello", F * T * T * T * T * T * 100 * edited,
                                Correction.DOUBLED))),
                Arguments.of("a letter too many", Fixtures.keys("hexllo"),
                        List.of(c("hello", F * T * T * T * T * T * 100 * edited,
                                Correction.EXTRA))),
                Arguments.of("Arabic, a letter typed twice", Fixtures.keys("كتبب"),
                        List.of(c("كتب", F * T * T * T * 120 * edited, Correction.DOUBLED))),
                // With a full-word multiplier above 2, hell as "hel" with an l
                // left out outranks hell as a completion.
                Arguments.of("completions, and a word one letter longer", Fixtures.keys("hel"),
                        List.of(c("hell", F * T * T * T * 80 * edited, Correction.OMITTED),
                                c("hello", T * T * T * 100 * completion, 0),
                                c("help", T * T * T * 90 * completion, 0),
                                c("helmet", T * T * T * 40 * completion, 0))));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("corrections")
    void correctionsAndTheirEdits(String name, int[][] keys, List<Correction> expected) {
        assertEquals(expected, dictionary.getCorrections(keys, 10));
    }

    @Test
    void correctionNativeFillsTheMasksAndRefusesAShortMaskArray() {
        int[] codes = {'h', 'e', 'l', 'o'};
        int[] codesBefore = codes.clone();
        int[] scores = Fixtures.filled(6, 7);
        int[] masks = Fixtures.filled(6, 7);
        char[] words = Fixtures.filled(6 * 10, 'z');
        assertEquals(4, BinaryDictionary.getCorrectionsNative(dictionary.handle(), codes, 4, words,
                scores, masks, 10, 6, 1));
        assertArrayEquals(codesBefore, codes);
        assertArrayEquals(new int[] {Correction.OMITTED, Correction.EXTRA, Correction.EXTRA,
                Correction.EXTRA, 0, 0}, masks);
        assertEquals(0, scores[4]);
        int[] shortMasks = Fixtures.filled(5, 7);
        int[] untouched = Fixtures.filled(6, 7);
        assertEquals(0, BinaryDictionary.getCorrectionsNative(dictionary.handle(), codes, 4, words,
                untouched, shortMasks, 10, 6, 1));
        assertArrayEquals(Fixtures.filled(6, 7), untouched);
        assertArrayEquals(Fixtures.filled(5, 7), shortMasks);
        assertEquals(0, BinaryDictionary.getCorrectionsNative(dictionary.handle(), codes, 4, words,
                untouched, null, 10, 6, 1));
        assertThrows(IllegalArgumentException.class,
                () -> dictionary.getCorrections(Fixtures.keys("hel"), 0));
    }

    @Test
    void nativeFillsTheArraysAndKeepsTheTypedCodes() {
        int maxWords = 6;
        int maxWordLength = 10;
        // The search lowers a capital first code in place (and converts
        // Arabic codes, below); the Java array must not see either.
        int[] codes = {'H', 0, 'e', 0, 'l', 'x'};
        int[] codesBefore = codes.clone();
        int[] scores = Fixtures.filled(maxWords, 7);
        char[] words = Fixtures.filled(maxWords * maxWordLength, 'z');
        int count = BinaryDictionary.getSuggestionsNative(dictionary.handle(), codes, 3, words,
                scores, maxWordLength, maxWords, 2);
        assertEquals(4, count);
        assertArrayEquals(codesBefore, codes);
        assertArrayEquals(new int[] {800, 720, 640, 320, 0, 0}, scores);
        assertEquals(List.of(s("Hello", 800), s("Help", 720), s("Hell", 640), s("Helmet", 320)),
                SuggestionArrays.unpack(words, scores, maxWordLength, count));
        // Each held word is zero-terminated, and the slots past the count are
        // all zeros: the search cleared the caller's garbage.
        assertEquals(0, words[5]);
        char[] rest = Arrays.copyOfRange(words, count * maxWordLength, words.length);
        assertArrayEquals(new char[rest.length], rest);

        int[] arabic = {'ك', 'ت'};
        int[] arabicBefore = arabic.clone();
        assertEquals(2, BinaryDictionary.getSuggestionsNative(dictionary.handle(), arabic, 2,
                words, scores, maxWordLength, maxWords, 1));
        assertArrayEquals(arabicBefore, arabic);
    }

    @Test
    void rawApiReusesCallerArrays() {
        int[] codes = {'h', 'e', 'l'};
        char[] words = new char[3 * 8];
        int[] scores = new int[3];
        assertEquals(3, dictionary.getSuggestions(codes, 3, 1, words, scores, 8, 3));
        assertEquals(List.of(s("hello", 800), s("help", 720), s("hell", 640)),
                SuggestionArrays.unpack(words, scores, 8, 3));
        // Slots of 5 units hold words of at most 4: hello and helmet are refused.
        char[] narrow = new char[3 * 5];
        assertEquals(2, dictionary.getSuggestions(codes, 3, 1, narrow, scores, 5, 3));
        assertEquals(List.of(s("help", 720), s("hell", 640)),
                SuggestionArrays.unpack(narrow, scores, 5, 2));
    }

    @Test
    void wordCheckComparesUnitForUnit() {
        assertTrue(dictionary.isValidWord("hello"));
        assertTrue(dictionary.isValidWord("can't"));
        assertTrue(dictionary.isValidWord("a"));
        assertFalse(dictionary.isValidWord("hel"), "a prefix that is no word");
        assertFalse(dictionary.isValidWord("hellos"));
        assertFalse(dictionary.isValidWord("Hello"), "no case folding");
        assertFalse(dictionary.isValidWord(""));
        // Arabic letters are stored as their code page bytes. The Java check
        // maps them first; the native compares units as given, so there the
        // UTF-16 word is not found and the code page one is.
        assertTrue(dictionary.isValidWord("كتب"));
        assertFalse(dictionary.isValidWord("كت"), "an Arabic prefix that is no word");
        char[] utf16 = "كتب".toCharArray();
        assertFalse(BinaryDictionary.isValidWordNative(dictionary.handle(), utf16, 3));
        char[] codePage = "\u00df\u00ca\u00c8".toCharArray();
        assertTrue(BinaryDictionary.isValidWordNative(dictionary.handle(), codePage, 3));
        char[] word = "hello".toCharArray();
        assertTrue(BinaryDictionary.isValidWordNative(dictionary.handle(), word, 5));
        assertFalse(BinaryDictionary.isValidWordNative(dictionary.handle(), word, 3),
                "only the first length units count: hel is no word");
    }

    @Test
    void apiOpenAndClose() throws IOException {
        assertThrows(IOException.class,
                () -> BinaryDictionary.openMain(assets, "res/raw/missing.dict", T, F));
        AssetManager closedAssets = Fixtures.assets();
        closedAssets.close();
        assertThrows(IOException.class, () -> Fixtures.openMain(closedAssets));

        MainDictionary second = Fixtures.openMain(assets);
        assertTrue(second.isOpen());
        assertNotEquals(dictionary.handle(), second.handle());
        assertEquals(4, second.getSuggestions(Fixtures.keys("hel"), 10).size());
        second.close();
        second.close();
        assertFalse(second.isOpen());
        assertEquals(List.of(), second.getSuggestions(Fixtures.keys("hel"), 10));
        assertFalse(second.isValidWord("hello"));
        // The first dictionary is untouched by the second's life.
        assertTrue(dictionary.isValidWord("hello"));
    }

    @Test
    void apiRejectsWhatTheNativesCannotTake() {
        assertThrows(IllegalArgumentException.class,
                () -> dictionary.getSuggestions(Fixtures.keys("a"), 0));
        assertThrows(IllegalArgumentException.class,
                () -> dictionary.getSuggestions(Fixtures.keys("a"), MainDictionary.MAX_WORDS + 1));
        assertThrows(IllegalArgumentException.class,
                () -> dictionary.getSuggestions(new int[][] {{'a'}, {}}, 5));
    }
}
