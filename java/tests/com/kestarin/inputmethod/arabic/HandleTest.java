// SPDX-License-Identifier: Apache-2.0
// What the natives do with handles and arguments they cannot use: handle 0,
// a handle never issued, a closed (stale) handle and a handle of the other
// kind of dictionary do nothing and give 0 or false; so do null arrays,
// negative sizes and sizes that do not fit the arrays passed. In every case
// no array is touched.
package com.kestarin.inputmethod.arabic;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.content.res.AssetManager;
import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.function.ToIntFunction;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

class HandleTest {
    @TempDir
    static Path dir;

    private static AssetManager assets;
    private static MainDictionary main;
    private static ContextDictionary context;

    @BeforeAll
    static void open() throws IOException {
        assets = Fixtures.assets();
        main = Fixtures.openMain(assets);
        context = BinaryDictionary.openContext(dir.resolve("handles.db").toString(), 2, 3);
        context.learn("the", "cat", 1);
    }

    @AfterAll
    static void close() {
        main.close();
        context.close();
        assets.close();
    }

    /**
     * The arrays of one call, filled with marks, so a test can tell that a
     * native left them alone. Sizes: 2 typed positions of 2 codes, 4 slots
     * of 8 units, a previous word of 3.
     */
    static final class Arrays4 {
        final int[] codes = {'c', -1, 'a', -1};
        final char[] words = Fixtures.filled(32, 'z');
        final int[] scores = Fixtures.filled(4, 7);
        final char[] previous = "the".toCharArray();
        final char[] word1 = "the".toCharArray();
        final char[] word2 = "cat".toCharArray();

        void assertUntouched() {
            assertArrayEquals(new int[] {'c', -1, 'a', -1}, codes);
            assertArrayEquals(Fixtures.filled(32, 'z'), words);
            assertArrayEquals(Fixtures.filled(4, 7), scores);
            assertArrayEquals("the".toCharArray(), previous);
        }
    }

    private static int mainSearch(int handle, Arrays4 a) {
        return BinaryDictionary.getSuggestionsNative(handle, a.codes, 2, a.words, a.scores, 8, 4,
                2);
    }

    private static int contextSearch(int handle, Arrays4 a) {
        return BinaryDictionary.getSuggestionsContextNative(handle, a.codes, 2, false, a.previous,
                3, a.words, a.scores, 8, 4, 2, 5);
    }

    /** Asserts that every native with handle does nothing. */
    private static void assertHandleDoesNothing(int handle) {
        Arrays4 a = new Arrays4();
        assertEquals(0, mainSearch(handle, a));
        assertFalse(BinaryDictionary.isValidWordNative(handle, "cat".toCharArray(), 3));
        assertEquals(0, contextSearch(handle, a));
        assertEquals(0, BinaryDictionary.addWordPairNative(handle, a.word1, 3, a.word2, 3, 9));
        a.assertUntouched();
    }

    @Test
    void theOpenDictionariesWork() {
        // The baseline the other tests compare against.
        Arrays4 a = new Arrays4();
        assertEquals(1, mainSearch(main.handle(), a));
        assertEquals(List.of(new Suggestion("can't", 4 * 60)),
                SuggestionArrays.unpack(a.words, a.scores, 8, 1));
        Arrays4 b = new Arrays4();
        assertEquals(1, contextSearch(context.handle(), b));
        assertEquals(List.of(new Suggestion("cat", 502 * 4)),
                SuggestionArrays.unpack(b.words, b.scores, 8, 1));
    }

    @Test
    void handleZeroAndUnknownHandlesDoNothing() {
        for (int handle : new int[] {0, -1, Integer.MIN_VALUE, Integer.MAX_VALUE, 0x12345}) {
            if (handle == main.handle() || handle == context.handle()) {
                continue;
            }
            assertHandleDoesNothing(handle);
            BinaryDictionary.closeNative(handle);
            BinaryDictionary.closeContextNative(handle);
        }
        assertTrue(main.isValidWord("hello"), "closing unknown handles closed nothing");
        assertEquals(1, context.getSuggestions("the", Fixtures.keys("c"), false, 4, 5).size());
    }

    @Test
    void handlesOfTheOtherKindDoNothing() {
        Arrays4 a = new Arrays4();
        // A main handle passed to the context natives and the other way round.
        assertEquals(0, contextSearch(main.handle(), a));
        assertEquals(0,
                BinaryDictionary.addWordPairNative(main.handle(), a.word1, 3, a.word2, 3, 9));
        assertEquals(0, mainSearch(context.handle(), a));
        assertFalse(BinaryDictionary.isValidWordNative(context.handle(), "cat".toCharArray(), 3));
        a.assertUntouched();
        BinaryDictionary.closeContextNative(main.handle());
        BinaryDictionary.closeNative(context.handle());
        assertTrue(main.isValidWord("hello"), "the main dictionary is still open");
        assertEquals(1, context.getSuggestions("the", Fixtures.keys("c"), false, 4, 5).size());
    }

