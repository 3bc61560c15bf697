// SPDX-License-Identifier: Apache-2.0
// Loads libjni_kestarinconime in a JVM of its own and reports on standard
// output how the load ended, for the load failure tests. It refers to no
// other class of the project, so the tests can leave any of them off the
// classpath.
package com.kestarin.probe;

public final class LoadProbe {
    private LoadProbe() {}

    /** Prints "loaded", or "refused " and the error's class and message. */
    public static void main(String[] args) {
        try {
            System.loadLibrary("jni_kestarinconime");
            System.out.println("loaded");
        } catch (Throwable error) {
            System.out.println("refused " + error.getClass().getName() + ": " + error.getMessage());
        }
    }
}
