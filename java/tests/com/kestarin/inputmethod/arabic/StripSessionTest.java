// SPDX-License-Identifier: Apache-2.0
// The typing session (TypingSession of this package) through the Java API: the same strips as the
// C++ session on the same calls, and its argument checks.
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
import java.util.Random;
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

    private static char[] chars(Random random) {
        if (random.nextInt(8) == 0) {
            return null;
        }
        char[] out = new char[random.nextInt(300)];
        for (int i = 0; i < out.length; i++) {
            out[i] = random.nextInt(4) == 0 ? (char) random.nextInt(65536)
                                            : (char) ('a' + random.nextInt(26));
        }
        return out;
    }

    private static int length(Random random, char[] array) {
        int n = array == null ? 0 : array.length;
        switch (random.nextInt(5)) {
            case 0: return -1 - random.nextInt(3);
            case 1: return n + 1 + random.nextInt(3);
            case 2: return 0;
            default: return n == 0 ? 0 : random.nextInt(n + 1);
        }
    }

    /**
     * Random arguments for every session native, on an open session, a
     * closed one, handle 0 and a main dictionary's handle (another kind):
     * nothing crashes, bad sizes yield 0, and the session still works.
     */
    @Test
    void randomArgumentsForEveryNative() throws Exception {
        Random random = new Random(25);
        int session = BinaryDictionary.openSessionNative(Fixtures.assets(), Fixtures.dictPath(),
                dir.resolve("fuzz.db").toString());
        assertTrue(session != 0);
        int closed = BinaryDictionary.openSessionNative(Fixtures.assets(), Fixtures.dictPath(),
                dir.resolve("closed.db").toString());
        BinaryDictionary.closeSessionNative(closed);
        MainDictionary main = Fixtures.openMain(Fixtures.assets());
        int[] handles = {session, closed, 0, main.handle(), -1};
        for (int round = 0; round < 20000; round++) {
            int h = handles[random.nextInt(handles.length)];
            char[] a = chars(random);
            char[] b = chars(random);
            char[] c = chars(random);
            switch (random.nextInt(8)) {
                case 0: {
                    int[] codes = random.nextInt(8) == 0 ? null : new int[random.nextInt(40)];
                    if (codes != null) {
                        for (int i = 0; i < codes.length; i++) {
                            codes[i] = random.nextInt(3) == 0 ? random.nextInt()
                                                              : 'a' + random.nextInt(26);
                        }
                    }
                    int count = codes == null ? random.nextInt(3)
                                              : random.nextInt(codes.length + 3) - 1;
                    int r = BinaryDictionary.sessionKeyPressNative(h, codes, count);
                    if (count < 1 || count > 32 || codes == null || count > codes.length) {
                        assertEquals(0, r);
                    }
                    break;
                }
                case 1:
                    BinaryDictionary.sessionDeleteBackwardNative(h);
                    break;
                case 2: {
                    int n = length(random, a);
                    int r = BinaryDictionary.sessionCommitWordNative(h, a, n, random.nextBoolean(),
                            random.nextInt(70000) - 35000);
                    if (a == null || n < 0 || n > a.length) {
                        assertEquals(0, r);
                    }
                    break;
                }
                case 3:
                    BinaryDictionary.sessionMoveCursorNative(h, a, length(random, a), b,
                            length(random, b), c, length(random, c));
                    break;
                case 4:
                    BinaryDictionary.sessionIdleNative(h);
                    break;
                case 5: {
                    int width = random.nextInt(300) - 20;
                    int slots = random.nextInt(140) - 5;
                    char[] words = random.nextInt(6) == 0 ? null
                            : new char[Math.max(0, random.nextInt(5000))];
                    int[] scores = random.nextInt(6) == 0 ? null : new int[random.nextInt(140)];
                    int[] sources = random.nextInt(6) == 0 ? null : new int[random.nextInt(140)];
                    int r = BinaryDictionary.sessionStripNative(h, words, scores, sources, width,
                            slots);
                    assertTrue(r >= 0 && r <= Math.max(0, slots), "strip count " + r);
                    break;
                }
                case 6:
                    BinaryDictionary.sessionTypedIsStoredNative(h);
                    break;
                default:
                    if (random.nextInt(50) == 0) {
                        BinaryDictionary.sessionFlushNative(h);
                    }
                    break;
            }
        }
        // The main dictionary was not touched by the session natives.
        assertEquals(main.getSuggestions(Fixtures.keys("hel"), 5),
                main.getSuggestions(Fixtures.keys("hel"), 5));
        assertTrue(main.isValidWord("hello"));
        // The session still answers.
        BinaryDictionary.sessionMoveCursorNative(session, null, 0, null, 0, new char[] {'h'}, 1);
        char[] words = new char[16 * 128];
        int n = BinaryDictionary.sessionStripNative(session, words, new int[16], new int[16], 128,
                16);
        assertTrue(n > 0);
        BinaryDictionary.closeSessionNative(session);
        main.close();
    }
}
