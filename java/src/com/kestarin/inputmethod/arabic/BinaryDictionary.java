// SPDX-License-Identifier: Apache-2.0
// The Java side of libjni_kestarinconime: the natives the library
// registers when it is loaded, and the entry points of the Java API over
// them (MainDictionary, ContextDictionary).
package com.kestarin.inputmethod.arabic;

import android.content.res.AssetManager;
import java.io.File;
import java.io.FileNotFoundException;
import java.io.IOException;

/**
 * Declares the natives of {@code libjni_kestarinconime} and opens the two
 * kinds of dictionary a keyboard uses.
 *
 * <p>Loading this class loads the library, whose {@code JNI_OnLoad}
 * registers the natives below on it. The natives work on handles: an open
 * native returns a positive int that stands for a native dictionary, 0 when
 * nothing was opened; every other native takes that handle first. A handle
 * that is 0, was never issued or is already closed does nothing and yields 0
 * or false. Applications use {@link #openMain} and {@link #openContext};
 * the natives stay package-private.
 *
 * <p>Limits. The suggestion natives refuse, like any bad argument (0 and
 * no array touched), a search with more than {@link #MAX_TYPED_LENGTH}
 * typed positions, more than {@link #MAX_ALTERNATIVES} codes per position,
 * more than {@link #MAX_WORDS} result slots, result slots wider than
 * {@link #MAX_SLOT_WIDTH} chars or a previous word longer than
 * {@link #MAX_SLOT_WIDTH}. Within them, and on any dictionary file, the
 * work of one search is bounded: the main search has a budget of work that
 * grows with the file (every entry read, every typed code compared and every
 * step of ranking a word counts), so even a hostile 4 MiB file is searched
 * in tens of milliseconds, with fewer results when the budget runs out.
 *
 * <p>Threads. Calls on one handle run one at a time: a call waits for the
 * one in progress on the same handle, and a close waits for it too; calls
 * that were waiting behind a close, and every later call, find the handle
 * closed. Calls on different handles run side by side.
 */
public final class BinaryDictionary {
    /** The most typed positions a suggestion native accepts. */
    public static final int MAX_TYPED_LENGTH = 128;
    /** The most codes per typed position (the key pressed and its nearby keys) accepted. */
    public static final int MAX_ALTERNATIVES = 32;
    /** The most result slots a suggestion native accepts. */
    public static final int MAX_WORDS = 127;
    /** The widest result slot, and the longest previous word, accepted (chars). */
    public static final int MAX_SLOT_WIDTH = 256;

    static {
        System.loadLibrary("jni_kestarinconime");
    }

    private BinaryDictionary() {}

    /**
     * Opens the main word dictionary stored at {@code path} in the package
     * of {@code assets}. The file is read in place for as long as the
     * dictionary is open, so it should be stored uncompressed in the package.
     *
     * @param typedLetterMultiplier score factor for each typed position matched by the key pressed
     * @param fullWordMultiplier score factor for a word exactly as long as the typed input
     * @throws IOException when the asset manager has no native peer, the package holds no such
     *     file, or the file cannot be mapped (the reason is in the log)
     */
    public static MainDictionary openMain(AssetManager assets, String path,
            int typedLetterMultiplier, int fullWordMultiplier) throws IOException {
        if (assets == null || path == null) {
            throw new NullPointerException("assets and path are required");
        }
        int handle = openNative(assets, path, typedLetterMultiplier, fullWordMultiplier);
        if (handle == 0) {
            throw new IOException("cannot open dictionary " + path);
        }
        return new MainDictionary(handle);
    }

    /**
     * Opens the learned context dictionary kept in the SQLite file at
     * {@code databasePath}, creating the file when it is missing. A file
     * that cannot be read (another process holds it, say) gives a dictionary
     * that learns in memory and loads the file later, not an error; {@link
     * ContextDictionary#pairsReachTheFile} tells whether learning reaches
     * the file. Handles opened on one file share one dictionary.
     *
     * @throws IOException when the folder of {@code databasePath} does not exist
     *     (nothing learned could ever be kept), or the native dictionary cannot be created
     */
    public static ContextDictionary openContext(String databasePath,
            int typedLetterMultiplier, int fullWordMultiplier) throws IOException {
        if (databasePath == null) {
            throw new NullPointerException("databasePath is required");
        }
        File folder = new File(databasePath).getAbsoluteFile().getParentFile();
        if (folder == null || !folder.isDirectory()) {
            throw new FileNotFoundException("no folder for context dictionary " + databasePath);
        }
        int handle = openContextNative(databasePath, typedLetterMultiplier, fullWordMultiplier);
        if (handle == 0) {
            throw new IOException("cannot open context dictionary " + databasePath);
        }
        return new ContextDictionary(handle, databasePath);
    }

