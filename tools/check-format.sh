#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# Lists the lines of the C, C++ and Java sources that git tracks which are
# wider than the column limit of .clang-format (its ColumnLimit, 100), as
# PATH:LINE: N columns. With --fix, rewraps those lines, and only those,
# with clang-format 14 (clang-format --lines, the style of .clang-format),
# then lists what is still too wide (a long string or comment that cannot
# be split, say). The rest of a file is left as it is.
#
# Usage: tools/check-format.sh [--fix] [PATH...]
#   PATH    files or folders, relative to the repository's root (default:
#           the whole tree)
# Environment: CLANG_FORMAT, the clang-format to run (default:
# clang-format-14, which tools/install-deps.sh installs, else
# clang-format).
# Exits 0 when no line is too wide, 1 when some are, 2 on a usage error or
# a failed clang-format.
set -eu
cd "$(dirname "$0")/.."

fix=false
if [ "${1:-}" = "--fix" ]; then
    fix=true
    shift
fi
case "${1:-}" in
    -*) echo "usage: tools/check-format.sh [--fix] [PATH...]" >&2; exit 2 ;;
esac

limit=$(sed -n 's/^ColumnLimit: *\([0-9][0-9]*\).*/\1/p' .clang-format | head -n 1)
if [ -z "$limit" ]; then
    echo "check-format: .clang-format names no ColumnLimit" >&2
    exit 2
fi
# Columns are characters, as clang-format counts them, not bytes (the tests
# hold Arabic text).
LC_ALL=C.UTF-8
export LC_ALL

# sources [PATH...]: the tracked C, C++ and Java files below PATH, one a line.
sources() {
    git ls-files -- "$@" | grep -E '\.(c|cpp|h|java)$' || true
}

# wide_lines [PATH...]: every line wider than the limit, as FILE:LINE:TEXT.
wide_lines() {
    sources "$@" | while IFS= read -r file; do
        grep -nH -E "^.{$((limit + 1)),}" "$file" || true
    done
}

# report [PATH...]: lists the wide lines and prints how many there are.
report() {
    count=0
    wide=$(wide_lines "$@")
    if [ -n "$wide" ]; then
        printf '%s\n' "$wide" | while IFS= read -r hit; do
            file=${hit%%:*}
            rest=${hit#*:}
            line=${rest%%:*}
            text=${rest#*:}
            echo "$file:$line: $(printf '%s' "$text" | wc -m) columns"
        done
        count=$(printf '%s\n' "$wide" | wc -l)
    fi
    echo "check-format: $count lines over $limit columns" >&2
    [ "$count" -eq 0 ]
}

if ! $fix; then
    report "$@"
    exit $?
fi

formatter=${CLANG_FORMAT:-}
if [ -z "$formatter" ]; then
    if command -v clang-format-14 >/dev/null 2>&1; then
        formatter=clang-format-14
    else
        formatter=clang-format
    fi
fi
if ! command -v "$formatter" >/dev/null 2>&1; then
    echo "check-format: $formatter not found: install clang-format-14 (tools/install-deps.sh)" >&2
    exit 2
fi

# One clang-format run per file, with a --lines range for each wide line;
# the file names hold no colon (git ls-files lists none here).
wide_lines "$@" | cut -d: -f1,2 | awk -F: '
    $1 != file { if (file != "") print file ranges; file = $1; ranges = "" }
    { ranges = ranges " --lines=" $2 ":" $2 }
    END { if (file != "") print file ranges }' |
while read -r file ranges; do
    # shellcheck disable=SC2086
    if ! "$formatter" -i --style=file $ranges "$file"; then
        echo "check-format: $formatter failed on $file" >&2
        exit 2
    fi
done || exit 2
report "$@"
