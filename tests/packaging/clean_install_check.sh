#!/usr/bin/env bash
# A check to run by hand, not part of ctest or CI (it needs root, the network and some
# minutes): the package installed with --no-install-recommends on a minimal Debian still shows
# Chinese dialog buttons.
#
# Usage: tests/packaging/clean_install_check.sh [BUILD_DIR]
#
# Makes the package in BUILD_DIR (default build/) when it holds none, debootstraps a minimal
# bookworm into a temporary folder from the mirror this machine's apt uses, installs the
# package there without its recommendations, checks that Qt's Chinese translation of its
# standard buttons and a font for Chinese text came with it, starts lumarc from there under
# Xvfb on a database with one site, asks to delete that site and saves the screen with the
# question to BUILD_DIR/clean-install-check/delete-question.png (look at it: the buttons read
# 是 and 否). The temporary folder is removed at the end, also after a failure.
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
out="$build/clean-install-check"
display=":${LUMARC_CHECK_DISPLAY:-97}"

say() { echo "clean_install_check: $*" >&2; }
die() { say "$*"; exit 1; }

[ "$(id -u)" -eq 0 ] || die "needs root (debootstrap, chroot, mounts)"
"$root/scripts/install-deps.sh" --clean-install-check

# The mirror this machine's apt uses for Debian itself.
mirror="$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null |
  tr ' ' '\n' | grep -v security | head -n1 || true)"
if [ -z "$mirror" ]; then
  mirror="$(awk '$1 == "deb" && $2 !~ /security/ { print $2; exit }' /etc/apt/sources.list \
    2>/dev/null || true)"
fi
[ -n "$mirror" ] || die "no Debian mirror in this machine's apt sources"

deb="$(ls "$build"/lumarc_*.deb 2>/dev/null | head -n1 || true)"
if [ -z "$deb" ]; then
  (cd "$build" && cpack -G DEB >/dev/null)
  deb="$(ls "$build"/lumarc_*.deb | head -n1)"
fi
say "package: $deb"

work="$(mktemp -d /tmp/lumarc-clean-install.XXXXXX)"
target="$work/root"
xvfb_pid=""
app_pid=""
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; wait "$app_pid" || true; fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  # Everything mounted inside goes first: removing a folder with /dev bound in would remove
  # the machine's devices.
  local mounts
  mounts="$(findmnt -rn -o TARGET | grep -F "$target/" | sort -r || true)"
  for m in $mounts; do umount -l "$m" || true; done
  if findmnt -rn -o TARGET | grep -qF "$target/"; then
    say "still mounted under $target; not removing it"
    return
  fi
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

say "debootstrap bookworm from $mirror into $target"
if ! debootstrap --variant=minbase bookworm "$target" "$mirror" >"$work/debootstrap.log" 2>&1; then
  tail -n 20 "$work/debootstrap.log" >&2
  die "debootstrap failed (is the mirror reachable?)"
fi

# The same sources and the same date checks as this machine's apt (a mirror snapshot may carry
# Release files past their date).
rm -f "$target/etc/apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  if [ -f "$f" ]; then cp "$f" "$target$f"; fi
done
apt-config dump | grep -E '^Acquire::Check-(Valid-Until|Date) ' \
  >"$target/etc/apt/apt.conf.d/99host-checks" || true

mount -t proc proc "$target/proc"
mount -t sysfs sysfs "$target/sys"
mount --bind /dev "$target/dev"
mount --bind /dev/pts "$target/dev/pts"
mount -t tmpfs tmpfs "$target/dev/shm"
mkdir -p "$target/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$target/tmp/.X11-unix"

in_root() { chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

cp "$deb" "$target/tmp/"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "/tmp/$(basename "$deb")" >"$work/install.log" 2>&1 ||
  { tail -n 30 "$work/install.log" >&2; die "the package did not install"; }
say "installed: $(in_root dpkg-query -W -f='${Package} ${Version}' lumarc)"

mkdir -p "$out"
status=0
qm="$(in_root find /usr/share/qt6/translations -name qtbase_zh_CN.qm)"
if [ -n "$qm" ]; then say "Qt's Chinese button texts: $qm"; else say "no qtbase_zh_CN.qm"; status=1; fi
fonts="$(in_root find /usr/share/fonts -iname '*CJK*' | head -n3)"
if [ -n "$fonts" ]; then say "fonts for Chinese text: $(echo "$fonts" | tr '\n' ' ')"; else
  say "no CJK font"; status=1; fi

# A database with one site, where lumarc looks for it when started by root: the prepared
# database the package ships, with a site whose name the list's filter shows.
data="$target/root/.local/share/lumarc"
mkdir -p "$data"
chmod 0700 "$data"
cp "$target/usr/share/lumarc/dat.db" "$data/dat.db"
chmod 0600 "$data/dat.db"
sqlite3 "$data/dat.db" "insert into 网站表(网站名称, 网站注册地址) values ('阿里巴巴测试站', 'http://127.0.0.1:9/')"

Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

mkdir -p "$target/run/user/0"
chmod 0700 "$target/run/user/0"
chroot "$target" env -i PATH=/usr/bin:/bin HOME=/root DISPLAY="$display" \
  XDG_RUNTIME_DIR=/run/user/0 LANG=C.UTF-8 /usr/bin/lumarc >"$out/lumarc.log" 2>&1 &
app_pid=$!

shot() { xwd "$@" -display "$display" | xwdtopnm 2>/dev/null | pnmtopng; }
export DISPLAY="$display"
window="$(timeout 120 xdotool search --sync --onlyvisible --name NorvaneB2BLumarc | head -n1 || true)"
if [ -z "$window" ]; then
  shot -root >"$out/no-window.png"
  cat "$out/lumarc.log" >&2
  die "no main window"
fi
sleep 3 # the list fills after the window shows; this is a look by eye, not a test
shot -root >"$out/main-window.png"
# The first site's type cell (a click on its name would open the editor), then 删除网站: window
# coordinates of the fixed layout.
xdotool mousemove --window "$window" 168 59 click 1
sleep 1
xdotool mousemove --window "$window" 692 402 click 1
question="$(timeout 30 xdotool search --sync --onlyvisible --name '信息' | head -n1 || true)"
if [ -n "$question" ]; then
  sleep 1
  shot -id "$question" >"$out/delete-question.png"
  xdotool key --window "$question" n
else
  shot -root >"$out/delete-question.png"
  say "no question box came up"
  status=1
fi
say "screens: $out/main-window.png, $out/delete-question.png; lumarc's log: $out/lumarc.log"
exit "$status"
