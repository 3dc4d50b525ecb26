#!/usr/bin/env bash
# Installs the build into a scratch prefix and makes the prefix read-only, as a system's /usr
# is; checks what was installed; then runs the test program against it as an ordinary user.
set -euo pipefail
build="$1"
test_program="$2"
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d)"
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
chmod -R a-w "$prefix"

fail() { echo "test_install: $*" >&2; exit 1; }
for file in bin/lumarc bin/lumarc-check bin/lumarc-data bin/lumarc-publish \
    share/lumarc/dat.db share/lumarc/Config.ini \
    share/applications/org.lumarc.Lumarc.desktop share/metainfo/org.lumarc.Lumarc.metainfo.xml \
    share/icons/hicolor/scalable/apps/lumarc.svg share/icons/hicolor/16x16/apps/lumarc.png \
    share/icons/hicolor/48x48/apps/lumarc.png share/icons/hicolor/256x256/apps/lumarc.png \
    share/man/man1/lumarc.1.gz share/man/man1/lumarc-check.1.gz share/man/man1/lumarc-data.1.gz \
    share/man/man1/lumarc-publish.1.gz share/doc/lumarc/copyright \
    share/doc/lumarc/changelog.Debian.gz; do
  [ -e "$prefix/$file" ] || fail "$file was not installed"
done
[ ! -e "$prefix/bin/upgrader" ] || fail "the self-updater was installed"
desktop-file-validate "$prefix/share/applications/org.lumarc.Lumarc.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.lumarc.Lumarc.metainfo.xml" >/dev/null ||
  appstreamcli validate --no-net "$prefix/share/metainfo/org.lumarc.Lumarc.metainfo.xml"

mkdir -p "$scratch/home/run"
chmod 700 "$scratch/home" "$scratch/home/run"
HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/home/run" LUMARC_INSTALLED_PREFIX="$prefix" \
  bash "$here/../support/as_ordinary_user.sh" "$test_program"
