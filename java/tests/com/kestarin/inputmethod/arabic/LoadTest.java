// SPDX-License-Identifier: Apache-2.0
// The library's load entry in fresh JVMs: a successful load writes nothing,
// and each failure is refused by the JVM with an UnsatisfiedLinkError after
// the library's exact lines on standard error. Also the log lines of the
// failed opens of the main dictionary, which reach standard error through
// the host log.
package com.kestarin.inputmethod.arabic;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.Test;

class LoadTest {
    private static final String PROBE = "com.kestarin.probe.LoadProbe";
    private static final String NATIVES_CLASS = "com/kestarin/inputmethod/arabic/BinaryDictionary";

    /** A line the host log writes for message: tag, priority, time, ids, text. */
    private static boolean isLogLine(String line, String message) {
        return line.startsWith("KestarinIME E ") && line.endsWith(" " + message);
    }

    /** A standard-error line: "=" marks one the library writes itself, "log:" one of the log. */
    private static boolean matches(String line, String expected) {
        if (expected.startsWith("log:")) {
            return isLogLine(line, expected.substring(4));
        }
        return line.equals(expected);
    }

    /** Asserts that the expected lines appear in lines, in this order. */
    private static void assertLinesInOrder(List<String> lines, String... expected) {
        int from = 0;
        for (String want : expected) {
            int found = -1;
            for (int i = from; i < lines.size(); i++) {
                if (matches(lines.get(i), want)) {
                    found = i;
                    break;
                }
            }
            assertTrue(found >= 0, "missing, in order, \"" + want + "\" in " + lines);
            from = found + 1;
        }
    }

    private static void assertRefused(ChildJvm child) {
        assertEquals(0, child.exitCode, child.stderr);
        assertTrue(child.stdout.startsWith("refused java.lang.UnsatisfiedLinkError: "),
                child.stdout + child.stderr);
    }

    @Test
    void successfulLoadWritesNothing() throws Exception {
        ChildJvm child = ChildJvm.run(Arrays.asList(Fixtures.property("kestarin.probeJar"),
                Fixtures.property("kestarin.hostJar"), Fixtures.property("kestarin.jar")), PROBE);
        assertEquals("loaded\n", child.stdout, child.stderr);
        assertEquals("", child.stderr);
    }

    @Test
    void missingAssetManagerClassIsRefused() throws Exception {
        ChildJvm child = ChildJvm.run(Arrays.asList(Fixtures.property("kestarin.probeJar"),
                Fixtures.property("kestarin.jar")), PROBE);
        assertRefused(child);
        List<String> lines = child.stderrLines();
        assertLinesInOrder(lines,
                "log:Can't find android/content/res/AssetManager",
                "ERROR: BinaryDictionary native registration failed",
                "log:ERROR: BinaryContextDictionary native registration failed");
        // "Can't find" goes to the log only: no bare line of it.
        assertTrue(lines.stream().noneMatch(l -> l.startsWith("Can't find")), child.stderr);
    }

    @Test
    void missingNativesClassIsRefused() throws Exception {
        ChildJvm child = ChildJvm.run(Arrays.asList(Fixtures.property("kestarin.probeJar"),
                Fixtures.property("kestarin.hostJar")), PROBE);
        assertRefused(child);
        assertLinesInOrder(child.stderrLines(),
                "Native registration unable to find class '" + NATIVES_CLASS + "'",
                "log:Native registration unable to find class '" + NATIVES_CLASS + "'",
                "ERROR: BinaryDictionary native registration failed",
                "log:ERROR: BinaryContextDictionary native registration failed");
    }

    @Test
    void nativesClassWithoutTheNativesIsRefused() throws Exception {
        ChildJvm child = ChildJvm.run(Arrays.asList(Fixtures.property("kestarin.probeJar"),
                                              Fixtures.property("kestarin.hostJar"),
                                              Fixtures.property("kestarin.stubJar")),
                PROBE);
        assertRefused(child);
        assertLinesInOrder(child.stderrLines(),
                "RegisterNatives failed for '" + NATIVES_CLASS + "'",
                "log:RegisterNatives failed for '" + NATIVES_CLASS + "'",
                "ERROR: BinaryDictionary native registration failed",
                "log:ERROR: BinaryContextDictionary native registration failed");
    }

    @Test
    void failedOpensLogTheirLines() throws Exception {
        String missing = "res/raw/missing.dict";
        ChildJvm child = ChildJvm.run(Arrays.asList(Fixtures.property("kestarin.testsJar"),
                Fixtures.property("kestarin.hostJar"), Fixtures.property("kestarin.jar")),
                "com.kestarin.inputmethod.arabic.OpenFailureProbe", Fixtures.apk(), missing);
        assertEquals(0, child.exitCode, child.stderr);
        assertEquals("no peer 0\nmissing asset 0\n", child.stdout, child.stderr);
        // Both texts end in a line feed of their own, which the log keeps:
        // an empty line follows each.
        assertLinesInOrder(child.stderrLines(),
                "log:DICT: Couldn't get AssetManager native peer", "",
                "log:DICT: Couldn't get asset " + missing, "");
    }
}
