// Host stand-in for the platform's android.content.res.AssetManager, used
// only by the tests on a machine without Android. Like the platform class it
// holds the address of its native peer, a real android::AssetManager from
// libandroidfw, in the int field mObject, which libjni_kestarinconime reads.
package android.content.res;

import java.io.IOException;

/**
 * An asset manager over one application package (an APK file). The native
 * peer is created by {@code libkestarin_hostassets} at an address below
 * 2 GiB, so that it fits the int field as the platform's 32-bit peer does.
 */
public final class AssetManager implements AutoCloseable {
    static {
        System.loadLibrary("kestarin_hostassets");
    }

    // Read by the dictionary library through JNI; 0 means no peer.
    private int mObject;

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

    private static native int nativeCreate(String apkPath);

    private static native void nativeDestroy(int peer);
}
