#!/usr/bin/env bash
# Makes the Debian package from the build and checks what it holds and that its dependencies
# were computed from the programs.
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
fail() { echo "test_package: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; fail "cpack failed"; }
debs=("$out"/*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single package in $out"
deb="${debs[0]}"

contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for file in ./usr/bin/lumarc ./usr/bin/lumarc-check ./usr/bin/lumarc-data ./usr/bin/lumarc-publish \
    ./usr/share/lumarc/dat.db ./usr/share/applications/org.lumarc.Lumarc.desktop \
    ./usr/share/icons/hicolor/scalable/apps/lumarc.svg ./usr/share/icons/hicolor/48x48/apps/lumarc.png \
    ./usr/share/metainfo/org.lumarc.Lumarc.metainfo.xml ./usr/share/man/man1/lumarc.1.gz \
    ./usr/share/man/man1/lumarc-check.1.gz ./usr/share/man/man1/lumarc-data.1.gz \
    ./usr/share/man/man1/lumarc-publish.1.gz \
    ./usr/share/doc/lumarc/copyright ./usr/share/doc/lumarc/changelog.Debian.gz; do
  grep -qxF "$file" <<<"$contents" || fail "$file is not in the package"
done
! grep -qE '\.1$' <<<"$contents" || fail "an uncompressed manual page is in the package"

dpkg-deb -I "$deb" >/dev/null
depends="$(dpkg-deb -f "$deb" Depends)"
# dpkg-shlibdeps names the packages of the libraries the programs link, with versions.
for library in 'libc6 (>= ' 'libqt6core6' 'libqt6webenginecore6' 'libsqlite3-0 (>= '; do
  grep -qF "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
# What the programs read at run time without linking it, so that an installation with
# --no-install-recommends still starts, shows Chinese buttons and text, and applies the frame
# rule.
for package in qt6-qpa-plugins qt6-translations-l10n publicsuffix fonts-noto-cjk; do
  grep -qE "(^|, )$package(,|$| )" <<<"$depends" || fail "Depends lacks $package: $depends"
done
dpkg-deb -f "$deb" Description | awk 'length > 79 { bad = 1; print "test_package: description line over 79: " $0 > "/dev/stderr" } END { exit bad }' ||
  fail "description lines too long"

# Debian's own checks: no errors. Warnings are printed for the reader.
if command -v lintian >/dev/null; then
  lintian_status=0
  lintian --fail-on error --tag-display-limit 0 "$deb" >"$out/lintian.log" 2>&1 ||
    lintian_status=$?
  cat "$out/lintian.log"
  [ "$lintian_status" -eq 0 ] || fail "lintian reports errors (exit $lintian_status)"
else
  echo "test_package: lintian is not installed; Debian's checks skipped" >&2
fi