    @Test
    void staleHandlesDoNothingAndAreNotIssuedAgain() throws IOException {
        MainDictionary closedMain = Fixtures.openMain(assets);
        int staleMain = closedMain.handle();
        closedMain.close();
        ContextDictionary closedContext =
                BinaryDictionary.openContext(dir.resolve("stale.db").toString(), 2, 3);
        closedContext.learn("the", "cat", 1);
        int staleContext = closedContext.handle();
        closedContext.close();

        assertHandleDoesNothing(staleMain);
        assertHandleDoesNothing(staleContext);
        // Closing again is harmless.
        BinaryDictionary.closeNative(staleMain);
        BinaryDictionary.closeContextNative(staleContext);

        // New dictionaries opened right after get new handles, and the stale
        // ones do not reach them.
        Set<Integer> seen = new HashSet<>(List.of(staleMain, staleContext));
        List<Integer> open = new ArrayList<>();
        for (int i = 0; i < 50; i++) {
            int handle = BinaryDictionary.openNative(assets, Fixtures.dictPath(), 2, 3);
            assertTrue(handle > 0);
            assertTrue(seen.add(handle), "handle issued twice: " + handle);
            open.add(handle);
            BinaryDictionary.closeNative(handle);
        }
        int fresh = BinaryDictionary.openNative(assets, Fixtures.dictPath(), 2, 3);
        assertNotEquals(staleMain, fresh);
        assertTrue(BinaryDictionary.isValidWordNative(fresh, "hello".toCharArray(), 5));
        assertFalse(BinaryDictionary.isValidWordNative(staleMain, "hello".toCharArray(), 5));
        BinaryDictionary.closeNative(fresh);
    }

    @Test
    void dictionariesOnSeveralThreadsKeepTheirOwnHandles() throws Exception {
        // Each thread opens, uses and closes dictionaries of its own while
        // the others do the same: the shared handle table must neither mix
        // them up nor issue one handle twice.
        int threads = 4;
        Set<Integer> issued = java.util.Collections.synchronizedSet(new HashSet<>());
        List<Throwable> failures = java.util.Collections.synchronizedList(new ArrayList<>());
        List<Thread> workers = new ArrayList<>();
        for (int t = 0; t < threads; t++) {
            String database = dir.resolve("thread" + t + ".db").toString();
            Thread worker = new Thread(() -> {
                try {
                    for (int i = 0; i < 200; i++) {
                        try (MainDictionary m = Fixtures.openMain(assets);
                                ContextDictionary c =
                                        BinaryDictionary.openContext(database, 2, 3)) {
                            assertTrue(issued.add(m.handle()));
                            assertTrue(issued.add(c.handle()));
                            assertEquals(4, m.getSuggestions(Fixtures.keys("hel"), 5).size());
                            c.learn("the", "cat", i);
                            assertEquals(1,
                                    c.getSuggestions("the", Fixtures.keys("c"), false, 5, i + 1)
                                            .size());
                        }
                    }
                } catch (Throwable e) {
                    failures.add(e);
                }
            });
            workers.add(worker);
            worker.start();
        }
        for (Thread worker : workers) {
            worker.join();
        }
        assertEquals(List.of(), failures);
        assertEquals(threads * 200 * 2, issued.size());
    }

