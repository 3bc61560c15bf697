#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Adds the line "SPDX-License-Identifier: Apache-2.0", as a comment of the
# file's language, at the top of every source file of the repository that
# lacks it: "// ..." in C++, C and Java files, "# ..." in shell scripts
# (after the #! line), CMake files and Python. A file whose first three
# lines hold such a comment line (for any license) is left as it is, so
# running the script again changes nothing. Only files git tracks are touched; the data,
# the fuzz corpora, the documentation and other text are no sources and are
# left alone.
#
# Usage: tools/add-spdx.sh          (adds the line where it is missing)
#        tools/add-spdx.sh --check  (lists the files that lack it; exit 1 if any)
set -eu
cd "$(dirname "$0")/.."
line="SPDX-License-Identifier: Apache-2.0"

# style FILE: the comment form of the file's language, or nothing when it
# is no source.
style() {
    case $1 in
        data/*|tests/fuzz/corpus/*) ;;
        *.cpp|*.cc|*.c|*.h|*.java) echo "//" ;;
        *.sh|*.py|*.cmake|*.cmake.in|*/CMakeLists.txt|CMakeLists.txt) echo "#" ;;
        *)
            # Scripts without an extension (.ci/run) go by their #! line.
            if [ "$(head -c 2 "$1")" = "#!" ]; then echo "#"; fi ;;
    esac
}

# lacking: the sources without an SPDX comment line ("// SPDX-..." or
# "# SPDX-...") in their first three lines. A line that only mentions the
# identifier (this script's own header) does not count.
lacking() {
    git ls-files | while read -r file; do
        [ -f "$file" ] || continue
        [ -n "$(style "$file")" ] || continue
        head -n 3 "$file" | grep -Eq '^(//|#) SPDX-License-Identifier: ' || echo "$file"
    done
}

if [ "${1:-}" = "--check" ]; then
    files=$(lacking)
    [ -z "$files" ] && exit 0
    echo "$files"
    exit 1
fi

lacking | while read -r file; do
    comment=$(style "$file")
    tmp="$file.spdx-tmp"
    if [ "$(head -c 2 "$file")" = "#!" ]; then
        { head -n 1 "$file"; echo "$comment $line"; tail -n +2 "$file"; } >"$tmp"
    else
        { echo "$comment $line"; cat "$file"; } >"$tmp"
    fi
    chmod "$(stat -c %a "$file")" "$tmp"  # scripts stay executable
    mv "$tmp" "$file"
    echo "added: $file"
done
