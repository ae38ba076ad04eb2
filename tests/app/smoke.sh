#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The smoke test: starts the real planner under Xvfb with a fresh data
# directory (into which it copies the delivered Checks and Budget tables), twice: each time it
# waits for the main window, takes a screenshot of the screen with the main
# window and its title screen, and lets the program close itself along the
# user's path (ORVELLE_TEST_CLOSE_AFTER: a dialog cancelled, "Exit program?"
# answered Yes).
#
#   smoke.sh PROGRAM PROGRAM_DIR SCREENSHOT
set -euo pipefail
program="$1"
program_dir="$2"
shot="$3"
# Each run gets an X screen of its own (tests/support/with-xvfb.sh).
xvfb="$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/with-xvfb.sh"

for tool in Xvfb xwd import convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "smoke: $tool is missing (packages xvfb, x11-apps, imagemagick)" >&2
    exit 1
  fi
done

# The program keeps its tables in $XDG_DATA_HOME/orvelle-wedding-planner and
# copies the delivered Checks and Budget tables there on its first start.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export XDG_DATA_HOME="$home"
# Its settings (the wedding used last among them) are this run's own too.
export XDG_CONFIG_HOME="$home/config"
data="$home/orvelle-wedding-planner"
mkdir -p "$(dirname "$shot")"
rm -f "$shot" "${shot%.png}-first-run.png"

cd "$home"
unset QT_QPA_PLATFORM
# An instance key of this run's own, so that another planner running on the
# machine (another build's smoke test, the couple's own) is not taken for us.
export ORVELLE_INSTANCE_KEY="${ORVELLE_INSTANCE_KEY:-smoke}-$$"
export ORVELLE_TEST_CLOSE_AFTER=8

# One run of the program; leaves a screenshot in $1, taken once the window
# named $2 is up as well (the main window when $2 is empty).
run_once() {
  local picture="$1"
  local rc
  export SMOKE_PROGRAM="$program" SMOKE_SHOT="$picture" SMOKE_AWAIT="${2:-}"
  set +e
  bash "$xvfb" bash -c '
    "$SMOKE_PROGRAM" &
    pid=$!
    up=0
    for _ in $(seq 1 300); do
      if xwd -silent -name "Orvelle'"'"'s Wedding Planner" -out /dev/null 2>/dev/null; then
        up=1
        break
      fi
      if ! kill -0 "$pid" 2>/dev/null; then
        break
      fi
      sleep 0.1
    done
    if [ "$up" != 1 ]; then
      echo "smoke: the main window did not come up" >&2
      kill "$pid" 2>/dev/null
      wait "$pid"
      exit 3
    fi
    if [ -n "$SMOKE_AWAIT" ]; then
      up=0
      for _ in $(seq 1 100); do
        if xwd -silent -name "$SMOKE_AWAIT" -out /dev/null 2>/dev/null; then
          up=1
          break
        fi
        sleep 0.1
      done
      if [ "$up" != 1 ]; then
        echo "smoke: the window \"$SMOKE_AWAIT\" did not come up" >&2
        kill "$pid" 2>/dev/null
        wait "$pid"
        exit 4
      fi
    fi
    # The screenshot once the windows are drawn: a screen of one colour
    # would mean nothing is drawn yet.
    drawn=0
    for _ in $(seq 1 300); do
      import -window root "$SMOKE_SHOT"
      if [ "$(convert "$SMOKE_SHOT" -colorspace Gray \
                -format "%[fx:standard_deviation >= 0.01]" info:)" = 1 ]; then
        drawn=1
        break
      fi
      sleep 0.1
    done
    if [ "$drawn" != 1 ]; then
      echo "smoke: nothing was drawn on the screen" >&2
    fi
    wait "$pid"
  '
  rc=$?
  set -e
  if [ "$rc" != 0 ]; then
    echo "smoke: the run ended with $rc" >&2
    exit 1
  fi
  if [ ! -s "$picture" ]; then
    echo "smoke: no screenshot" >&2
    exit 1
  fi
  # A screen of one colour would mean nothing was drawn.
  local spread
  spread="$(convert "$picture" -colorspace Gray -format '%[fx:standard_deviation]' info:)"
  if awk -v s="$spread" 'BEGIN { exit !(s < 0.01) }'; then
    echo "smoke: the screenshot $picture is blank" >&2
    exit 1
  fi
}

# The first run makes the wedding record and opens "Your Wedding" over the
# title screen; a later run shows the title screen alone.
run_once "${shot%.png}-first-run.png" "Your Wedding"
for table in WeddInit.DB Checks.DB Budget.DB; do
  if [ ! -f "$data/$table" ]; then
    echo "smoke: after the first run the data directory has no $table" >&2
    exit 1
  fi
done
if ! cmp -s "$data/Checks.DB" "$program_dir/Checks.DB"; then
  echo "smoke: the Checks table in the data directory is not the delivered one" >&2
  exit 1
fi
run_once "$shot"
echo "smoke: screenshots in $(dirname "$shot")"
