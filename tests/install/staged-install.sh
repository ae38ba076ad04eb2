#!/usr/bin/env bash
# The Debian package, staged: makes it with cpack from the build, unpacks it
# into a fresh root, checks its file list and dependencies, validates its
# desktop entry and AppStream metainfo, and starts the unpacked program under
# Xvfb with a fresh data home until its main window shows; the program must
# have copied the delivered tables into its data directory.
#
#   staged-install.sh BUILD_DIR
set -euo pipefail
build="$1"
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

# The unpacked program, started from a directory of no interest: its data
# goes to $XDG_DATA_HOME/orvelle-wedding-planner.
export XDG_DATA_HOME="$work/home"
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
echo "install: package ${deb[0]##*/} staged, validated and started"
