// SPDX-License-Identifier: Apache-2.0
// Opens the main dictionary in the two ways that fail with a log line, in a
// JVM of its own so that LoadTest can read the lines from standard error.
package com.kestarin.inputmethod.arabic;

import android.content.res.AssetManager;

final class OpenFailureProbe {
    private OpenFailureProbe() {}

    /** args: the APK, a path it does not hold. Prints the two handles. */
    public static void main(String[] args) throws Exception {
        AssetManager closed = new AssetManager(args[0]);
        closed.close();  // mObject is 0 now
        System.out.println(
                "no peer " + BinaryDictionary.openNative(closed, "res/raw/main.dict", 2, 3));
        try (AssetManager assets = new AssetManager(args[0])) {
            System.out.println(
                    "missing asset " + BinaryDictionary.openNative(assets, args[1], 2, 3));
        }
    }
}
