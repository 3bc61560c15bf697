// SPDX-License-Identifier: Apache-2.0
// kestarin.jar as an app build takes it: class files that Android's dexer
// reads (Java 8's version 52 at most; the API is built at Java 7's), no use
// of the parts of Java 7's class library that Android 5.0 lacks, the license
// and notice, and the keep rules that R8 and ProGuard read from
// META-INF/proguard/.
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
        assertTrue(classes.contains("com/kestarin/inputmethod/arabic/BinaryDictionary.class"),
                classes.toString());
        assertTrue(classes.contains("com/kestarin/inputmethod/arabic/KeyboardLayout.class"),
                classes.toString());
    }

    // Java 7 packages that Android has only from API level 26 on, which
    // javac --release 7 admits.
    private static final String[] ABSENT_AT_API_21 = {"java/nio/file/", "java/lang/invoke/"};

    @Test
    void usesNoJava7PackageThatAndroid5Lacks() throws IOException {
        int checked = 0;
        try (ZipFile jar = new ZipFile(Fixtures.property("kestarin.jar"))) {
            for (Enumeration<? extends ZipEntry> e = jar.entries(); e.hasMoreElements(); ) {
                ZipEntry entry = e.nextElement();
                if (!entry.getName().endsWith(".class")) continue;
                try (DataInputStream in = new DataInputStream(jar.getInputStream(entry))) {
                    for (String text : constantPoolTexts(in)) {
                        for (String absent : ABSENT_AT_API_21) {
                            assertTrue(!text.contains(absent),
                                    entry.getName() + " refers to " + text);
                        }
                        checked++;
                    }
                }
            }
        }
        assertTrue(checked > 100, "only " + checked + " names read");
    }

    /**
     * The UTF-8 entries of a class file's constant pool: every class name,
     * member name and descriptor the class refers to.
     */
    private static List<String> constantPoolTexts(DataInputStream in) throws IOException {
        in.readInt();  // magic
        in.readInt();  // minor and major version
        int count = in.readUnsignedShort();
        List<String> texts = new ArrayList<>();
        for (int i = 1; i < count; i++) {
            int tag = in.readUnsignedByte();
            switch (tag) {
                case 1: texts.add(in.readUTF()); break;
                case 7: case 8: case 16: case 19: case 20: in.skipBytes(2); break;
                case 15: in.skipBytes(3); break;
                case 3:
                case 4:
                case 9:
                case 10:
                case 11:
                case 12:
                case 17:
                case 18: in.skipBytes(4); break;
                case 5: case 6: in.skipBytes(8); i++; break;  // takes two slots
                default: throw new IOException("constant pool tag " + tag);
            }
        }
        return texts;
    }

    @Test
    void carriesLicenseNoticeAndKeepRules() throws IOException {
        try (ZipFile jar = new ZipFile(Fixtures.property("kestarin.jar"))) {
            assertEquals(new String(Files.readAllBytes(
                                            Paths.get(Fixtures.property("kestarin.sourceDir"),
                                                    "LICENSE")),
                                 StandardCharsets.UTF_8),
                    entryText(jar, "META-INF/LICENSE"));
            assertEquals(new String(Files.readAllBytes(
                                            Paths.get(Fixtures.property("kestarin.sourceDir"),
                                                    "NOTICE")),
                                 StandardCharsets.UTF_8),
                    entryText(jar, "META-INF/NOTICE"));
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
