// SPDX-License-Identifier: Apache-2.0
// What a keyboard calls on the dictionaries: on each key press, on a space
// and at shutdown. README.md ("Using it in an Android app") quotes it; a JVM
// test runs it against kestarin.jar (TypingSessionTest).
package com.kestarin.example;

import android.content.res.AssetManager;
import com.kestarin.inputmethod.arabic.BinaryDictionary;
import com.kestarin.inputmethod.arabic.ContextDictionary;
import com.kestarin.inputmethod.arabic.KeyboardLayout;
import com.kestarin.inputmethod.arabic.MainDictionary;
import com.kestarin.inputmethod.arabic.Suggestion;
import java.io.IOException;
import java.util.ArrayList;
import java.util.List;

/**
 * One keyboard's use of the library: the main dictionary from the app's
 * assets, the learned word pairs in a file of the app's own, and the word
 * being typed. Opened when the input method starts, closed when it stops.
 */
public final class TypingSession implements AutoCloseable {
    private static final int STRIP_WORDS = 5;
    private static final int TYPED_LETTER_MULTIPLIER = 2;
    private static final int FULL_WORD_MULTIPLIER = 2;

    private final KeyboardLayout layout;
    private final MainDictionary words;
    private final ContextDictionary pairs;
    private final int today;
    private final StringBuilder typed = new StringBuilder();
    private String previous = "";

    /**
     * Opens {@code main.dict} of the app's assets (stored uncompressed) and
     * the word-pair file at {@code pairsPath} (created when missing).
     * {@code today} is the recency stamp: days since a fixed date.
     */
    public TypingSession(AssetManager assets, String pairsPath, KeyboardLayout layout, int today)
            throws IOException {
        this.layout = layout;
        this.today = today;
        MainDictionary main = BinaryDictionary.openMain(assets, "main.dict",
                TYPED_LETTER_MULTIPLIER, FULL_WORD_MULTIPLIER);
        try {
            pairs = BinaryDictionary.openContext(pairsPath, TYPED_LETTER_MULTIPLIER,
                    FULL_WORD_MULTIPLIER);
        } catch (IOException e) {
            main.close();
            throw e;
        }
        words = main;
    }

    /**
     * On each key press: the words of the suggestion strip for what is typed
     * so far, each typed letter standing also for the keys around it. The
     * words learned after the previous word come first.
     */
    public List<String> onKey(char letter) {
        typed.append(letter);
        int[][] keys = layout.typedKeys(typed, true);
        List<String> strip = new ArrayList<>();
        if (!previous.isEmpty()) {
            addAll(strip, pairs.getSuggestions(previous, keys, false, STRIP_WORDS, today));
        }
        addAll(strip, words.getSuggestions(keys, STRIP_WORDS));
        return strip;
    }

    /**
     * On a space: commits the typed word, learns it as following the
     * previous one (written to the file at once), and returns the words
     * learned after it before, for the strip until the next key.
     */
    public List<String> onSpace() {
        String word = typed.toString();
        typed.setLength(0);
        List<String> next = new ArrayList<>();
        if (word.isEmpty()) {
            return next;
        }
        if (!previous.isEmpty()) {
            pairs.learn(previous, word, today);
        }
        previous = word;
        addAll(next, pairs.nextWords(word, STRIP_WORDS, today));
        return next;
    }

    /** At shutdown: closes both dictionaries; every learned pair is in the file already. */
    @Override
    public void close() {
        words.close();
        pairs.close();
    }

    private static void addAll(List<String> strip, List<Suggestion> suggestions) {
        for (Suggestion s : suggestions) {
            if (strip.size() < STRIP_WORDS && !strip.contains(s.word())) {
                strip.add(s.word());
            }
        }
    }
}
