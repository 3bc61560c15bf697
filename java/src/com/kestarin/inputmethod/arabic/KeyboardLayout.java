// SPDX-License-Identifier: Apache-2.0
// KeyboardLayout: the keys of an on-screen keyboard and which keys touch, so
// that an app turns a touch into the typed codes that MainDictionary and
// ContextDictionary take without building the nearby-key model itself.
package com.kestarin.inputmethod.arabic;

import java.util.ArrayList;
import java.util.Collection;
import java.util.HashMap;
import java.util.LinkedHashSet;
import java.util.List;
import java.util.Map;

/**
 * A keyboard layout in the text form of the layouts shipped with the library
 * ({@code data/layouts/*.txt}), and the codes a touch stands for.
 *
 * <p>The text holds lines {@code row OFFSET KEY...} and
 * {@code also LETTER LETTERS...}; blank lines and lines starting with
 * {@code #} are skipped. OFFSET is the row's shift to the right in key
 * widths; a KEY is one letter, optionally followed by {@code /} and the
 * letters its long press gives ({@code ا/أإآ}), or {@code -} for a gap. Key
 * i of a row with offset o covers [o + i, o + i + 1). Two keys touch when
 * they sit side by side in a row, or lie in adjacent rows with overlapping
 * spans. An {@code also} line names letters that a typed LETTER searches too
 * ({@code also ه ة}).
 *
 * <p>The codes of a typed letter, best guess first: the letter, its key's
 * other letters, its {@code also} letters, then (with neighbours) each
 * touching key's letters with their long-press letters, the same row first,
 * then the row above, then the row below, each from left to right; no code
 * repeats. A Latin capital is looked up by its small letter and stays first.
 * Instances are immutable and safe to share between threads.
 */
public final class KeyboardLayout {
    private static final class Key {
        final int[] letters;  // the key's letter, then its long-press letters
        final int row;
        final int column;
        final double left;

        Key(int[] letters, int row, int column, double left) {
            this.letters = letters;
            this.row = row;
            this.column = column;
            this.left = left;
        }
    }

    private final List<Key> keys;
    private final Map<Integer, Key> keyByLetter;
    private final Map<Integer, int[]> alsoByLetter;

    private KeyboardLayout(List<Key> keys, Map<Integer, Key> keyByLetter,
            Map<Integer, int[]> alsoByLetter) {
        this.keys = keys;
        this.keyByLetter = keyByLetter;
        this.alsoByLetter = alsoByLetter;
    }

    /**
     * Parses layout text.
     *
     * @throws IllegalArgumentException naming the line ("line 3: ...") when a
     *     line is malformed, a letter sits on two keys, or there is no key
     */
    public static KeyboardLayout parse(String text) {
        List<Key> keys = new ArrayList<>();
        Map<Integer, Key> keyByLetter = new HashMap<>();
        Map<Integer, LinkedHashSet<Integer>> also = new HashMap<>();
        String[] lines = text.split("\n", -1);
        int row = 0;
        for (int n = 0; n < lines.length; n++) {
            String[] f = lines[n].trim().split("[ \t\r]+");
            if (f[0].isEmpty() || f[0].startsWith("#")) continue;
            String where = "line " + (n + 1) + ": ";
            if (f[0].equals("also")) {
                if (f.length < 3)
                    throw new IllegalArgumentException(
                            where + "expected \"also LETTER LETTERS...\"");
                int letter = oneLetter(f[1], where);
                LinkedHashSet<Integer> set = also.get(letter);
                if (set == null) {
                    set = new LinkedHashSet<>();
                    also.put(letter, set);
                }
                for (int i = 2; i < f.length; i++) {
                    int other = oneLetter(f[i], where);
                    if (other != letter) set.add(other);
                }
                continue;
            }
            if (!f[0].equals("row") || f.length < 3) {
                throw new IllegalArgumentException(
                        where + "expected \"row OFFSET KEY...\" or \"also LETTER LETTERS...\"");
            }
            double offset;
            try {
                offset = Double.parseDouble(f[1]);
            } catch (NumberFormatException e) {
                offset = Double.NaN;
            }
            if (!(offset >= 0 && offset <= 100))
                throw new IllegalArgumentException(where + "bad row offset \"" + f[1] + "\"");
            for (int i = 2; i < f.length; i++) {
                if (f[i].equals("-")) continue;
                int[] cps = codePointsOf(f[i]);
                int[] letters = cps;
                if (cps.length > 1) {
                    if (cps.length < 3 || cps[1] != '/') throw badKey(where, f[i]);
                    letters = new int[cps.length - 1];
                    letters[0] = cps[0];
                    System.arraycopy(cps, 2, letters, 1, cps.length - 2);
                }
                Key key = new Key(letters, row, i - 2, offset + (i - 2));
                for (int c : letters) {
                    if (c <= ' ' || c == '/' || keyByLetter.containsKey(c))
                        throw badKey(where, f[i]);
                    keyByLetter.put(c, key);
                }
                keys.add(key);
            }
            row++;
        }
        if (keys.isEmpty()) throw new IllegalArgumentException("the layout has no keys");
        Map<Integer, int[]> alsoByLetter = new HashMap<>();
        for (Map.Entry<Integer, LinkedHashSet<Integer>> e : also.entrySet()) {
            alsoByLetter.put(e.getKey(), toIntArray(e.getValue()));
        }
        return new KeyboardLayout(keys, keyByLetter, alsoByLetter);
    }

