// SPDX-License-Identifier: Apache-2.0
// 10,000 open and close cycles of both dictionaries, each with a search,
// must not grow the process's resident memory beyond noise: whatever an open
// takes (the dictionary object, the asset and its mapping, the context
// dictionary's tree and the handle) its close gives back.
package com.kestarin.inputmethod.arabic;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.content.res.AssetManager;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class OpenCloseCyclesTest {
    private static final int CYCLES = 10_000;
    private static final int WARM_UP_CYCLES = 1_000;
    // Measured with the JVM options of this test's ctest entry: the cycles
    // grow resident memory by about 130 KiB of noise, while one asset object
    // left undeleted per cycle (about 230 bytes) shows as 2.3 MiB.
    private static final long ALLOWED_GROWTH = 1024 * 1024;

    @TempDir
    Path dir;

    /** Resident set size of this process in bytes, from /proc/self/statm. */
    private static long residentBytes() throws IOException {
        String[] fields = Files.readString(Path.of("/proc/self/statm")).trim().split(" ");
        return Long.parseLong(fields[1]) * 4096;
    }

    private static void cycle(AssetManager assets, String database, int times) throws IOException {
        int[][] keys = Fixtures.keys("he");
        for (int i = 0; i < times; i++) {
            try (MainDictionary main = Fixtures.openMain(assets)) {
                assertEquals(4, main.getSuggestions(keys, 5).size());
            }
            try (ContextDictionary context = BinaryDictionary.openContext(database, 2, 3)) {
                assertEquals(2,
                        context.getSuggestions("the", Fixtures.keys("c"), false, 5, 10).size());
            }
        }
    }

    @Test
    void openCloseCyclesKeepResidentMemoryFlat() throws IOException {
        String database = dir.resolve("cycles.db").toString();
        try (ContextDictionary context = BinaryDictionary.openContext(database, 2, 3)) {
            context.learn("the", "cat", 1);
            context.learn("the", "car", 2);
        }
        try (AssetManager assets = Fixtures.assets()) {
            // The warm-up lets the JIT, the allocator's arenas and SQLite's
            // caches settle before the measurement.
            cycle(assets, database, WARM_UP_CYCLES);
            System.gc();
            long before = residentBytes();
            cycle(assets, database, CYCLES);
            System.gc();
            long after = residentBytes();
            System.out.printf("resident memory: %d KiB before, %d KiB after %d cycles (%+d KiB)%n",
                    before / 1024, after / 1024, CYCLES, (after - before) / 1024);
            assertTrue(after - before < ALLOWED_GROWTH,
                    "resident memory grew by " + (after - before) + " bytes over " + CYCLES
                            + " cycles");
        }
    }
}
