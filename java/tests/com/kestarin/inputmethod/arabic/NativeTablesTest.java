// SPDX-License-Identifier: Apache-2.0
// The Java API's own copies of native tables against what the natives say
// (the dump that kestarin-table-dump writes at build time): the code page of
// the 37 Arabic letters in MainDictionary, and the nearby-key model of
// KeyboardLayout for every letter of the shipped layouts. Also the parts of
// KeyboardLayout that have no native twin: touches and typed words.
package com.kestarin.inputmethod.arabic;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;

class NativeTablesTest {
    private static final Map<Integer, Integer> toCodePage = new HashMap<>();
    private static final Map<Integer, Integer> fromCodePage = new HashMap<>();
    /** Per layout file name, the native codes lines: {neighbours, letter, codes...}. */
    private static final Map<String, List<int[]>> layoutCodes = new HashMap<>();

    @BeforeAll
    static void readDump() throws IOException {
        List<int[]> current = null;
        for (String line :
                Files.readAllLines(Paths.get(System.getProperty("kestarin.nativeTables")),
                        StandardCharsets.UTF_8)) {
            String[] f = line.split(" ");
            switch (f[0]) {
                case "to":
                    toCodePage.put(Integer.parseInt(f[1], 16), Integer.parseInt(f[2], 16));
                    break;
                case "from":
                    fromCodePage.put(Integer.parseInt(f[1], 16), Integer.parseInt(f[2], 16));
                    break;
                case "layout":
                    current = new ArrayList<>();
                    layoutCodes.put(f[1], current);
                    break;
                default:
                    int[] entry = new int[f.length - 1];
                    entry[0] = Integer.parseInt(f[1]);
                    for (int i = 2; i < f.length; i++) entry[i - 1] = Integer.parseInt(f[i], 16);
                    current.add(entry);
            }
        }
    }

    private static KeyboardLayout shipped(String name) throws IOException {
        Path path = Paths.get(System.getProperty("kestarin.layouts"), name);
        return KeyboardLayout.parse(new String(Files.readAllBytes(path), StandardCharsets.UTF_8));
    }

    @Test
    void codePageMatchesUnicodeHelperForEveryUnitBothWays() {
        assertEquals(37, toCodePage.size(), "the natives map 37 letters");
        for (int c = 0; c <= 0xFFFF; c++) {
            int expected = toCodePage.getOrDefault(c, c);
            assertEquals(expected, MainDictionary.toCodePage((char) c), String.format("U+%04X", c));
        }
        // Every letter's byte leads back to the letter, and every byte the
        // natives read back is one that a letter maps to.
        for (Map.Entry<Integer, Integer> e : toCodePage.entrySet()) {
            assertEquals(e.getKey(), fromCodePage.get(e.getValue()),
                    String.format("U+%04X", e.getKey()));
        }
        assertEquals(toCodePage.size(), fromCodePage.size());
        for (Map.Entry<Integer, Integer> e : fromCodePage.entrySet()) {
            assertEquals((int) e.getKey(), MainDictionary.toCodePage((char) (int) e.getValue()));
        }
    }

    @Test
    void layoutCodesMatchTheNativeModelForEveryLetter() throws IOException {
        for (String name : new String[] {"arabic.txt", "qwerty.txt"}) {
            KeyboardLayout layout = shipped(name);
            List<int[]> lines = layoutCodes.get(name);
            assertTrue(lines != null && lines.size() >= 2 * layout.keyCount(), name);
            for (int[] line : lines) {
                int[] nativeCodes = java.util.Arrays.copyOfRange(line, 1, line.length);
                assertArrayEquals(nativeCodes, layout.codes(line[1], line[0] == 1),
                        name + String.format(" U+%04X", line[1]));
            }
        }
    }

    private static int[] cps(String s) {
        return s.codePoints().toArray();
    }

    @Test
    void touchesGiveTheCodesOfTheKeyUnderThem() throws IOException {
        KeyboardLayout arabic = shipped("arabic.txt");
        assertEquals(33, arabic.keyCount());
        // Row 1 is shifted by half a key: x 5.6 lies on its sixth key, alef.
        assertArrayEquals(cps("اأإآلتغعى"), arabic.codesAt(5.6, 1.5, true));
        assertArrayEquals(cps("اأإآ"), arabic.codesAt(5.6, 1.5, false));
        assertArrayEquals(cps("هة"),
                arabic.codesAt(7.0, 0.0, false));  // heh also searches teh marbuta
        assertArrayEquals(new int[0], arabic.codesAt(5.5, 2.2, true));  // the lam-alef gap
        assertArrayEquals(new int[0], arabic.codesAt(0.2, 1.5, true));  // left of the shifted row
        assertArrayEquals(new int[0], arabic.codesAt(3.0, 3.0, true));  // below the rows
        assertArrayEquals(new int[0], arabic.codesAt(3.0, -0.5, true));

        KeyboardLayout qwerty = shipped("qwerty.txt");
        int[][] keys = qwerty.typedKeys("Hi!", true);
        // A capital first keeps its place as typed and comes once more: the
        // search lowers the first code, and the capital finds I'm, Monday.
        assertArrayEquals(cps("HHgjyub"), keys[0]);
        assertArrayEquals(cps("iIuojk"), keys[1]);  // a small letter, then its capital
        assertArrayEquals(cps("!"), keys[2]);       // no key: the unit alone
    }

    @Test
    void malformedLayoutsNameTheLine() {
        String[][] cases = {
                {"", "the layout has no keys"},
                {"row 0 a\ncolumn 1 b\n",
                        "line 2: expected \"row OFFSET KEY...\" or \"also LETTER LETTERS...\""},
                {"row x a\n", "line 1: bad row offset \"x\""},
                {"row 0 a b\nrow 0 a\n",
                        "line 2: bad key \"a\" (one letter, or a letter, \"/\" and its "
                                + "long-press letters; each letter on one key only)"},
                {"row 0 a\nalso bc d\n",
                        "line 2: expected \"also LETTER LETTERS...\", one letter a field"},
        };
        for (String[] c : cases) {
            IllegalArgumentException e =
                    assertThrows(IllegalArgumentException.class, () -> KeyboardLayout.parse(c[0]));
            assertEquals(c[1], e.getMessage());
        }
    }
}
