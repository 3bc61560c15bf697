// SPDX-License-Identifier: Apache-2.0
// The README's example keyboard (java/examples, TypingSession) against the
// built jar and library: the strip on each key press, learning on a space,
// and what a later session finds in the file after a shutdown.
package com.kestarin.inputmethod.arabic;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import android.content.res.AssetManager;
import com.kestarin.example.TypingSession;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class TypingSessionTest {
    @TempDir
    Path dir;

    private static KeyboardLayout qwerty() throws IOException {
        Path path = Paths.get(Fixtures.property("kestarin.layouts"), "qwerty.txt");
        return KeyboardLayout.parse(new String(Files.readAllBytes(path), StandardCharsets.UTF_8));
    }

    private static List<String> type(TypingSession session, String word) {
        List<String> strip = Collections.emptyList();
        for (char c : word.toCharArray()) {
            strip = session.onKey(c);
        }
        return strip;
    }

    @Test
    void keysSpacesAndShutdown() throws IOException {
        String pairs = dir.resolve("pairs.db").toString();
        KeyboardLayout layout = qwerty();
        try (AssetManager assets = Fixtures.assets()) {
            try (TypingSession session = new TypingSession(assets, pairs, layout, 700)) {
                // g is beside h: "gel" still finds the hel- words, by
                // frequency (each has e and l typed on their own keys).
                assertEquals(Arrays.asList("hello", "help", "hell", "helmet"),
                        type(session, "gel"));
                assertEquals(Collections.emptyList(), session.onSpace());
                type(session, "help");
                assertEquals(Collections.emptyList(), session.onSpace());
                type(session, "hello");
                // Nothing followed hello yet.
                assertEquals(Collections.emptyList(), session.onSpace());
                // A space with nothing typed commits nothing.
                assertEquals(Collections.emptyList(), session.onSpace());
            }
            // The pairs learned were written as they were learned: a new
            // session proposes hello after help, first on the strip.
            try (TypingSession session = new TypingSession(assets, pairs, layout, 701)) {
                type(session, "help");
                assertEquals(Collections.singletonList("hello"), session.onSpace());
                List<String> strip = session.onKey('h');
                assertEquals("hello", strip.get(0));
                assertTrue(strip.size() > 1, strip.toString());
                type(session, "ello");
                assertEquals(Collections.emptyList(), session.onSpace());
            }
        }
        assertFalse(pairs.isEmpty());
    }
}
