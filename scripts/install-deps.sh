#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Lumarc needs; with --fuzz
# also what fuzz/run.sh needs, with --bench what bench/run.sh needs, with --clean-install-check
# what tests/packaging/clean_install_check.sh needs.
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

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
