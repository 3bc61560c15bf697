// SPDX-License-Identifier: Apache-2.0
// The app of the shrink test: it uses the main dictionary only, so its code
// calls three of the natives and a shrinker left to the platform's default
// rule drops the others.
package com.kestarin.shrinkapp;

import android.content.res.AssetManager;
import com.kestarin.inputmethod.arabic.BinaryDictionary;
import com.kestarin.inputmethod.arabic.MainDictionary;
import java.io.IOException;

public final class ShrinkApp {
    private ShrinkApp() {}

    /** Prints the suggestions for one typed letter of the package's main.dict. */
    public static void suggest(AssetManager assets) throws IOException {
        try (MainDictionary words = BinaryDictionary.openMain(assets, "main.dict", 2, 2)) {
            System.out.println(words.getSuggestions(new int[][] {{'a'}}, 5));
        }
    }
}
