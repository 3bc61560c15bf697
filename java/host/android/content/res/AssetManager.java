// SPDX-License-Identifier: Apache-2.0
// Host stand-in for the platform's android.content.res.AssetManager, used
// only by the tests on a machine without Android. Like the platform class
// since Android 5.0 it holds the address of its native peer, a real
// android::AssetManager from libandroidfw, in the long field mObject, which
// the host libandroid's AAssetManager_fromJava reads.
package android.content.res;

import java.io.IOException;

/**
 * An asset manager over one application package (an APK file). The native
 * peer is created by {@code libkestarin_hostassets}.
 */
public final class AssetManager implements AutoCloseable {
    static {
        System.loadLibrary("kestarin_hostassets");
    }

    // Read by the dictionary library through JNI; 0 means no peer.
    private long mObject;

    /**
     * Creates a native asset manager with the package at {@code apkPath}
     * added.
     *
     * @throws IOException when the package cannot be added
     */
    public AssetManager(String apkPath) throws IOException {
        mObject = nativeCreate(apkPath);
        if (mObject == 0) {
            throw new IOException("cannot open package " + apkPath);
        }
    }

    /** Destroys the native peer; mObject becomes 0. Idempotent. */
    @Override
    public synchronized void close() {
        if (mObject != 0) {
            nativeDestroy(mObject);
            mObject = 0;
        }
    }

    private static native long nativeCreate(String apkPath);

    private static native void nativeDestroy(long peer);
}
