// SPDX-License-Identifier: Apache-2.0
// The typing session (TypingSession of this package) through the Java API: the same strips as the C++
// session on the same calls, and its argument checks.
package com.kestarin.inputmethod.arabic;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

class StripSessionTest {
    @TempDir
    Path dir;

    private static String line(List<StripWord> strip) {
        StringBuilder out = new StringBuilder();
        for (int i = 0; i < strip.size(); i++) {
            if (i > 0) {
                out.append('|');
            }
            StripWord w = strip.get(i);
            out.append(w.word()).append(' ').append(w.score()).append(' ').append(w.source());
        }
        return out.toString();
    }

    private static int[] codes(String keys) {
        int[] out = new int[keys.length()];
        for (int i = 0; i < out.length; i++) {
            out[i] = keys.charAt(i);
        }
        return out;
    }

    private static String word(String field) {
        return field.equals("-") ? "" : field;
    }

    @Test
    void stripsAreTheSameAsThroughTheNativeSession() throws Exception {
        List<String> script = Files.readAllLines(
                Paths.get(Fixtures.property("kestarin.stripScript")), StandardCharsets.UTF_8);
        List<String> expected = Files.readAllLines(
                Paths.get(Fixtures.property("kestarin.stripExpected")), StandardCharsets.UTF_8);
        List<String> got = new ArrayList<String>();
        try (TypingSession session = BinaryDictionary.openSession(Fixtures.assets(),
                Fixtures.dictPath(), dir.resolve("learned.db").toString())) {
            for (String line : script) {
                String[] f = line.trim().split(" +");
                if (f[0].isEmpty() || f[0].startsWith("#")) {
                    continue;
                }
                List<StripWord> strip;
                if (f[0].equals("press")) {
                    strip = session.keyPress(codes(f[1]));
                } else if (f[0].equals("back")) {
                    strip = session.deleteBackward();
                } else if (f[0].equals("commit") || f[0].equals("commit.")) {
                    strip = session.commit(f[1], f[0].equals("commit."), Integer.parseInt(f[2]));
                } else if (f[0].equals("move")) {
                    strip = session.moveCursor(word(f[1]), word(f[2]), word(f[3]));
                } else {
                    strip = session.strip();
                }
                got.add(line(strip));
            }
        }
        assertEquals(expected, got);
        // Not vacuous: the script's strips hold words of every kind it meets.
        String all = String.join("|", got);
        assertTrue(all.contains("helmet "), all);
        assertTrue(all.contains("كتاب "), all);
        assertTrue(all.contains(" " + StripWord.SOURCE_NEXT_WORD), all);
    }

    @Test
    void learnedWordsSurviveAReopen() throws Exception {
        String db = dir.resolve("again.db").toString();
        try (TypingSession session = BinaryDictionary.openSession(Fixtures.assets(),
                Fixtures.dictPath(), db)) {
            session.commit("helmet", false, 3);
            session.commit("can't", true, 3);
        }
        assertTrue(new File(db).length() > 0);
        try (TypingSession session = BinaryDictionary.openSession(Fixtures.assets(),
                Fixtures.dictPath(), db)) {
            List<StripWord> strip = session.moveCursor("", "helmet", "");
            assertFalse(strip.isEmpty());
            assertEquals("can't", strip.get(0).word());
            assertEquals(StripWord.SOURCE_NEXT_WORD, strip.get(0).source());
            session.moveCursor("", "", "hel");
            assertFalse(session.typedIsStored());
            session.moveCursor("", "", "hell");
            assertTrue(session.typedIsStored());
        }
    }

    @Test
    void badArgumentsAndClosedSessions() throws Exception {
        TypingSession session = BinaryDictionary.openSession(Fixtures.assets(),
                Fixtures.dictPath(), dir.resolve("bad.db").toString());
        assertThrows(IllegalArgumentException.class, () -> session.keyPress(new int[0]));
        assertThrows(IllegalArgumentException.class, () -> session.keyPress(new int[33]));
        assertThrows(NullPointerException.class,
                () -> BinaryDictionary.openSession(Fixtures.assets(), null, "x"));
        assertThrows(java.io.IOException.class, () -> BinaryDictionary.openSession(
                Fixtures.assets(), "missing.dict", dir.resolve("m.db").toString()));
        session.close();
        assertFalse(session.isOpen());
        assertTrue(session.keyPress(codes("h")).isEmpty());
        assertEquals(0, session.flush());
        session.close();
    }
}
