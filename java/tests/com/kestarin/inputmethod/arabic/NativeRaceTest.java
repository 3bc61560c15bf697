// SPDX-License-Identifier: Apache-2.0
// The raw natives called on one handle from several threads, as a keyboard
// that bypasses the Java API may do: seven threads search, check and learn
// on the handles of the moment while an eighth closes and reopens them. Each
// call sees a whole dictionary or a closed one (its full result, or 0 and
// its arrays untouched); the JVM survives, also under ASan.
package com.kestarin.inputmethod.arabic;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.content.res.AssetManager;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.concurrent.atomic.AtomicBoolean;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class NativeRaceTest {
    @TempDir
    Path dir;

    /** One main search for "hel"; the scores, or null when it found nothing. */
    private static int[] searchMain(int handle) {
        int[] codes = {'h', 'e', 'l'};
        char[] words = Fixtures.filled(4 * 8, 'z');
        int[] scores = Fixtures.filled(4, 7);
        int count = BinaryDictionary.getSuggestionsNative(handle, codes, 3, words, scores, 8, 4, 1);
        if (count == 0) {
            assertArrayEquals(Fixtures.filled(4, 7), scores, "a refused search touched its arrays");
            return null;
        }
        assertEquals(4, count);
        return scores;
    }

    private static int searchContext(int handle) {
        int[] codes = {'c', -1};
        char[] words = new char[2 * 6];
        int[] scores = new int[2];
        return BinaryDictionary.getSuggestionsContextNative(handle, codes, 1, false,
                "the".toCharArray(), 3, words, scores, 6, 2, 2, 5);
    }

    @Test
    void eightThreadsWithOneClosingAndReopening() throws Exception {
        AssetManager assets = Fixtures.assets();
        String database = dir.resolve("race.db").toString();
        AtomicInteger mainHandle = new AtomicInteger(
                BinaryDictionary.openNative(assets, Fixtures.dictPath(), 2, 3));
        AtomicInteger contextHandle =
                new AtomicInteger(BinaryDictionary.openContextNative(database, 2, 3));
        BinaryDictionary.addWordPairNative(contextHandle.get(), "the".toCharArray(), 3,
                "cat".toCharArray(), 3, 4);
        int[] full = searchMain(mainHandle.get());
        assertEquals(1, searchContext(contextHandle.get()));

        AtomicBoolean stop = new AtomicBoolean();
        AtomicInteger wholeSearches = new AtomicInteger();
        List<Throwable> failures = Collections.synchronizedList(new ArrayList<>());
        List<Thread> threads = new ArrayList<>();
        for (int t = 0; t < 7; t++) {
            boolean learner = t % 2 == 0;
            threads.add(new Thread(() -> {
                try {
                    while (!stop.get()) {
                        int[] scores = searchMain(mainHandle.get());
                        if (scores != null) {
                            assertArrayEquals(full, scores);
                            wholeSearches.incrementAndGet();
                        }
                        BinaryDictionary.isValidWordNative(mainHandle.get(), "hello".toCharArray(),
                                5);
                        int context = contextHandle.get();
                        if (learner) {
                            assertEquals(0, BinaryDictionary.addWordPairNative(context,
                                    "the".toCharArray(), 3, "cat".toCharArray(), 3, 4));
                        } else {
                            int count = searchContext(context);
                            assertTrue(count == 0 || count == 1, "count " + count);
                        }
                    }
                } catch (Throwable e) {
                    failures.add(e);
                }
            }));
        }
        threads.add(new Thread(() -> {
            try {
                for (int cycle = 0; cycle < 30; cycle++) {
                    int main = BinaryDictionary.openNative(assets, Fixtures.dictPath(), 2, 3);
                    int context = BinaryDictionary.openContextNative(database, 2, 3);
                    assertTrue(main > 0 && context > 0);
                    BinaryDictionary.closeNative(mainHandle.getAndSet(main));
                    BinaryDictionary.closeContextNative(contextHandle.getAndSet(context));
                }
            } catch (Throwable e) {
                failures.add(e);
            } finally {
                stop.set(true);
            }
        }));
        for (Thread thread : threads) {
            thread.start();
        }
        for (Thread thread : threads) {
            thread.join();
        }
        assertEquals(List.of(), failures);
        assertTrue(wholeSearches.get() > 0);
        BinaryDictionary.closeNative(mainHandle.get());
        BinaryDictionary.closeContextNative(contextHandle.get());
        assertEquals(null, searchMain(mainHandle.get()));
        assertEquals(0, searchContext(contextHandle.get()));
        assets.close();
    }
}