    /** Calls that must return 0 (false) without touching any array. */
    static Stream<Arguments> badArguments() {
        int m = main.handle();
        int c = context.handle();
        List<Arguments> cases = new ArrayList<>();
        // getSuggestionsNative(handle, codes, typedLength, words, scores, maxWordLength, maxWords,
        // maxAlternatives)
        cases.add(call("main: null codes",
                a
                -> BinaryDictionary.getSuggestionsNative(m, null, 2, a.words, a.scores, 8, 4, 2)));
        cases.add(call("main: null words",
                a
                -> BinaryDictionary.getSuggestionsNative(m, a.codes, 2, null, a.scores, 8, 4, 2)));
        cases.add(call("main: null scores",
                a -> BinaryDictionary.getSuggestionsNative(m, a.codes, 2, a.words, null, 8, 4, 2)));
        cases.add(call("main: negative typedLength",
                a
                -> BinaryDictionary.getSuggestionsNative(m, a.codes, -1, a.words, a.scores, 8, 4,
                        2)));
        cases.add(call("main: negative maxWordLength",
                a
                -> BinaryDictionary.getSuggestionsNative(m, a.codes, 2, a.words, a.scores, -8, 4,
                        2)));
        cases.add(call("main: negative maxWords",
                a
                -> BinaryDictionary.getSuggestionsNative(m, a.codes, 2, a.words, a.scores, 8, -4,
                        2)));
        cases.add(call("main: negative maxAlternatives",
                a
                -> BinaryDictionary.getSuggestionsNative(m, a.codes, 2, a.words, a.scores, 8, 4,
                        -2)));
        cases.add(call("main: typed positions past the codes",
                a
                -> BinaryDictionary.getSuggestionsNative(m, a.codes, 3, a.words, a.scores, 8, 4,
                        2)));
        cases.add(call("main: alternatives past the codes",
                a
                -> BinaryDictionary.getSuggestionsNative(m, a.codes, 2, a.words, a.scores, 8, 4,
                        3)));
        cases.add(call("main: typed positions without codes",
                a
                -> BinaryDictionary.getSuggestionsNative(m, a.codes, 2, a.words, a.scores, 8, 4,
                        0)));
        cases.add(call("main: one typed position without codes",
                a
                -> BinaryDictionary.getSuggestionsNative(m, a.codes, 1, a.words, a.scores, 8, 4,
                        0)));
        cases.add(call("main: slots past the words",
                a
                -> BinaryDictionary.getSuggestionsNative(m, a.codes, 2, a.words, a.scores, 9, 4,
                        2)));
        cases.add(call("main: more slots than scores",
                a
                -> BinaryDictionary.getSuggestionsNative(m, a.codes, 2, a.words, a.scores, 4, 5,
                        2)));
        cases.add(call("main: sizes whose product wraps",
                a
                -> BinaryDictionary.getSuggestionsNative(m, a.codes, 0x10000, a.words, a.scores, 8,
                        4, 0x10000)));
        cases.add(call("main: slot product that wraps",
                a
                -> BinaryDictionary.getSuggestionsNative(m, a.codes, 2, a.words, a.scores,
                        0x40000000, 4, 2)));
        cases.add(call("word check: null word",
                a -> BinaryDictionary.isValidWordNative(m, null, 3) ? 1 : 0));
        cases.add(call("word check: negative length",
                a -> BinaryDictionary.isValidWordNative(m, a.previous, -1) ? 1 : 0));
        cases.add(call("word check: length past the word",
                a -> BinaryDictionary.isValidWordNative(m, a.previous, 4) ? 1 : 0));
        // getSuggestionsContextNative(handle, codes, typedLength, capitalise, prev, prevLength,
        // words, scores, maxWordLength, maxWords, maxAlternatives, recency)
        cases.add(call("context: null codes",
                a
                -> BinaryDictionary.getSuggestionsContextNative(c, null, 2, false, a.previous, 3,
                        a.words, a.scores, 8, 4, 2, 5)));
        cases.add(call("context: null previous word",
                a
                -> BinaryDictionary.getSuggestionsContextNative(c, a.codes, 2, false, null, 0,
                        a.words, a.scores, 8, 4, 2, 5)));
        cases.add(call("context: null words",
                a
                -> BinaryDictionary.getSuggestionsContextNative(c, a.codes, 2, false, a.previous, 3,
                        null, a.scores, 8, 4, 2, 5)));
        cases.add(call("context: null scores",
                a
                -> BinaryDictionary.getSuggestionsContextNative(c, a.codes, 2, false, a.previous, 3,
                        a.words, null, 8, 4, 2, 5)));
        cases.add(call("context: negative typedLength",
                a
                -> BinaryDictionary.getSuggestionsContextNative(c, a.codes, -2, false, a.previous,
                        3, a.words, a.scores, 8, 4, 2, 5)));
        cases.add(call("context: negative prevLength",
                a
                -> BinaryDictionary.getSuggestionsContextNative(c, a.codes, 2, false, a.previous,
                        -3, a.words, a.scores, 8, 4, 2, 5)));
        cases.add(call("context: negative maxWordLength",
                a
                -> BinaryDictionary.getSuggestionsContextNative(c, a.codes, 2, false, a.previous, 3,
                        a.words, a.scores, -8, 4, 2, 5)));
        cases.add(call("context: negative maxWords",
                a
                -> BinaryDictionary.getSuggestionsContextNative(c, a.codes, 2, false, a.previous, 3,
                        a.words, a.scores, 8, -4, 2, 5)));
        cases.add(call("context: negative maxAlternatives",
                a
                -> BinaryDictionary.getSuggestionsContextNative(c, a.codes, 2, false, a.previous, 3,
                        a.words, a.scores, 8, 4, -2, 5)));
        cases.add(call("context: previous word past its array",
                a
                -> BinaryDictionary.getSuggestionsContextNative(c, a.codes, 2, false, a.previous, 4,
                        a.words, a.scores, 8, 4, 2, 5)));
        cases.add(call("context: typed positions past the codes",
                a
                -> BinaryDictionary.getSuggestionsContextNative(c, a.codes, 3, false, a.previous, 3,
                        a.words, a.scores, 8, 4, 2, 5)));
        cases.add(call("context: slots past the words",
                a
                -> BinaryDictionary.getSuggestionsContextNative(c, a.codes, 2, false, a.previous, 3,
                        a.words, a.scores, 8, 5, 2, 5)));
        cases.add(call("context: more slots than scores",
                a
                -> BinaryDictionary.getSuggestionsContextNative(c, a.codes, 2, false, a.previous, 3,
                        a.words, a.scores, 6, 5, 2, 5)));
        cases.add(call("context: sizes whose product wraps",
                a
                -> BinaryDictionary.getSuggestionsContextNative(c, a.codes, 0x10000, false,
                        a.previous, 3, a.words, a.scores, 8, 4, 0x10000, 5)));
        // addWordPairNative(handle, word1, length1, word2, length2, recency)
        cases.add(call("learn: null first word",
                a -> BinaryDictionary.addWordPairNative(c, null, 3, a.word2, 3, 9)));
        cases.add(call("learn: null second word",
                a -> BinaryDictionary.addWordPairNative(c, a.word1, 3, null, 3, 9)));
        cases.add(call("learn: negative first length",
                a -> BinaryDictionary.addWordPairNative(c, a.word1, -1, a.word2, 3, 9)));
        cases.add(call("learn: negative second length",
                a -> BinaryDictionary.addWordPairNative(c, a.word1, 3, a.word2, -1, 9)));
        cases.add(call("learn: first length past its word",
                a -> BinaryDictionary.addWordPairNative(c, a.word1, 4, a.word2, 3, 9)));
        cases.add(call("learn: second length past its word",
                a -> BinaryDictionary.addWordPairNative(c, a.word1, 3, a.word2, 4, 9)));
        return cases.stream();
    }