    private static int oneLetter(String field, String where) {
        if (field.codePointCount(0, field.length()) != 1) {
            throw new IllegalArgumentException(
                    where + "expected \"also LETTER LETTERS...\", one letter a field");
        }
        return field.codePointAt(0);
    }

    /** The code points of {@code s}, a lone surrogate as itself. */
    private static int[] codePointsOf(String s) {
        int[] out = new int[s.codePointCount(0, s.length())];
        for (int i = 0, n = 0; i < s.length(); n++) {
            out[n] = s.codePointAt(i);
            i += Character.charCount(out[n]);
        }
        return out;
    }

    /** The values of {@code values} in their iteration order. */
    private static int[] toIntArray(Collection<Integer> values) {
        int[] out = new int[values.size()];
        int n = 0;
        for (int v : values) out[n++] = v;
        return out;
    }

    private static IllegalArgumentException badKey(String where, String field) {
        return new IllegalArgumentException(where + "bad key \"" + field
                + "\" (one letter, or a letter, \"/\" and its long-press letters;"
                + " each letter on one key only)");
    }

    /** The number of keys, gaps not counted. */
    public int keyCount() {
        return keys.size();
    }

    private Key keyOf(int c) {
        Key key = keyByLetter.get(c);
        if (key == null && c >= 'A' && c <= 'Z') key = keyByLetter.get(c + ('a' - 'A'));
        return key;
    }

    /**
     * The codes that the typed letter {@code c} stands for, best guess first
     * (the order is in the class comment). A letter no key gives yields
     * itself and its {@code also} letters.
     */
    public int[] codes(int c, boolean withNeighbours) {
        LinkedHashSet<Integer> out = new LinkedHashSet<>();
        out.add(c);
        Key key = keyOf(c);
        List<Integer> candidates = new ArrayList<>();
        if (key != null) {
            for (int letter : key.letters) candidates.add(letter);
        }
        int[] also = alsoByLetter.get(c);
        if (also != null) {
            for (int letter : also) candidates.add(letter);
        }
        if (key != null && withNeighbours) {
            for (int r : new int[] {key.row, key.row - 1, key.row + 1}) {
                for (Key other : keys) {
                    if (other.row != r || other == key) continue;
                    boolean touches = r == key.row
                            ? Math.abs(other.column - key.column) == 1
                            : Math.abs(other.left - key.left) < 1.0 - 1e-9;
                    if (touches) {
                        for (int letter : other.letters) candidates.add(letter);
                    }
                }
            }
        }
        for (int letter : candidates) {
            if (c >= 'A' && c <= 'Z' && letter == c + ('a' - 'A')) continue;
            out.add(letter);
        }
        return toIntArray(out);
    }

    /**
     * The codes of a touch at ({@code x}, {@code y}) in key units: {@code y}
     * counts rows from the top (row r covers [r, r + 1)), {@code x} key widths
     * from the left edge. The key under the touch gives its letter's
     * {@link #codes}; a touch on no key (a gap, beside a row, off the rows)
     * gives an empty array.
     */
    public int[] codesAt(double x, double y, boolean withNeighbours) {
        if (!(y >= 0)) return new int[0];
        int row = (int) Math.floor(y);
        for (Key key : keys) {
            if (key.row == row && x >= key.left && x < key.left + 1) {
                return codes(key.letters[0], withNeighbours);
            }
        }
        return new int[0];
    }

    /**
     * The typed keys of a word as {@link MainDictionary#getSuggestions(int[][], int)}
     * and the context dictionary take them: one array of codes per UTF-16
     * unit of {@code typed}.
     */
    public int[][] typedKeys(CharSequence typed, boolean withNeighbours) {
        int[][] keysOut = new int[typed.length()][];
        for (int p = 0; p < typed.length(); p++) {
            keysOut[p] = p == 0 ? firstCodes(typed.charAt(p), withNeighbours)
                                : codes(typed.charAt(p), withNeighbours);
        }
        return keysOut;
    }

    /**
     * The codes of a letter typed first in a word: {@link #codes}, and for a
     * Latin capital whose small letter's {@code also} line names it the
     * capital once more right after it. The search lowers the first code of
     * a word typed with a capital; the repeat still finds the words stored
     * with that capital (I'm, Monday).
     */
    private int[] firstCodes(int c, boolean withNeighbours) {
        int[] out = codes(c, withNeighbours);
        if (c < 'A' || c > 'Z') return out;
        int[] also = alsoByLetter.get(c + ('a' - 'A'));
        if (also == null) return out;
        for (int letter : also) {
            if (letter != c) continue;
            int[] repeated = new int[out.length + 1];
            repeated[0] = out[0];
            repeated[1] = c;
            System.arraycopy(out, 1, repeated, 2, out.length - 1);
            return repeated;
        }
        return out;
    }
}
