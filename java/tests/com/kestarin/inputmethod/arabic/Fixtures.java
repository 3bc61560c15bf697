// SPDX-License-Identifier: Apache-2.0
// What the build hands the JVM tests (system properties set by ctest), and
// the small helpers several test classes share.
package com.kestarin.inputmethod.arabic;

import android.content.res.AssetManager;
import java.io.IOException;
import java.util.Arrays;

final class Fixtures {
    private Fixtures() {}

    /** Typed-letter and full-word multipliers of the tests; distinct so every factor shows. */
    static final int TYPED_LETTER_MULTIPLIER = 2;
    static final int FULL_WORD_MULTIPLIER = 3;

    static String property(String name) {
        String value = System.getProperty(name);
        if (value == null) {
            throw new IllegalStateException(
                    "system property " + name + " is not set (run through ctest)");
        }
        return value;
    }

    /** The fixture APK, built from tests/fixtures. */
    static String apk() {
        return property("kestarin.apk");
    }

    /** The path of the main dictionary inside the fixture APK. */
    static String dictPath() {
        return property("kestarin.dictPath");
    }

    static AssetManager assets() throws IOException {
        return new AssetManager(apk());
    }

    static MainDictionary openMain(AssetManager assets) throws IOException {
        return BinaryDictionary.openMain(assets, dictPath(), TYPED_LETTER_MULTIPLIER,
                FULL_WORD_MULTIPLIER);
    }

    /** One typed position per char of word, each holding only that key. */
    static int[][] keys(String word) {
        int[][] keys = new int[word.length()][];
        for (int i = 0; i < word.length(); i++) {
            keys[i] = new int[] {word.charAt(i)};
        }
        return keys;
    }

    static int[] filled(int length, int value) {
        int[] array = new int[length];
        Arrays.fill(array, value);
        return array;
    }

    static char[] filled(int length, char value) {
        char[] array = new char[length];
        Arrays.fill(array, value);
        return array;
    }

    static int pow(int base, int exponent) {
        int result = 1;
        for (int i = 0; i < exponent; i++) {
            result *= base;
        }
        return result;
    }
}