    /**
     * Opens a typing session over the main dictionary stored at
     * {@code dictionaryPath} in the package of {@code assets} (read in place,
     * as {@link #openMain} does) and the words learned in the SQLite file at
     * {@code contextPath}, created when missing.
     *
     * @throws IOException when the asset manager has no native peer, the package holds no
     *     such file, or the session cannot be created (the reason is in the log)
     */
    public static TypingSession openSession(AssetManager assets, String dictionaryPath,
            String contextPath) throws IOException {
        if (assets == null || dictionaryPath == null || contextPath == null) {
            throw new NullPointerException("assets and both paths are required");
        }
        int handle = openSessionNative(assets, dictionaryPath, contextPath);
        if (handle == 0) {
            throw new IOException("cannot open a typing session on " + dictionaryPath);
        }
        return new TypingSession(handle);
    }

    // The natives, in the order of the library's registration table.

    /** Returns the handle of a new main dictionary, or 0. */
    static native int openNative(AssetManager assetManager, String path,
            int typedLetterMultiplier, int fullWordMultiplier);

    /** Closes a main dictionary; unknown handles are ignored. */
    static native void closeNative(int handle);

    /** Fills {@code outWords} and {@code scores}, best first; returns the number of words. */
    static native int getSuggestionsNative(int handle, int[] typedCodes, int typedLength,
            char[] outWords, int[] scores, int maxWordLength, int maxWords, int maxAlternatives);

    /** Returns the handle of a new context dictionary loaded from {@code path}, or 0. */
    static native int openContextNative(String path, int typedLetterMultiplier,
            int fullWordMultiplier);

    /** Fills {@code outWords} and {@code scores}, best first; returns the count, or -1. */
    static native int getSuggestionsContextNative(int handle, int[] typedCodes, int typedLength,
            boolean capitalise, char[] prevWord, int prevLength, char[] outWords, int[] scores,
            int maxWordLength, int maxWords, int maxAlternatives, int currentRecency);

    /**
     * Learns the pair (word1, word2) with the recency stamp, which the
     * dictionary holds in 16 bits (see {@link ContextDictionary#learn}).
     */
    static native int addWordPairNative(int handle, char[] word1, int length1, char[] word2,
            int length2, int recency);

    /** Closes a context dictionary; unknown handles are ignored. */
    static native void closeContextNative(int handle);

    /** Whether {@code word[0 .. length-1]} is stored in the main dictionary. */
    static native boolean isValidWordNative(int handle, char[] word, int length);

    /**
     * The search of {@link #getSuggestionsNative} that also mends letters left
     * out, typed twice or too many and exchanged; {@code editMasks} receives
     * each word's edits ({@link Correction}). Returns the number of words.
     */
    static native int getCorrectionsNative(int handle, int[] typedCodes, int typedLength,
            char[] outWords, int[] scores, int[] editMasks, int maxWordLength, int maxWords,
            int maxAlternatives);

    // The typing session's natives, after the eight (see TypingSession).

    static native int openSessionNative(AssetManager assetManager, String dictionaryPath,
            String contextPath);

    static native void closeSessionNative(int handle);

    static native int sessionKeyPressNative(int handle, int[] codes, int count);

    static native int sessionDeleteBackwardNative(int handle);

    static native int sessionCommitWordNative(int handle, char[] word, int length,
            boolean sentenceEnd, int recency);

    static native int sessionMoveCursorNative(int handle, char[] beforePrevious,
            int beforePreviousLength, char[] previous, int previousLength, char[] typed,
            int typedLength);

    static native int sessionIdleNative(int handle);

    static native int sessionFlushNative(int handle);

    static native int sessionStripNative(int handle, char[] outWords, int[] scores, int[] sources,
            int maxWordLength, int maxWords);

    static native boolean sessionTypedIsStoredNative(int handle);
}
