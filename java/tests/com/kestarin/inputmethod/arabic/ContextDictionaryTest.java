// SPDX-License-Identifier: Apache-2.0
// The context-dictionary natives through BinaryDictionary and
// ContextDictionary: learning, next-word suggestions scored from frequency,
// recency and the typed keys, the arrays the natives fill and leave alone,
// and learning that survives closing and reopening the database file.
package com.kestarin.inputmethod.arabic;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class ContextDictionaryTest {
    private static final int T = Fixtures.TYPED_LETTER_MULTIPLIER;
    private static final int F = Fixtures.FULL_WORD_MULTIPLIER;

    @TempDir
    Path dir;

    private ContextDictionary open(String name) throws IOException {
        return BinaryDictionary.openContext(dir.resolve(name).toString(), T, F);
    }

    /**
     * The score of a learned pair: the recency term 1000 / (now - stamp)
     * plus the frequency, doubled, times T for each leading letter equal to
     * the key pressed at that position, times F when the word is exactly as
     * long as the typed input.
     */
    private static int score(int now, int stamp, int frequency, int leadingMatches,
            boolean fullLength) {
        int score = (1000 / (now - stamp) + frequency) * 2 * Fixtures.pow(T, leadingMatches);
        return fullLength ? score * F : score;
    }

    private static Suggestion s(String word, int score) {
        return new Suggestion(word, score);
    }

    /** the cat (stamp 5), the car twice (stamps 7, 8), a cab (stamp 6). */
    private static void learnPairs(ContextDictionary dictionary) {
        dictionary.learn("the", "cat", 5);
        dictionary.learn("the", "car", 7);
        dictionary.learn("The", "car", 8);  // the same pair: case is folded
        dictionary.learn("a", "cab", 6);
    }

    @Test
    void suggestsWhatFollowedThePreviousWord() throws IOException {
        try (ContextDictionary dictionary = open("follow.db")) {
            learnPairs(dictionary);
            assertEquals(List.of(s("car", score(10, 8, 2, 2, false)),
                                 s("cat", score(10, 5, 1, 2, false))),
                    dictionary.getSuggestions("the", Fixtures.keys("ca"), false, 5, 10));
            // A full-length match takes the full-word factor; another word's pairs stay out.
            assertEquals(List.of(s("cab", score(10, 6, 1, 3, true))),
                    dictionary.getSuggestions("a", Fixtures.keys("cab"), false, 5, 10));
            // The alternatives of the last position widen the search; only the
            // key pressed counts as a leading match.
            assertEquals(List.of(s("car", score(10, 8, 2, 1, false)),
                                 s("cat", score(10, 5, 1, 1, false))),
                    dictionary.getSuggestions("the", new int[][] {{'c'}, {'o', 'a'}}, false, 5,
                            10));
            // A capital first key, or the request, raises the first letter.
            assertEquals(List.of(s("Car", score(10, 8, 2, 2, false)),
                                 s("Cat", score(10, 5, 1, 2, false))),
                    dictionary.getSuggestions("THE", Fixtures.keys("Ca"), false, 5, 10));
            assertEquals(List.of(s("Car", score(10, 8, 2, 2, false)),
                                 s("Cat", score(10, 5, 1, 2, false))),
                    dictionary.getSuggestions("the", Fixtures.keys("ca"), true, 5, 10));
            assertEquals(List.of(),
                    dictionary.getSuggestions("dog", Fixtures.keys("ca"), false, 5, 10));
        }
    }

    @Test
    void withoutAPreviousWordSuggestsFirstWords() throws IOException {
        try (ContextDictionary dictionary = open("first.db")) {
            learnPairs(dictionary);
            // "the" starts two pairs and stands once, with the better score.
            assertEquals(List.of(s("the", score(10, 8, 2, 2, false))),
                    dictionary.getSuggestions("", Fixtures.keys("th"), false, 5, 10));
        }
    }

    @Test
    void nextWordsNeedNoTypedLetter() throws IOException {
        try (ContextDictionary dictionary = open("next.db")) {
            learnPairs(dictionary);
            // Every follower of "the", scored without typed-letter or full-word factors.
            assertEquals(List.of(s("car", score(10, 8, 2, 0, false)),
                                 s("cat", score(10, 5, 1, 0, false))),
                    dictionary.nextWords("the", 5, 10));
            assertEquals(List.of(s("car", score(10, 8, 2, 0, false))),
                    dictionary.nextWords("The", 1, 10));
            assertEquals(List.of(), dictionary.nextWords("dog", 5, 10));
            assertThrows(IllegalArgumentException.class, () -> dictionary.nextWords("", 5, 10));
            assertThrows(IllegalArgumentException.class, () -> dictionary.nextWords("the", 0, 10));
        }
    }

    @Test
    void arabicPairsComeBackInUtf16() throws IOException {
        try (ContextDictionary dictionary = open("arabic.db")) {
            dictionary.learn("في", "البيت", 3);
            dictionary.learn("في", "البيت", 4);
            assertEquals(List.of(s("البيت", score(6, 4, 2, 2, false))),
                    dictionary.getSuggestions("في", Fixtures.keys("ال"), false, 5, 6));
        }
    }

    @Test
    void learningSurvivesCloseAndReopen() throws IOException {
        String path = dir.resolve("kept.db").toString();
        List<Suggestion> before;
        try (ContextDictionary dictionary = BinaryDictionary.openContext(path, T, F)) {
            learnPairs(dictionary);
            before = dictionary.getSuggestions("the", Fixtures.keys("ca"), false, 5, 10);
        }
        assertTrue(Files.size(Path.of(path)) > 0);
        try (ContextDictionary dictionary = BinaryDictionary.openContext(path, T, F)) {
            assertEquals(before,
                    dictionary.getSuggestions("the", Fixtures.keys("ca"), false, 5, 10));
            // Learning goes on from the stored count: cat is now seen twice, at stamp 9.
            dictionary.learn("the", "cat", 9);
            assertEquals(List.of(s("cat", score(10, 9, 2, 2, false)),
                                 s("car", score(10, 8, 2, 2, false))),
                    dictionary.getSuggestions("the", Fixtures.keys("ca"), false, 5, 10));
        }
        try (ContextDictionary dictionary = BinaryDictionary.openContext(path, T, F)) {
            assertEquals(List.of(s("cat", score(10, 9, 2, 2, false)),
                                 s("car", score(10, 8, 2, 2, false))),
                    dictionary.getSuggestions("the", Fixtures.keys("ca"), false, 5, 10));
        }
    }

    @Test
    void anEmptyDatabaseStillOpens() throws IOException {
        try (ContextDictionary dictionary = open("empty.db")) {
            assertTrue(dictionary.handle() > 0);
            assertEquals(List.of(),
                    dictionary.getSuggestions("the", Fixtures.keys("c"), false, 5, 1));
        }
        // A path that cannot hold a database gives an empty dictionary, not a failure.
        int handle = BinaryDictionary.openContextNative(dir.resolve("no/such/dir/x.db").toString(),
                T, F);
        assertNotEquals(0, handle);
        BinaryDictionary.closeContextNative(handle);
    }

    @Test
    void nativeFillsTheArraysAndKeepsItsInputs() throws IOException {
        try (ContextDictionary dictionary = open("arrays.db")) {
            learnPairs(dictionary);
            // Capital and Arabic codes are converted in place by the search;
            // the Java arrays must not see it, nor a changed previous word.
            int[] codes = {'C', -1, 'A', 'ك'};
            int[] codesBefore = codes.clone();
            char[] previous = "THE".toCharArray();
            int[] scores = Fixtures.filled(4, 7);
            char[] words = Fixtures.filled(4 * 6, 'z');
            int count = BinaryDictionary.getSuggestionsContextNative(dictionary.handle(), codes, 2,
                    false, previous, 3, words, scores, 6, 4, 2, 10);
            assertEquals(2, count);
            assertArrayEquals(codesBefore, codes);
            assertArrayEquals("THE".toCharArray(), previous);
            int car = score(10, 8, 2, 2, false);
            int cat = score(10, 5, 1, 2, false);
            assertArrayEquals(new int[] {car, cat, 0, 0}, scores);
            char[] expected = new char[4 * 6];
            "Car".getChars(0, 3, expected, 0);
            "Cat".getChars(0, 3, expected, 6);
            assertArrayEquals(expected, words);
        }
    }

    @Test
    void zeroSizesAreRefusedByTheDictionary() throws IOException {
        try (ContextDictionary dictionary = open("zero.db")) {
            learnPairs(dictionary);
            int[] scores = Fixtures.filled(4, 7);
            char[] words = Fixtures.filled(4 * 6, 'z');
            // {typed positions, previous word length, slot width, slots, codes per position}:
            // nothing typed is refused only without a previous word.
            int[][] calls = {{0, 0, 6, 4, 1}, {1, 3, 0, 4, 1}, {1, 3, 6, 0, 1}, {1, 3, 6, 4, 0},
                {0, 3, 0, 4, 1}};
            for (int[] sizes : calls) {
                assertEquals(-1,
                        BinaryDictionary.getSuggestionsContextNative(dictionary.handle(),
                                new int[] {'c'}, sizes[0], false, "the".toCharArray(), sizes[1],
                                words, scores, sizes[2], sizes[3], sizes[4], 10));
                assertArrayEquals(Fixtures.filled(4, 7), scores);
                assertArrayEquals(Fixtures.filled(4 * 6, 'z'), words);
            }
        }
    }

    @Test
    void apiOpenAndClose() throws IOException {
        ContextDictionary dictionary = open("api.db");
        dictionary.learn("the", "cat", 1);
        dictionary.close();
        dictionary.close();
        assertFalse(dictionary.isOpen());
        assertFalse(dictionary.learn("the", "cat", 2));
        assertEquals(List.of(), dictionary.getSuggestions("the", Fixtures.keys("c"), false, 5, 3));
        assertThrows(IllegalArgumentException.class,
                () -> dictionary.getSuggestions("the", new int[0][], false, 5, 3));
        assertThrows(NullPointerException.class, () -> BinaryDictionary.openContext(null, T, F));
        assertEquals(0, BinaryDictionary.openContextNative(null, T, F));
    }

    @Test
    void openingInAFolderThatDoesNotExistIsReported() {
        String path = dir.resolve("no/such/dir/x.db").toString();
        IOException thrown =
                assertThrows(IOException.class, () -> BinaryDictionary.openContext(path, T, F));
        assertTrue(thrown.getMessage().contains(path), thrown.getMessage());
    }

    @Test
    void tellsWhetherTheLearnedPairsReachTheFile() throws IOException {
        Path path = dir.resolve("reach.db");
        try (ContextDictionary dictionary = open("reach.db")) {
            dictionary.learn("the", "cat", 1);
            assertTrue(dictionary.pairsReachTheFile());
            // A side file left by a close that could not write.
            Path side = dir.resolve("reach.db-unwritten");
            Files.write(side, new byte[0]);
            assertFalse(dictionary.pairsReachTheFile());
            Files.delete(side);
            assertTrue(dictionary.pairsReachTheFile());
            // The file removed while open.
            Files.delete(path);
            assertFalse(dictionary.pairsReachTheFile());
            // The next learning writes every pair held to a new file.
            dictionary.learn("the", "car", 2);
            assertTrue(dictionary.pairsReachTheFile());
        }
        try (ContextDictionary dictionary = open("reach.db")) {
            assertEquals(2,
                    dictionary.getSuggestions("the", Fixtures.keys("ca"), false, 5, 3).size());
        }
    }
}