    private static Arguments call(String name, ToIntFunction<Arrays4> call) {
        return Arguments.of(name, call);
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("badArguments")
    void badArgumentsGiveZeroAndTouchNothing(String name, ToIntFunction<Arrays4> call) {
        Arrays4 arrays = new Arrays4();
        assertEquals(0, call.applyAsInt(arrays));
        arrays.assertUntouched();
        assertArrayEquals("the".toCharArray(), arrays.word1);
        assertArrayEquals("cat".toCharArray(), arrays.word2);
    }

    @Test
    void refusedLearningLearnsNothing() {
        // "the cat" was learned once, with the recency stamp 1: at stamp 5
        // it scores (1000 / (5 - 1) + 1) * 2 = 502, times 2 for the 'c'.
        List<Suggestion> learnedOnce = List.of(new Suggestion("cat", 502 * 2));
        assertEquals(learnedOnce, context.getSuggestions("the", Fixtures.keys("c"), false, 4, 5));
        badArguments().map(arguments -> arguments.get())
                .filter(arguments -> ((String) arguments[0]).startsWith("learn:"))
                .forEach(arguments -> {
                    @SuppressWarnings("unchecked")
                    ToIntFunction<Arrays4> call = (ToIntFunction<Arrays4>) arguments[1];
                    assertEquals(0, call.applyAsInt(new Arrays4()));
                });
        for (int handle : new int[] {0, main.handle(), 0x7654321}) {
            assertEquals(0, BinaryDictionary.addWordPairNative(handle, "the".toCharArray(), 3,
                    "cat".toCharArray(), 3, 4));
        }
        assertEquals(learnedOnce, context.getSuggestions("the", Fixtures.keys("c"), false, 4, 5));
    }

    /**
     * One size of a search set one above its limit, with arrays that hold
     * every size asked for: typed positions, slot width, slots, codes per
     * position, previous word (context only).
     */
    static Stream<Arguments> sizesAboveTheLimits() {
        int t = BinaryDictionary.MAX_TYPED_LENGTH;
        int w = BinaryDictionary.MAX_SLOT_WIDTH;
        int n = BinaryDictionary.MAX_WORDS;
        int k = BinaryDictionary.MAX_ALTERNATIVES;
        return Stream.of(
                Arguments.of("typed positions", new int[] {t + 1, 8, 4, 2, 3}),
                Arguments.of("slot width", new int[] {1, w + 1, 4, 2, 3}),
                Arguments.of("slots", new int[] {1, 8, n + 1, 2, 3}),
                Arguments.of("codes per position", new int[] {1, 8, 4, k + 1, 3}),
                Arguments.of("previous word", new int[] {1, 8, 4, 2, w + 1}));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("sizesAboveTheLimits")
    void sizesAboveTheLimitsGiveZeroAndTouchNothing(String name, int[] sizes) {
        int typedLength = sizes[0];
        int maxWordLength = sizes[1];
        int maxWords = sizes[2];
        int maxAlternatives = sizes[3];
        int prevLength = sizes[4];
        int[] codes = Fixtures.filled(typedLength * maxAlternatives, (int) 'c');
        char[] words = Fixtures.filled(maxWords * maxWordLength, 'z');
        int[] scores = Fixtures.filled(maxWords, 7);
        char[] previous = ("the" + "e".repeat(prevLength - 3)).toCharArray();
        if (!name.equals("previous word")) {
            assertEquals(0, BinaryDictionary.getSuggestionsNative(main.handle(), codes,
                    typedLength, words, scores, maxWordLength, maxWords, maxAlternatives));
        }
        assertEquals(0, BinaryDictionary.getSuggestionsContextNative(context.handle(), codes,
                typedLength, false, previous, prevLength, words, scores, maxWordLength, maxWords,
                maxAlternatives, 5));
        assertArrayEquals(Fixtures.filled(maxWords * maxWordLength, 'z'), words);
        assertArrayEquals(Fixtures.filled(maxWords, 7), scores);
    }

    @Test
    void sizesAtTheLimitsAreServed() {
        int t = BinaryDictionary.MAX_TYPED_LENGTH;
        int w = BinaryDictionary.MAX_SLOT_WIDTH;
        int n = BinaryDictionary.MAX_WORDS;
        int k = BinaryDictionary.MAX_ALTERNATIVES;
        // The first position types 'c' and the rest of every list ends it.
        int[] mainCodes = new int[t * k];
        mainCodes[0] = 'c';
        char[] words = Fixtures.filled(n * w, 'z');
        int[] scores = Fixtures.filled(n, 7);
        assertEquals(0, BinaryDictionary.getSuggestionsNative(main.handle(), mainCodes, t, words,
                scores, w, n, k));
        assertArrayEquals(new int[n], scores, "the search ran: it zeroed the scores");
        int[] contextCodes = Fixtures.filled(k, -1);
        contextCodes[0] = 'c';
        char[] previous = ("the" + "e".repeat(w - 3)).toCharArray();
        scores = Fixtures.filled(n, 7);
        assertEquals(0, BinaryDictionary.getSuggestionsContextNative(context.handle(),
                contextCodes, 1, false, previous, w, words, scores, w, n, k, 5));
        assertArrayEquals(new int[n], scores, "the search ran: it zeroed the scores");
        assertEquals(1, BinaryDictionary.getSuggestionsContextNative(context.handle(),
                contextCodes, 1, false, "the".toCharArray(), 3, words, scores, w, n, k, 5));
    }

    @Test
    void theApiRefusesKeysBeyondTheLimits() {
        int[][] tooLong = new int[BinaryDictionary.MAX_TYPED_LENGTH + 1][];
        for (int p = 0; p < tooLong.length; p++) {
            tooLong[p] = new int[] {'c'};
        }
        int[][] tooWide = {Fixtures.filled(BinaryDictionary.MAX_ALTERNATIVES + 1, (int) 'c')};
        for (int[][] keys : List.of(tooLong, tooWide)) {
            assertThrows(IllegalArgumentException.class,
                    () -> main.getSuggestions(keys, 4));
            assertThrows(IllegalArgumentException.class,
                    () -> context.getSuggestions("the", keys, false, 4, 5));
        }
        int[][] widest = {Fixtures.filled(BinaryDictionary.MAX_ALTERNATIVES, (int) 'c')};
        assertEquals(1, context.getSuggestions("the", widest, false, 4, 5).size());
        assertEquals(List.of(),
                context.getSuggestions("the"
                                + "e".repeat(BinaryDictionary.MAX_SLOT_WIDTH),
                        Fixtures.keys("c"), false, 4, 5));
    }
}
