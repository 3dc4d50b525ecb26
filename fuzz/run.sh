#!/usr/bin/env bash
# Fuzzes each harness in turn for SECONDS (default 60) with clang's libFuzzer, ASan and UBSan.
# Usage: fuzz/run.sh [SECONDS] [HARNESS...]   (all harnesses when none is named)
# Builds into build-fuzz/. New inputs go to a scratch copy of the seed corpus, never into the
# repository; a crash input lands in build-fuzz/findings/<harness>/ and is added to the seed
# corpus by hand once its fault is mended.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${1:-60}"
shift || true
all=(update_reply site_data fill_script ini entry_path page_bridge_answers)
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=("${all[@]}")

"$root/scripts/install-deps.sh" --fuzz
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++-14 -DLUMARC_FUZZ=ON -DLUMARC_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j 2 --target "${harnesses[@]/%/_fuzz}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
summary=()
for name in "${harnesses[@]}"; do
  scratch="$build/corpus/$name"
  findings="$build/findings/$name"
  mkdir -p "$scratch" "$findings"
  log="$build/$name.log"
  status=0
  start=$(date +%s)
  # The first corpus directory takes the new inputs; the seeds are only read.
  (cd "$findings" && "$build/fuzz/${name}_fuzz" -max_total_time="$seconds" -max_len=65536 \
     -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
     "$scratch" "$root/fuzz/corpus/$name") >"$log" 2>&1 || status=$?
  took=$(( $(date +%s) - start ))
  execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)"
  if [ "$status" -eq 0 ]; then result="no crash"; else result="CRASHED (see $log)"; fi
  corpus="$(find "$scratch" -type f | wc -l)"
  line="$name: ${rate:-?} exec/s, ${execs:-?} runs in ${took}s, corpus $corpus, $result"
  echo "$line"
  summary+=("$line")
done
echo "---"
printf '%s\n' "${summary[@]}"
