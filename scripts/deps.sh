#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the planner needs to build, run and test,
# when any of them is missing. Sourced by ./run and ./test.
set -euo pipefail

PLANNER_PACKAGES=(
  build-essential cmake pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libsqlite3-dev
  fonts-liberation
  # a font for Chinese, Japanese and Korean names (the printouts' tests
  # check wide characters are drawn, not boxes)
  fonts-wqy-microhei
  xvfb xauth x11-apps imagemagick
  poppler-utils
  cups cups-client cups-bsd printer-driver-cups-pdf
  # validating the desktop entry and the AppStream metainfo (install test)
  desktop-file-utils appstream
  # the package check: the install test runs lintian on the Debian package
  # (and skips that check, saying so, where lintian is missing)
  lintian
)

planner_missing_packages() {
  local missing=()
  for p in "${PLANNER_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  echo "${missing[@]:-}"
}

planner_install_deps() {
  local missing
  missing=$(planner_missing_packages)
  if [ -z "$missing" ]; then
    return 0
  fi
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  echo "Installing: $missing"
  $sudo apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}
