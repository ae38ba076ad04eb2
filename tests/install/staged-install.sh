#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, staged: makes it with cpack from the build, unpacks it
# into a fresh root, checks its file list, maintainer and dependencies, runs
# lintian on it (where lintian is installed: no error, no warning), validates
# its desktop entry, AppStream metainfo and manual page, checks the unpacked
# program's answers to --help, --version and a wrong option, and starts it
# under Xvfb with a fresh data home until its main window shows; the program
# must have copied the delivered tables into its data directory, private to
# their owner. Then it runs on folders given with --data-dir, a new one and
# one that others could read.
#
#   staged-install.sh BUILD_DIR MAINTAINER
set -euo pipefail
build="$1"
maintainer="$2"
# The program runs on an X screen of its own (tests/support/with-xvfb.sh).
xvfb="$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/with-xvfb.sh"

for tool in cpack dpkg-deb desktop-file-validate appstreamcli Xvfb xwd; do
  if ! command -v "$tool" >/dev/null; then
    echo "install: $tool is missing (scripts/deps.sh installs it)" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || {
  cat "$work/cpack.log" >&2
  exit 1
}
deb=("$work"/pkg/*.deb)
if [ ! -f "${deb[0]}" ]; then
  echo "install: cpack made no package" >&2
  exit 1
fi

# The file list: exactly these files (directories aside).
expected="$work/expected"
actual="$work/actual"
{
  echo ./usr/bin/orvelle-wedding-planner
  echo ./usr/share/applications/org.orvelle.WeddingPlanner.desktop
  echo ./usr/share/doc/orvelle-wedding-planner/changelog.Debian.gz
  echo ./usr/share/doc/orvelle-wedding-planner/copyright
  echo ./usr/share/lintian/overrides/orvelle-wedding-planner
  echo ./usr/share/man/man1/orvelle-wedding-planner.1.gz
  for size in 16 22 24 32 48 64 128 256; do
    echo "./usr/share/icons/hicolor/${size}x${size}/apps/org.orvelle.WeddingPlanner.png"
  done
  echo ./usr/share/icons/hicolor/scalable/apps/org.orvelle.WeddingPlanner.svg
  echo ./usr/share/metainfo/org.orvelle.WeddingPlanner.metainfo.xml
  for file in Bells.BMP Budget.DB Champgn.BMP Checks.DB Couple.BMP ETIQUETT.HLP Flowers.BMP \
      NUPTOVA.HLP None.BMP Roses.BMP TIPS.HLP WINHELP.HLP; do
    echo "./usr/share/orvelle-wedding-planner/$file"
  done
} | sort >"$expected"
dpkg-deb -c "${deb[0]}" | awk '$1 !~ /^d/ { print $6 }' | sort >"$actual"
if ! diff -u "$expected" "$actual"; then
  echo "install: the package's file list differs (- expected, + packaged)" >&2
  exit 1
fi

packaged_maintainer="$(dpkg-deb -f "${deb[0]}" Maintainer)"
if [ "$packaged_maintainer" != "$maintainer" ]; then
  echo "install: the package's maintainer is \"$packaged_maintainer\", configured \"$maintainer\"" >&2
  exit 1
fi

# lintian: any error or warning fails (notes and pedantic remarks do not).
if command -v lintian >/dev/null; then
  # Its scratch files go with the rest of this run's.
  TMPDIR="$work" lintian "${deb[0]}" >"$work/lintian.log" 2>&1 || true
  if grep -E '^[EW]: ' "$work/lintian.log" >&2; then
    echo "install: lintian finds fault with the package" >&2
    exit 1
  fi
  if grep -qE '^(internal error|Unknown|error)' "$work/lintian.log"; then
    cat "$work/lintian.log" >&2
    echo "install: lintian did not check the package" >&2
    exit 1
  fi
else
  echo "install: lintian is not installed; the package's lintian check is skipped" >&2
fi

depends="$(dpkg-deb -f "${deb[0]}" Depends)"
for package in libqt6widgets6 libqt6printsupport6 libsqlite3-0 fonts-liberation; do
  case ", $depends," in
    *", $package"[\ ,]*) ;;
    *)
      echo "install: the package does not depend on $package: $depends" >&2
      exit 1
      ;;
  esac
done

root="$work/root"
dpkg-deb -x "${deb[0]}" "$root"
desktop-file-validate "$root/usr/share/applications/org.orvelle.WeddingPlanner.desktop"
appstreamcli validate --no-net --pedantic \
  "$root/usr/share/metainfo/org.orvelle.WeddingPlanner.metainfo.xml" >"$work/appstream.log" 2>&1 || {
  cat "$work/appstream.log" >&2
  exit 1
}

# The manual page: what man and lexgrog read of it, without a warning.
man_page="$root/usr/share/man/man1/orvelle-wedding-planner.1.gz"
if command -v man >/dev/null && command -v lexgrog >/dev/null; then
  man_warnings="$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$man_page" 2>&1 >/dev/null)"
  if [ -n "$man_warnings" ]; then
    echo "install: man warns about the manual page: $man_warnings" >&2
    exit 1
  fi
  if [ "$(lexgrog "$man_page")" != "$man_page: \"orvelle-wedding-planner - plan a wedding from the guest list to the seating chart\"" ]; then
    echo "install: the manual page's name line reads: $(lexgrog "$man_page")" >&2
    exit 1
  fi
else
  echo "install: man or lexgrog is missing; the manual page's check is skipped" >&2
fi

# The command line, on a terminal without a display.
program="$root/usr/bin/orvelle-wedding-planner"
answer() {
  local expected_code="$1"
  shift
  local code=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" "$@" \
    >"$work/answer.out" 2>"$work/answer.err" || code=$?
  if [ "$code" != "$expected_code" ]; then
    echo "install: '$*' ended with $code instead of $expected_code" >&2
    cat "$work/answer.err" >&2
    exit 1
  fi
}
answer 0 --help
if [ "$(head -n 1 "$work/answer.out")" != "Usage: orvelle-wedding-planner [options]" ] ||
    ! grep -q -- '--data-dir <folder>' "$work/answer.out" || [ -s "$work/answer.err" ]; then
  echo "install: --help printed:" >&2
  cat "$work/answer.out" "$work/answer.err" >&2
  exit 1
fi
answer 0 --version
if [ "$(head -n 1 "$work/answer.out")" != "orvelle-wedding-planner 1.0" ] || [ -s "$work/answer.err" ]; then
  echo "install: --version printed:" >&2
  cat "$work/answer.out" "$work/answer.err" >&2
  exit 1
fi
answer 2 --bogus
if [ -s "$work/answer.out" ] ||
    [ "$(head -n 1 "$work/answer.err")" != "orvelle-wedding-planner: Unknown option 'bogus'." ] ||
    ! grep -qx 'Usage: orvelle-wedding-planner \[options\]' "$work/answer.err"; then
  echo "install: an unknown option printed:" >&2
  cat "$work/answer.out" "$work/answer.err" >&2
  exit 1
fi

# The folder and every file in it are their owner's only.
check_private() {
  local folder="$1"
  if [ "$(stat -c %a "$folder")" != 700 ]; then
    echo "install: $folder has the mode $(stat -c %a "$folder"), not 700" >&2
    exit 1
  fi
  local open
  open="$(find "$folder" -mindepth 1 \( -type f ! -perm 0600 \) -printf '%p %m\n')"
  if [ -n "$open" ]; then
    echo "install: files others can reach: $open" >&2
    exit 1
  fi
}

# The unpacked program, started from a directory of no interest: its data
# goes to $XDG_DATA_HOME/orvelle-wedding-planner.
export XDG_DATA_HOME="$work/home"
export XDG_CONFIG_HOME="$work/config"
export ORVELLE_INSTANCE_KEY="install-$$"
export ORVELLE_TEST_CLOSE_AFTER=3
export INSTALLED_PROGRAM="$root/usr/bin/orvelle-wedding-planner"
unset QT_QPA_PLATFORM
cd "$work"
bash "$xvfb" bash -c '
  "$INSTALLED_PROGRAM" &
  pid=$!
  for _ in $(seq 1 300); do
    if xwd -silent -name "Orvelle'"'"'s Wedding Planner" -out /dev/null 2>/dev/null; then
      wait "$pid"
      exit $?
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  echo "install: the installed program showed no main window" >&2
  kill "$pid" 2>/dev/null
  wait "$pid"
  exit 3
'
data="$XDG_DATA_HOME/orvelle-wedding-planner"
for table in Checks.DB Budget.DB WeddInit.DB; do
  if [ ! -s "$data/$table" ]; then
    echo "install: $data/$table is missing after the first start" >&2
    exit 1
  fi
done
if [ ! -w "$data/Checks.DB" ]; then
  echo "install: the copied Checks table is not writable" >&2
  exit 1
fi
if ls "$work"/*.DB >/dev/null 2>&1; then
  echo "install: tables were made in the start directory instead of the data directory" >&2
  exit 1
fi
check_private "$XDG_DATA_HOME"
check_private "$data"

# --data-dir: a new folder is made and seeded; the default one is left alone.
wedding="$work/weddings/smith-jones"
export ORVELLE_TEST_CLOSE_AFTER=1
"$program" -platform offscreen --data-dir "$wedding" 2>"$work/run.err" || {
  cat "$work/run.err" >&2
  echo "install: the run on a new --data-dir folder failed" >&2
  exit 1
}
for table in Checks.DB Budget.DB WeddInit.DB; do
  if [ ! -s "$wedding/$table" ]; then
    echo "install: $wedding/$table is missing after the first start there" >&2
    exit 1
  fi
done
check_private "$wedding"
if [ -n "$(find "$data" -newer "$wedding/WeddInit.DB")" ]; then
  echo "install: the run on --data-dir changed the default data folder" >&2
  exit 1
fi

# An existing folder others could read: tightened, with a line in the log.
chmod 755 "$wedding"
chmod 644 "$wedding/WeddInit.DB"
"$program" -platform offscreen --data-dir "$wedding" 2>"$work/run.err" || {
  cat "$work/run.err" >&2
  echo "install: the run on an existing --data-dir folder failed" >&2
  exit 1
}
check_private "$wedding"
for line in "Made $wedding private: its mode 0755 is now 0700" \
    "Made $wedding/WeddInit.DB private: its mode 0644 is now 0600"; do
  if ! grep -qxF "$line" "$work/run.err"; then
    cat "$work/run.err" >&2
    echo "install: the log lacks \"$line\"" >&2
    exit 1
  fi
done
echo "install: package ${deb[0]##*/} staged, validated and started"
