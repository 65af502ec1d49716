#!/usr/bin/env bash
# Builds the libFuzzer targets (their own build folder) and runs each for SECONDS (default 30) on a seed
# corpus made from our content and tests/fuzz/seeds. A crash leaves its input in build/fuzz/findings.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target scene_fuzz preferences_fuzz config_records_fuzz console_line_fuzz \
      script_lines_fuzz
work=build/fuzz/corpus
findings=build/fuzz/findings
rm -rf "$work"
mkdir -p "$work" "$findings"
for target in scene preferences config_records console_line script_lines; do
  mkdir -p "$work/$target"
  [ -d "tests/fuzz/seeds/$target" ] && cp tests/fuzz/seeds/"$target"/* "$work/$target/" 2>/dev/null || true
done
# Scene and template seeds: our own small content files.
find content/templates content/scenes -name '*.json' -size -64k -exec cp {} "$work/scene/" \; 2>/dev/null || true
status=0
for target in scene preferences config_records console_line script_lines; do
  echo "== ${target}_fuzz for ${seconds}s"
  if ! ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
      "build/fuzz/tests/fuzz/${target}_fuzz" -seed=1 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/${target}-" "$work/$target" \
      >"build/fuzz/${target}.log" 2>&1; then
    echo "${target}_fuzz failed:"
    tail -40 "build/fuzz/${target}.log"
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "build/fuzz/${target}.log" | tail -1 || true
done
exit $status
