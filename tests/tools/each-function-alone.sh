#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every test function of the QtTest programs of a build tree alone, each
# in a process of its own with the environment CTest gives its program, and
# lists the functions that fail. A function that passes in the whole program
# only because an earlier one left something behind (an active window, a
# setting, an open table) fails here. Not part of the CTest run: it starts
# several hundred processes.
#
#   tests/tools/each-function-alone.sh BUILD_DIR [REGEX]
#
# REGEX picks CTest tests by name (as ctest -R does). JOBS (default 4) runs
# that many functions at once; each run gets a temporary directory, a
# runtime directory and an instance key of its own, so that they do not meet,
# and a run that leaves something in its temporary directory fails.
set -u
build=${1:?usage: each-function-alone.sh BUILD_DIR [REGEX]}
regex=${2:-}
jobs=${JOBS:-4}
# Short paths: the single-instance socket lives in the temporary directory.
work=$(mktemp -d "${TMPDIR:-/tmp}/efa.XXXXXX")
trap 'rm -rf "$work"' EXIT

ctest --test-dir "$build" -N -V ${regex:+-R "$regex"} >"$work/list" || exit 2
# One line a test program: its path, then its environment.
awk '
  / Test command: / { if (cmd != "") print cmd env; cmd = $NF; env = ""; inenv = 0; next }
  / Environment variables:/ { inenv = 1; next }
  inenv && /^[0-9]+:  [A-Za-z_]+=/ { env = env "\t" $2; next }
  { inenv = 0 }
  END { if (cmd != "") print cmd env }
' "$work/list" | grep -E '/[a-z]+_tst_[a-z]+	' >"$work/programs"

n=0
while IFS=$'\t' read -r -a fields; do
  program=${fields[0]}
  env_vars=("${fields[@]:1}")
  while read -r function; do
    n=$((n + 1))
    printf '%s %s %s\n' "$n" "${function%()}" "${fields[*]}" >>"$work/jobs"
  done < <(env "${env_vars[@]}" "$program" -functions | grep '()$')
done <"$work/programs"
[ -s "$work/jobs" ] || { echo "no test functions found" >&2; exit 2; }

run_one() {
  local n=$1 function=$2
  shift 2
  local program=$1
  shift
  local tmp=$work/t$n runtime=$work/r$n
  mkdir -p "$tmp" && mkdir -m 700 -p "$runtime"
  local vars=() var
  for var in "$@"; do
    case $var in
    ORVELLE_INSTANCE_KEY=*) vars+=("$var-$n") ;;
    XDG_RUNTIME_DIR=*) vars+=("XDG_RUNTIME_DIR=$runtime") ;;
    *) vars+=("$var") ;;
    esac
  done
  local log=$work/log$n status=0
  (cd "$(dirname "$program")" &&
    env "${vars[@]}" TMPDIR="$tmp" timeout 300 "$program" "$function") >"$log" 2>&1 || status=$?
  if [ -n "$(ls -A "$tmp")" ]; then
    echo "left in the temporary directory: $(ls -A "$tmp")" >>"$log"
    status=1
  fi
  if [ "$status" -ne 0 ]; then
    echo "FAIL $(basename "$program") $function"
    grep -E '^(FAIL!|QFATAL)|^   (Loc|Actual|Expected)|^left in' "$log" | sed 's/^/    /'
  fi
  rm -rf "$tmp" "$runtime" "$log"
}
export -f run_one
export work

total=$(wc -l <"$work/jobs")
echo "$total test functions, $jobs at once"
# One job a line: number, function, program, environment (paths without
# blanks).
xargs -P "$jobs" -L 1 bash -c 'run_one "$@"' _ <"$work/jobs" | tee "$work/failures"
count=$(grep -c '^FAIL ' "$work/failures")
echo "$count of $total failed"
[ "$count" -eq 0 ]
