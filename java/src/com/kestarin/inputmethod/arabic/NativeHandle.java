// SPDX-License-Identifier: Apache-2.0
// What every Java object over a native handle shares: the handle, whether
// it is still open, and a close that gives the handle back exactly once.
package com.kestarin.inputmethod.arabic;

/**
 * The owner of one handle of the natives ({@link BinaryDictionary}): a main
 * or context dictionary, or a typing session. The handle becomes 0 at close,
 * and the natives treat 0 as nothing open, so every call after a close
 * returns nothing. Its methods lock the object, as the subclasses' calls
 * do, so a close never runs under a call in progress on the same object.
 */
abstract class NativeHandle implements AutoCloseable {
    private int handle;

    NativeHandle(int handle) {
        this.handle = handle;
    }

    /** Whether the object is still open. */
    public final synchronized boolean isOpen() {
        return handle != 0;
    }

    /** The native handle, 0 once closed. */
    final synchronized int handle() {
        return handle;
    }

    /**
     * Closes the native object behind the handle (see the subclass for what
     * that writes or frees); later calls return nothing. Idempotent.
     */
    @Override
    public final synchronized void close() {
        if (handle != 0) {
            closeHandle(handle);
            handle = 0;
        }
    }

    /** Closes the native object of {@code openHandle}, never 0, with its own native. */
    abstract void closeHandle(int openHandle);
}
