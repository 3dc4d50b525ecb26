#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Lumarc needs.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-webengine-dev qt6-webengine-dev-tools
  libsqlite3-dev sqlite3
  libminizip-dev zlib1g-dev
  libsodium-dev
  libboost-regex-dev
  libcpp-httplib-dev
  clang-14 libclang-rt-14-dev  # fuzz/run.sh only
  python3
  fonts-noto-cjk
  xvfb xauth
  # bench/run.sh: the start-up figures watch the X display and click through it
  libx11-dev xdotool
)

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
