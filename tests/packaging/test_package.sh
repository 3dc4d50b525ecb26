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
    ./usr/share/metainfo/org.lumarc.Lumarc.metainfo.xml ./usr/share/man/man1/lumarc.1; do
  grep -qxF "$file" <<<"$contents" || fail "$file is not in the package"
done

dpkg-deb -I "$deb" >/dev/null
depends="$(dpkg-deb -f "$deb" Depends)"
# dpkg-shlibdeps names the packages of the libraries the programs link, with versions.
for library in 'libc6 (>= ' 'libqt6core6' 'libqt6webenginecore6' 'libsqlite3-0 (>= '; do
  grep -qF "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
