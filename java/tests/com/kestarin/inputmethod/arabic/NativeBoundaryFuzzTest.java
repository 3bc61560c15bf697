// SPDX-License-Identifier: Apache-2.0
// Bad input at the JVM boundary: thousands of calls of all the natives
// with random sizes (negative, zero, too large, overflowing products), null
// arrays, arrays shorter than the sizes claim, stale, foreign and made-up
// handles, handles of the other kind of dictionary, null and odd paths and
// random typed codes. The JVM must survive every call (a native that wrote
// or read outside an array would take it down, or trip the sanitizers in
// the sanitized build), each result must be in range, no native may touch
// an array element beyond the sizes it was given, and the dictionaries must
// still answer correctly afterwards.
package com.kestarin.inputmethod.arabic;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.content.res.AssetManager;
import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class NativeBoundaryFuzzTest {
    private static final int CALLS = 50_000;
    private static final int INT_MARK = 0x7A7A7A7A;
    private static final char CHAR_MARK = '\u7A7A';

    @TempDir
    Path dir;

    private final Random random = new Random(Long.getLong("kestarin.fuzzSeed", 20261222L));

    /** A size: mostly small, sometimes 0, negative, large or huge. */
    private int size() {
        switch (random.nextInt(24)) {
            case 0: return 0;
            case 1: return -1 - random.nextInt(5);
            case 2: return random.nextInt(300);
            case 3: return random.nextBoolean() ? Integer.MAX_VALUE : Integer.MIN_VALUE;
            case 4: return 0x10000 + random.nextInt(0x10000);
            default: return 1 + random.nextInt(12);
        }
    }

    /** A typed code: letters of both scripts, their neighbours, or anything. */
    private int code() {
        switch (random.nextInt(6)) {
            case 0: return "hel'pcantbi".charAt(random.nextInt(11));
            case 1: return 0x0621 + random.nextInt(0x2A);
            case 2: return random.nextInt();
            case 3: return random.nextBoolean() ? -1 : 0;
            case 4: return 'A' + random.nextInt(26);
            default: return random.nextInt(0x10000);
        }
    }

    private int[] ints(int length) {
        if (length < 0 || random.nextInt(12) == 0) {
            return null;
        }
        int[] a = new int[Math.min(length, 4096)];
        for (int i = 0; i < a.length; i++) {
            a[i] = code();
        }
        return a;
    }

    private char[] chars(int length) {
        if (length < 0 || random.nextInt(12) == 0) {
            return null;
        }
        char[] a = new char[Math.min(length, 4096)];
        for (int i = 0; i < a.length; i++) {
            a[i] = (char) code();
        }
        return a;
    }

    /** An array length near the claimed size: exact, short by one, or longer. */
    private int near(int claimed) {
        if (claimed < 0 || claimed > 4096) {
            return random.nextInt(64);
        }
        switch (random.nextInt(4)) {
            case 0: return Math.max(0, claimed - 1);
            case 1: return claimed + 1 + random.nextInt(8);
            default: return claimed;
        }
    }

    private static long product(int a, int b) {
        return (long) a * (long) b;
    }

    /** Whether the sizes fit arrays of the given lengths (null: -1). */
    private static boolean fits(long need, int length) {
        return need >= 0 && length >= 0 && need <= length;
    }

    private static int lengthOf(int[] a) {
        return a == null ? -1 : a.length;
    }

    private static int lengthOf(char[] a) {
        return a == null ? -1 : a.length;
    }

    private static void checkTail(int[] scores, long from) {
        if (scores == null) {
            return;
        }
        for (long i = Math.max(from, 0); i < scores.length; i++) {
            assertEquals(INT_MARK, scores[(int) i], "score written past the slots at " + i);
        }
    }

    private static void checkTail(char[] words, long from) {
        if (words == null) {
            return;
        }
        for (long i = Math.max(from, 0); i < words.length; i++) {
            assertEquals(CHAR_MARK, words[(int) i], "unit written past the slots at " + i);
        }
    }

    @Test
    void randomCallsOfEveryNativeNeverCrashTheJvm() throws IOException {
        AssetManager assets = Fixtures.assets();
        List<Integer> mainHandles = new ArrayList<>();
        List<Integer> contextHandles = new ArrayList<>();
        List<Integer> stale = new ArrayList<>();
        int[] counts = new int[8];
        int learned = 0;
        int served = 0;  // searches with a live handle and sizes that fit: the engine ran
        for (int call = 0; call < CALLS; call++) {
            int handle;
            int pick = random.nextInt(10);
            List<Integer> pool = random.nextBoolean() ? mainHandles : contextHandles;
            if (pick < 6 && !pool.isEmpty()) {
                handle = pool.get(random.nextInt(pool.size()));
            } else if (pick < 8 && !stale.isEmpty()) {
                handle = stale.get(random.nextInt(stale.size()));
            } else {
                handle = pick == 8 ? 0 : random.nextInt();
            }
            int op = random.nextInt(100);
            if (op < 3) {
                counts[0]++;
                if (mainHandles.size() < 8) {
                    String path = random.nextInt(4) == 0 ? "res/raw/none.dict"
                            : random.nextInt(8) == 0 ? null : Fixtures.dictPath();
                    int h = BinaryDictionary.openNative(random.nextInt(10) == 0 ? null : assets,
                            path, random.nextInt(5), random.nextInt(5));
                    if (h != 0) {
                        mainHandles.add(h);
                    }
                }
            } else if (op < 5) {
                counts[1]++;
                BinaryDictionary.closeNative(handle);
                if (mainHandles.remove(Integer.valueOf(handle))) {
                    stale.add(handle);
                }
            } else if (op < 40) {
                counts[2]++;
                int typedLength = size(), maxAlternatives = size();
                int maxWordLength = size(), maxWords = size();
                int[] typed =
                        ints(near((int) Math.min(product(typedLength, maxAlternatives), 5000)));
                int[] scores = ints(near(maxWords));
                char[] words = chars(near((int) Math.min(product(maxWords, maxWordLength), 5000)));
                if (scores != null) {
                    Arrays.fill(scores, INT_MARK);
                }
                if (words != null) {
                    Arrays.fill(words, CHAR_MARK);
                }
                // Half of the main searches go to the correction native,
                // whose edit masks array is one more to get wrong.
                boolean corrections = random.nextBoolean();
                int[] masks = corrections ? ints(near(maxWords)) : null;
                if (masks != null) {
                    Arrays.fill(masks, INT_MARK);
                }
                int n = corrections
                        ? BinaryDictionary.getCorrectionsNative(handle, typed, typedLength, words,
                                scores, masks, maxWordLength, maxWords, maxAlternatives)
                        : BinaryDictionary.getSuggestionsNative(handle, typed, typedLength, words,
                                scores, maxWordLength, maxWords, maxAlternatives);
                assertTrue(n >= 0 && n <= 127, "main count " + n);
                if (masks != null && fits(maxWords, lengthOf(masks))) {
                    checkTail(masks, maxWords);
                }
                assertTrue(n <= Math.max(maxWords, 0), "main count " + n + " for " + maxWords);
                if (fits(maxWords, lengthOf(scores))
                        && fits(product(maxWords, maxWordLength), lengthOf(words))) {
                    checkTail(scores, maxWords);
                    checkTail(words, product(maxWords, maxWordLength));
                    if (mainHandles.contains(handle) && maxWords > 0 && maxWordLength > 0
                            && fits(product(typedLength, maxAlternatives), lengthOf(typed))) {
                        served++;
                    }
                }
            } else if (op < 50) {
                counts[7]++;
                int length = size();
                char[] word = chars(near(length));
                BinaryDictionary.isValidWordNative(handle, word, length);
            } else if (op < 53) {
                counts[3]++;
                if (contextHandles.size() < 6) {
                    String path;
                    switch (random.nextInt(6)) {
                        case 0: path = null; break;
                        case 1: path = dir.resolve("missing/dir/pairs.db").toString(); break;
                        case 2: path = dir.toString(); break;  // a directory
                        case 3: path = ""; break;
                        default: path = dir.resolve("pairs" + random.nextInt(3) + ".db").toString();
                    }
                    int h = BinaryDictionary.openContextNative(path, random.nextInt(5) - 1,
                            random.nextInt(5) - 1);
                    if (h != 0) {
                        contextHandles.add(h);
                    }
                }
            } else if (op < 55) {
                counts[6]++;
                BinaryDictionary.closeContextNative(handle);
                if (contextHandles.remove(Integer.valueOf(handle))) {
                    stale.add(handle);
                }
            } else if (op < 60 && learned < 600) {
                counts[5]++;
                int length1 = size(), length2 = size();
                char[] w1 = chars(near(length1)), w2 = chars(near(length2));
                int r = BinaryDictionary.addWordPairNative(handle, w1, length1, w2, length2,
                        random.nextInt());
                assertEquals(0, r);
                learned++;
            } else {
                counts[4]++;
                int typedLength = size(), maxAlternatives = size();
                int maxWordLength = size(), maxWords = size(), prevLength = size();
                int[] typed =
                        ints(near((int) Math.min(product(typedLength, maxAlternatives), 5000)));
                char[] prev = chars(near(prevLength));
                int[] scores = ints(near(maxWords));
                char[] words = chars(near((int) Math.min(product(maxWords, maxWordLength), 5000)));
                if (scores != null) {
                    Arrays.fill(scores, INT_MARK);
                }
                if (words != null) {
                    Arrays.fill(words, CHAR_MARK);
                }
                int n = BinaryDictionary.getSuggestionsContextNative(handle, typed, typedLength,
                        random.nextBoolean(), prev, prevLength, words, scores, maxWordLength,
                        maxWords, maxAlternatives, random.nextInt());
                assertTrue(n >= -1 && n <= 127, "context count " + n);
                assertTrue(n <= Math.max(maxWords, 0), "context count " + n + " for " + maxWords);
                if (fits(maxWords, lengthOf(scores))
                        && fits(product(maxWords, maxWordLength), lengthOf(words))) {
                    checkTail(scores, maxWords);
                    checkTail(words, product(maxWords, maxWordLength));
                    if (contextHandles.contains(handle) && maxWords > 0 && maxWordLength > 0
                            && fits(prevLength, lengthOf(prev))
                            && fits(product(typedLength, maxAlternatives), lengthOf(typed))) {
                        served++;
                    }
                }
            }
        }
        assertTrue(served > 1000, "only " + served + " searches reached the engine");

        // Every native ran, many times.
        for (int i = 0; i < counts.length; i++) {
            assertTrue(counts[i] > 100, "native " + i + " ran only " + counts[i] + " times");
        }
        // The dictionaries still work: a fresh pair of handles answers as it should.
        MainDictionary main = Fixtures.openMain(assets);
        assertTrue(main.isValidWord("hello"));
        assertFalse(main.isValidWord("hellp"));
        main.close();
        ContextDictionary context = BinaryDictionary.openContext(
                dir.resolve("after.db").toString(), 2, 3);
        assertTrue(context.learn("after", "chaos", 1));
        assertEquals("chaos", context.getSuggestions("after", Fixtures.keys("c"), false, 4, 2)
                .get(0).word());
        context.close();
        for (int h : mainHandles) {
            BinaryDictionary.closeNative(h);
        }
        for (int h : contextHandles) {
            BinaryDictionary.closeContextNative(h);
        }
        assets.close();
        System.out.printf("native boundary: %d calls (open %d, close %d, suggest %d, "
                        + "openContext %d, suggestContext %d, addWordPair %d, closeContext %d, "
                        + "isValidWord %d); %d searches reached the engine%n",
                CALLS, counts[0], counts[1], counts[2], counts[3], counts[4], counts[5], counts[6],
                counts[7], served);
    }

    /**
     * A main dictionary opened through an asset manager stays usable after
     * the Java side closes that asset manager: the dictionary's asset keeps
     * its own hold on the package file.
     */
    @Test
    void mainDictionaryOutlivesItsAssetManager() throws IOException {
        AssetManager assets = Fixtures.assets();
        int handle = BinaryDictionary.openNative(assets, Fixtures.dictPath(), 2, 3);
        assertTrue(handle != 0);
        assets.close();
        int[] typed = {'h', 'e', 'l'};
        int[] scores = new int[4];
        char[] words = new char[4 * 16];
        int n = BinaryDictionary.getSuggestionsNative(handle, typed, 3, words, scores, 16, 4, 1);
        assertTrue(n > 0, "no suggestions after the asset manager closed");
        assertTrue(BinaryDictionary.isValidWordNative(handle, "hello".toCharArray(), 5));
        BinaryDictionary.closeNative(handle);
        // A closed asset manager has no native peer any more: nothing opens.
        assertEquals(0, BinaryDictionary.openNative(assets, Fixtures.dictPath(), 2, 3));
    }
}
