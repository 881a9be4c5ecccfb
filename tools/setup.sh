#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs (when missing) and builds
# into build/: everything, or only the targets named in BUILD_TARGETS.
# Sourced by run.sh (the program alone) and test.sh (everything).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

PACKAGES="build-essential cmake ninja-build pkg-config ccache qt6-base-dev qt6-base-dev-tools \
qt6-translations-l10n libsqlite3-dev libcurl4-openssl-dev libssl-dev libgsf-1-dev libxlsxwriter-dev zlib1g-dev \
xvfb xauth fonts-dejavu-core fonts-liberation2 adwaita-icon-theme python3 poppler-utils unzip qtkeychain-qt6-dev"
missing=""
for p in $PACKAGES; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
fi

export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Worktrees and clones share cache entries when paths are taken relative.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(cd .. && pwd)}"
# Debug builds would otherwise hash each tree's own folder and never share.
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ -n "${BUILD_TARGETS:-}" ]; then
  cmake --build build --parallel "$(nproc)" --target ${BUILD_TARGETS}
else
  cmake --build build --parallel "$(nproc)"
fi
