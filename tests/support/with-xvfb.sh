#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on an Xvfb screen of its own (1280x1024, 24 bits), with
# DISPLAY set, and ends the server afterwards; answers the command's status.
#
# The server never resets (-noreset): by default an X server starts over each
# time its last client leaves, and a client that connects meanwhile (the
# program starting while a probe for its window has just disconnected) is
# refused. Runs that start at the same moment (CTest runs tests in parallel,
# other builds may run on the machine) must not meet on one display either,
# nor take a number another server has only just given up: each run draws a
# display number at random from a wide range, tries another when that one is
# taken, and learns from the server itself (-displayfd) when it takes
# connections.
#
#   with-xvfb.sh COMMAND [ARG...]
set -euo pipefail

if ! command -v Xvfb >/dev/null; then
  echo "with-xvfb: Xvfb is missing (package xvfb)" >&2
  exit 1
fi
dir="$(mktemp -d)"
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
mkfifo "$dir/display"
number=
for _ in $(seq 1 20); do
  wanted=$((1000 + RANDOM % 30000))
  Xvfb ":$wanted" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$dir/display" 2>"$dir/log" &
  server=$!
  # The number comes when the server is ready; end of file when it failed
  # (the display was taken).
  read -r number <"$dir/display" || true
  if [ -n "$number" ]; then
    break
  fi
  wait "$server" 2>/dev/null || true
  server=
done
if [ -z "$number" ]; then
  echo "with-xvfb: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
set +e
DISPLAY=":$number" "$@"
status=$?
set -e
if [ "$status" != 0 ] && [ -s "$dir/log" ]; then
  echo "with-xvfb: the server's messages (display :$number):" >&2
  cat "$dir/log" >&2
fi
exit "$status"
