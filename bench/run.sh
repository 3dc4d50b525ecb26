#!/usr/bin/env bash
# Builds Lumarc in Release, runs every benchmark and prints one table: each figure, its floor
# measured in the same run, their ratio and the goal. The benchmarks' own output is kept in
# <build>/bench-logs. Needs an X display for the start-up figures; starts Xvfb when none is set.
# Usage: bench/run.sh            (build dir: build-bench, or $LUMARC_BENCH_BUILD_DIR)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${LUMARC_BENCH_BUILD_DIR:-$root/build-bench}"
# The local web service of the start-up figures; away from the demo's own port.
port="${LUMARC_BENCH_PORT:-18642}"
logs="$build/bench-logs"

if [ "${1:-}" != "--inner" ]; then
  "$root/scripts/install-deps.sh" --bench
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLUMARC_BUILD_TESTS=ON \
    -DLUMARC_DEMO_PORT="$port" >/dev/null
  cmake --build "$build" -j "$(nproc)" --target site_list_bench site_data_bench startup_bench \
    workbench_bench workbench_window_bench upgrader_bench check_bench publish_bench
  rm -rf "$logs" && mkdir -p "$logs"
  if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner
  fi
  exec "$0" --inner
fi

export LANG=C.UTF-8 LC_ALL=C.UTF-8 LUMARC_SOURCE_DIR="$root"
# The web engine refuses its sandbox when run as root (CI machines); every program alike.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

run() {
  local name="$1"; shift
  echo "bench/run.sh: $name" >&2
  if ! "$build/bench/$name" "$@" >"$logs/$name.log" 2>"$logs/$name.err"; then
    echo "bench/run.sh: $name failed; see $logs/$name.err" >&2
  fi
}
run startup_bench
run site_list_bench
BENCH_RUNS=3 run site_data_bench
run workbench_bench
run workbench_window_bench
run upgrader_bench 20 200
run check_bench
run publish_bench

cat "$logs"/*.log | grep '^@figure' >"$logs/figures.tsv" || true
python3 -I - "$logs/figures.tsv" <<'PY'
import sys
rows = [l.rstrip("\n").split("\t")[1:] for l in open(sys.argv[1], encoding="utf-8") if l.strip()]
print("| figure | value | floor | ratio | goal |")
print("|---|---|---|---|---|")
for name, value, unit, floor, what, goal in rows:
    v, f = float(value), float(floor)
    fmt = lambda x: f"{x:.3g}" if x < 100 else f"{x:.0f}"
    floor_text = f"{fmt(f)} {unit} ({what})" if f > 0 else "-"
    ratio = f"{v / f:.2f}" if f > 0 else "-"
    print(f"| {name} | {fmt(v)} {unit} | {floor_text} | {ratio} | {goal} |")
PY
