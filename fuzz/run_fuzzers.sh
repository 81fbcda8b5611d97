#!/usr/bin/env bash
# Runs fuzz targets from a fuzzer build, each for a fixed time, two at a time.
# Usage: fuzz/run_fuzzers.sh BUILD_DIR SECONDS [TARGET...]   (default: every *_fuzz target)
# The working corpus grows in BUILD_DIR/fuzz-corpus/<target>, seeded from fuzz/corpus/<name>;
# crash, leak, timeout and out-of-memory inputs land in BUILD_DIR/fuzz-artifacts/<target>/.
set -euo pipefail
fuzz_dir="$(cd "$(dirname "$0")" && pwd)"
build_dir="$(cd "$1" && pwd)"
seconds="$2"
shift 2
if [ $# -eq 0 ]; then
  set -- $(cd "$fuzz_dir" && ls *_fuzz.cpp | sed 's/\.cpp$//')
fi
jobs="${VEXA_FUZZ_JOBS:-2}"

run_one() {
  local target="$1"
  local name="${target%_fuzz}"
  local corpus="$build_dir/fuzz-corpus/$target"
  local artifacts="$build_dir/fuzz-artifacts/$target"
  mkdir -p "$corpus" "$artifacts"
  local extra=()
  if [ "$target" = json_forms_fuzz ]; then
    extra+=("-dict=$fuzz_dir/json.dict")
  fi
  local seeds=()
  if [ -d "$fuzz_dir/corpus/$name" ]; then
    seeds+=("$fuzz_dir/corpus/$name")
  fi
  "$build_dir/fuzz/$target" "$corpus" "${seeds[@]}" "${extra[@]}" \
    -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=512 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" \
    >"$build_dir/fuzz-artifacts/$target.log" 2>&1 || true
  echo "$target: $(grep -E '^stat::number_of_executed_units' "$build_dir/fuzz-artifacts/$target.log" \
    | awk '{print $2}') executions; $(ls "$artifacts" | wc -l) artifacts"
}

running=0
for target in "$@"; do
  run_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait
