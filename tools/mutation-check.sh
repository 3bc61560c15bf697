#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The mutation check: puts the one-line faults of tests/mutation/faults.txt
# into the sources one at a time, rebuilds, runs the whole ctest suite and
# says which faults the suite catches. A fault is
#   KILLED          the suite failed (the first failing test is named),
#   SURVIVED        the suite passed: a rule the tests do not hold,
#   EQUIVALENT      the suite passed and the list says why no answer can change,
#   NOT APPLICABLE  its text is no longer in the file (or not once): the list
#                   must follow the code; never counted as killed,
#   NO BUILD        the faulty source did not compile: fix the fault's text.
# The file is restored after every fault, also on an interrupt. The exit
# status is 0 only when every fault is killed or a named equivalent.
#
# Usage: tools/mutation-check.sh [NAME-PART...]
#   runs the faults whose name contains one of the parts (all without one).
# Environment: JOBS (build and ctest jobs, default 4), BUILD_DIR (default
# build-mutation, a release build without benchmarks), FAULTS (the
# list, default tests/mutation/faults.txt), DRY_RUN=1 (only check that
# every fault's text is in its file once, without building: seconds).
#
# Not part of CI: a whole run is slow. On the development machine (shared,
# 4 jobs) the first build takes about 3 minutes and each fault 30 seconds
# to 2 minutes (a fault in a header that most of the tree includes rebuilds
# most of it; a killed fault stops ctest at its first failure, a surviving
# one runs the whole suite, about 40 seconds): about an hour for the first
# 100 faults of the list, two to three hours for all 270 (at a load of
# 20). Select faults by name to re-check a few.
set -u
cd "$(dirname "$0")/.."
JOBS=${JOBS:-4}
BUILD_DIR=${BUILD_DIR:-build-mutation}
FAULTS=${FAULTS:-tests/mutation/faults.txt}
LOG_DIR="$BUILD_DIR/mutation-logs"

[ -f "$FAULTS" ] || { echo "mutation-check: no fault list $FAULTS" >&2; exit 2; }

BACKUP=""
TARGET=""
restore() {
  if [ -n "$TARGET" ] && [ -n "$BACKUP" ] && [ -f "$BACKUP" ]; then
    cp "$BACKUP" "$TARGET" && rm -f "$BACKUP"
  fi
  TARGET=""
  BACKUP=""
}
trap 'restore' EXIT
trap 'restore; echo "mutation-check: interrupted, source restored" >&2; exit 130' INT TERM HUP

# Replaces the OCCURRENCE-th (1-based) appearance of FIND_TEXT in FILE by
# REPLACE_TEXT, literally. Exit status 0 when done, 3 when the text is not
# there, 4 when it is there more often than a unique pattern may be.
apply_fault() {
  FIND_TEXT="$2" REPLACE_TEXT="$3" OCCURRENCE="$4" perl -0777 -i -pe '
    BEGIN { $find = $ENV{FIND_TEXT}; $repl = $ENV{REPLACE_TEXT}; $want = $ENV{OCCURRENCE}; }
    my $count = () = /\Q$find\E/g;
    if ($want == 0) {
      if ($count == 0) { $status = 3 } elsif ($count > 1) { $status = 4 }
      else { s/\Q$find\E/$repl/; $status = 0 }
    } elsif ($count < $want) {
      $status = 3;
    } else {
      my $seen = 0;
      s/\Q$find\E/++$seen == $want ? $repl : $&/ge;
      $status = 0;
    }
    END { exit $status }' "$1"
}

selected() {
  [ "$#" -le 1 ] && return 0
  local name=$1
  shift
  for part in "$@"; do
    case "$name" in *"$part"*) return 0 ;; esac
  done
  return 1
}

DRY_RUN=${DRY_RUN:-0}
mkdir -p "$LOG_DIR"
if [ "$DRY_RUN" = 1 ]; then :; else
echo "mutation-check: configuring and building $BUILD_DIR"
# The release build's code (-O2, NDEBUG: no invariant checks) without debug
# information, which would double the time of every relink.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DKESTARIN_BENCH=OFF >"$LOG_DIR/configure.log" 2>&1 || { echo "configure failed: $LOG_DIR/configure.log" >&2; exit 2; }
cmake --build "$BUILD_DIR" -j "$JOBS" >"$LOG_DIR/build.log" 2>&1 ||
  { echo "the unchanged tree does not build: $LOG_DIR/build.log" >&2; exit 2; }
echo "mutation-check: the unchanged suite"
ctest --test-dir "$BUILD_DIR" --no-tests=error -j "$JOBS" --timeout 300 >"$LOG_DIR/baseline.log" 2>&1 ||
  { echo "the unchanged suite fails, no fault can be judged: $LOG_DIR/baseline.log" >&2; exit 2; }
fi

killed=0; survived=0; equivalent=0; missing=0; nobuild=0; tried=0
survivors=""
start=$(date +%s)
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in ''|'#'*) continue ;; esac
  name=${line%%[[:space:]]*}
  rest=${line#"$name"}; rest=${rest#"${rest%%[![:space:]]*}"}
  file=${rest%%[[:space:]]*}
  rest=${rest#"$file"}; rest=${rest#"${rest%%[![:space:]]*}"}
  reason=""
  case "$rest" in *' ## equivalent: '*) reason=${rest#* ## equivalent: }; rest=${rest%% ## equivalent: *} ;; esac
  case "$rest" in *' ==> '*) ;; *) echo "mutation-check: malformed line: $line" >&2; exit 2 ;; esac
  find_text=${rest%% ==> *}
  replace_text=${rest#* ==> }
  occurrence=0
  case "$file" in *'#'*) occurrence=${file##*#}; file=${file%#*} ;; esac
  selected "$name" "$@" || continue
  tried=$((tried + 1))

  if [ ! -f "$file" ]; then
    echo "NOT APPLICABLE  $name: no file $file"
    missing=$((missing + 1)); continue
  fi
  BACKUP=$(mktemp)
  cp "$file" "$BACKUP"
  TARGET="$file"
  apply_fault "$file" "$find_text" "$replace_text" "$occurrence"
  status=$?
  if [ "$status" -ne 0 ]; then
    restore
    if [ "$status" -eq 4 ]; then
      echo "NOT APPLICABLE  $name: the text is in $file more than once: $find_text"
    else
      echo "NOT APPLICABLE  $name: the text is no longer in $file: $find_text"
    fi
    missing=$((missing + 1)); continue
  fi
  if [ "$DRY_RUN" = 1 ]; then
    restore
    echo "APPLIES         $name"
    continue
  fi
  log="$LOG_DIR/$name.log"
  if ! cmake --build "$BUILD_DIR" -j "$JOBS" >"$log" 2>&1; then
    restore
    echo "NO BUILD        $name (see $log)"
    nobuild=$((nobuild + 1)); continue
  fi
  if ctest --test-dir "$BUILD_DIR" --no-tests=error -j "$JOBS" --timeout 300 --stop-on-failure >>"$log" 2>&1; then
    if [ -n "$reason" ]; then
      echo "EQUIVALENT      $name: $reason"
      equivalent=$((equivalent + 1))
    else
      echo "SURVIVED        $name ($file: $find_text ==> $replace_text)"
      survived=$((survived + 1)); survivors="$survivors $name"
    fi
  else
    first=$(grep -m1 -E 'Test +#[0-9]+: .*(\*\*\*|Not Run)' "$log" |
            sed -E 's/.*Test +#[0-9]+: ([^ ]+).*/\1/')
    if [ -n "$reason" ]; then
      echo "KILLED          $name by ${first:-?} (the list calls it equivalent: correct the list)"
      survivors="$survivors $name(marked-equivalent)"
    else
      echo "KILLED          $name by ${first:-?}"
    fi
    killed=$((killed + 1))
  fi
  restore
done <"$FAULTS"

[ "$DRY_RUN" = 1 ] && { echo "mutation-check: $tried checked, $missing not applicable"; [ "$missing" -eq 0 ]; exit; }
# The last fault's rebuild is undone so that the build folder matches the tree.
cmake --build "$BUILD_DIR" -j "$JOBS" >"$LOG_DIR/final-build.log" 2>&1

minutes=$(( ($(date +%s) - start + 59) / 60 ))
echo
echo "mutation-check: $tried tried, $killed killed, $equivalent equivalent, $survived survived," \
     "$missing not applicable, $nobuild did not build ($minutes min)"
[ -n "$survivors" ] && echo "mutation-check: to look at:$survivors"
[ "$survived" -eq 0 ] && [ "$missing" -eq 0 ] && [ "$nobuild" -eq 0 ] &&
  ! echo "$survivors" | grep -q marked-equivalent
