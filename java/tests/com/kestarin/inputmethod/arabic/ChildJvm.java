// SPDX-License-Identifier: Apache-2.0
// Runs a main class in a JVM of its own and collects what it wrote, for the
// tests that need a fresh load of the library or the library's standard
// error lines (which native code writes to the process's file descriptor 2,
// out of reach of System.setErr).
package com.kestarin.inputmethod.arabic;

import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;

final class ChildJvm {
    final int exitCode;
    final String stdout;
    final String stderr;

    private ChildJvm(int exitCode, String stdout, String stderr) {
        this.exitCode = exitCode;
        this.stdout = stdout;
        this.stderr = stderr;
    }

    /** The lines of standard error, without their line feeds. */
    List<String> stderrLines() {
        return Arrays.asList(stderr.split("\n", -1));
    }

    /**
     * Runs mainClass with args on the given classpath entries, with the
     * library path of this JVM, and waits for it (at most a minute).
     */
    static ChildJvm run(List<String> classpath, String mainClass, String... args)
            throws IOException, InterruptedException {
        String java =
                System.getProperty("java.home") + File.separator + "bin" + File.separator + "java";
        List<String> command = new ArrayList<>();
        command.add(java);
        command.add("-Djava.library.path=" + Fixtures.property("kestarin.libraryPath"));
        command.add("-cp");
        command.add(String.join(File.pathSeparator, classpath));
        command.add(mainClass);
        command.addAll(Arrays.asList(args));
        Process process = new ProcessBuilder(command).start();
        process.getOutputStream().close();
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        ByteArrayOutputStream err = new ByteArrayOutputStream();
        Thread outReader = drain(process.getInputStream(), out);
        Thread errReader = drain(process.getErrorStream(), err);
        if (!process.waitFor(60, TimeUnit.SECONDS)) {
            process.destroyForcibly();
            throw new IOException("child JVM did not finish: " + command);
        }
        outReader.join();
        errReader.join();
        return new ChildJvm(process.exitValue(), out.toString(StandardCharsets.UTF_8),
                err.toString(StandardCharsets.UTF_8));
    }

    private static Thread drain(InputStream in, ByteArrayOutputStream sink) {
        Thread thread = new Thread(() -> {
            try {
                in.transferTo(sink);
            } catch (IOException e) {
                // The stream ends with the process; what was read is kept.
            }
        });
        thread.start();
        return thread;
    }
}
