#!/usr/bin/env bash
# Runs a command on an Xvfb screen of its own (1280x1024, 24 bits), with
# DISPLAY set, and ends the server afterwards; answers the command's status.
# The server picks a free display number itself and reports it once it takes
# connections (-displayfd), so that runs starting at the same moment (CTest
# runs tests in parallel, other builds may run on the machine) never take the
# same display, as two `xvfb-run -a` can.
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
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
# The number comes when the server is ready; end of file when it failed.
number=
read -r number <"$dir/display" || true
if [ -z "$number" ]; then
  echo "with-xvfb: Xvfb did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
set +e
DISPLAY=":$number" "$@"
status=$?
set -e
exit "$status"
