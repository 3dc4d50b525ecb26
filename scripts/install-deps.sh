#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Lumarc needs; with --fuzz
# also what fuzz/run.sh needs, with --bench what bench/run.sh needs, with --clean-install-check
# what tests/packaging/clean_install_check.sh needs. Then the UI libraries that the engine's
# tests build pages with, from the npm registry at the versions of tests/engine/ui_libs.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  # Qt's own Chinese texts (standard buttons, edit menus) and the engine's zh-CN locale.
  qt6-translations-l10n libqt6webengine6-data
  libsqlite3-dev sqlite3
  libminizip-dev zlib1g-dev
  libsodium-dev
  libboost-regex-dev
  libcpp-httplib-dev
  publicsuffix
  python3
  fonts-noto-cjk
  xvfb xauth
  libx11-dev
  # The install target and the package: icons drawn from the SVG, the desktop entry's and the
  # metainfo's checks, the package's computed dependencies, Debian's checks of the package.
  librsvg2-bin desktop-file-utils appstream dpkg-dev lintian
  # Running as root: the calling user's rights for run.sh's build and start.
  util-linux
)
# Node.js and npm fetch the UI libraries; a machine that has them from elsewhere keeps its own.
if ! command -v npm >/dev/null 2>&1; then packages+=(nodejs npm); fi
for group in "$@"; do
  case "$group" in
    --fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    # The start-up figures click through the X display as a user would.
    --bench) packages+=(xdotool) ;;
    # A minimal Debian to install the package into, clicks on its window and a screenshot.
    --clean-install-check) packages+=(debootstrap xdotool x11-apps netpbm) ;;
    *) echo "install-deps.sh: unknown option $group" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The lock file fixes every version; the copy beside node_modules says which lock it was
# installed from, so an unchanged lock installs nothing. No package's scripts run.
ui_libs="$(cd "$(dirname "$0")/.." && pwd)/tests/engine/ui_libs"
if ! cmp -s "$ui_libs/package-lock.json" "$ui_libs/node_modules/.installed-lock.json"; then
  npm ci --prefix "$ui_libs" --ignore-scripts --no-audit --no-fund --loglevel=error
  cp "$ui_libs/package-lock.json" "$ui_libs/node_modules/.installed-lock.json"
fi
