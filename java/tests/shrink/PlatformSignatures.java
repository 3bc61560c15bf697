// SPDX-License-Identifier: Apache-2.0
// Writes the class library of one Java release, as javac --release sees it,
// as a jar of class files that an older class file reader takes: the JDK's
// ct.sym holds the release's classes as signature files (members without
// code) of the JDK's own class file version, which the shrinker of the
// shrink test cannot read, so each is stored under its .class name with
// the class file version of that release.
// Usage: java PlatformSignatures.java CT_SYM RELEASE OUT.jar   (run from source)
import java.io.ByteArrayOutputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.util.Enumeration;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;
import java.util.zip.ZipOutputStream;

public final class PlatformSignatures {
    public static void main(String[] args) throws IOException {
        if (args.length != 3 || args[1].length() != 1) {
            System.err.println(
                    "usage: java PlatformSignatures.java CT_SYM RELEASE OUT.jar"
                    + " (RELEASE one of 7, 8, 9, A, ...)");
            System.exit(2);
        }
        char release = args[1].charAt(0);
        // Release 7's class files are version 51, release 8's 52, ...
        int major = 44 + Character.digit(release, 36);
        int written = 0;
        try (ZipFile ctSym = new ZipFile(args[0]);
                ZipOutputStream out = new ZipOutputStream(new FileOutputStream(args[2]))) {
            // An entry is RELEASES/MODULE/PACKAGE/.../CLASS.sig, RELEASES the
            // releases that share this form of the class.
            for (Enumeration<? extends ZipEntry> e = ctSym.entries(); e.hasMoreElements(); ) {
                ZipEntry entry = e.nextElement();
                String[] parts = entry.getName().split("/", 3);
                if (parts.length != 3 || parts[0].indexOf(release) < 0
                        || !parts[2].endsWith(".sig")) {
                    continue;
                }
                byte[] bytes = read(ctSym.getInputStream(entry));
                bytes[6] = (byte) (major >> 8);
                bytes[7] = (byte) major;
                out.putNextEntry(
                        new ZipEntry(parts[2].substring(0, parts[2].length() - 4) + ".class"));
                out.write(bytes);
                out.closeEntry();
                written++;
            }
        }
        if (written == 0) {
            System.err.println(args[0] + " holds no class of release " + release);
            System.exit(1);
        }
    }

    private static byte[] read(InputStream in) throws IOException {
        try (InputStream stream = in) {
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            byte[] buffer = new byte[8192];
            for (int n; (n = stream.read(buffer)) > 0; ) out.write(buffer, 0, n);
            return out.toByteArray();
        }
    }
}
