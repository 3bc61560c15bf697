// SPDX-License-Identifier: Apache-2.0
// kestarin.jar as an app build takes it: class files that Android's dexer
// reads (Java 8's version 52 at most; the API is built at Java 7's, which
// Android 5.0's class library covers), the license and notice, and the keep
// rules that R8 and ProGuard read from META-INF/proguard/.
package com.kestarin.inputmethod.arabic;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.DataInputStream;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Enumeration;
import java.util.List;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import org.junit.jupiter.api.Test;

class ShippedJarTest {
    private static final int JAVA_7_MAJOR = 51;

    @Test
    void everyClassIsAtJava7Level() throws IOException {
        List<String> classes = new ArrayList<>();
        try (ZipFile jar = new ZipFile(Fixtures.property("kestarin.jar"))) {
            for (Enumeration<? extends ZipEntry> e = jar.entries(); e.hasMoreElements(); ) {
                ZipEntry entry = e.nextElement();
                if (!entry.getName().endsWith(".class")) continue;
                try (DataInputStream in = new DataInputStream(jar.getInputStream(entry))) {
                    assertEquals(0xCAFEBABE, in.readInt(), entry.getName());
                    in.readUnsignedShort();  // minor version
                    assertEquals(JAVA_7_MAJOR, in.readUnsignedShort(), entry.getName());
                }
                classes.add(entry.getName());
            }
        }
        assertTrue(classes.contains("com/kestarin/inputmethod/arabic/BinaryDictionary.class"), classes.toString());
        assertTrue(classes.contains("com/kestarin/inputmethod/arabic/KeyboardLayout.class"), classes.toString());
    }

    @Test
    void carriesLicenseNoticeAndKeepRules() throws IOException {
        try (ZipFile jar = new ZipFile(Fixtures.property("kestarin.jar"))) {
            assertEquals(new String(Files.readAllBytes(Paths.get(Fixtures.property("kestarin.sourceDir"), "LICENSE")),
                    StandardCharsets.UTF_8), entryText(jar, "META-INF/LICENSE"));
            assertEquals(new String(Files.readAllBytes(Paths.get(Fixtures.property("kestarin.sourceDir"), "NOTICE")),
                    StandardCharsets.UTF_8), entryText(jar, "META-INF/NOTICE"));
            String rules = entryText(jar, "META-INF/proguard/kestarin-consumer-rules.pro");
            assertTrue(rules.contains("native <methods>;"), rules);
        }
    }

    private static String entryText(ZipFile jar, String name) throws IOException {
        ZipEntry entry = jar.getEntry(name);
        assertTrue(entry != null, name + " is missing from the jar");
        try (DataInputStream in = new DataInputStream(jar.getInputStream(entry))) {
            byte[] bytes = new byte[(int) entry.getSize()];
            in.readFully(bytes);
            return new String(bytes, StandardCharsets.UTF_8);
        }
    }
}
