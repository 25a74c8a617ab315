#!/usr/bin/env bash
# Runs every fuzz target of a build for a bounded time; fails on a crash,
# a sanitizer report, a leak, a time-out or running out of memory.
# Usage: fuzz/run.sh <build-dir> <seconds-per-target>
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/${1:-build-asan}
seconds=${2:-60}
ran=0
for target in "$build"/fuzz/fuzz_*; do
  [[ -x "$target" ]] || continue
  ran=$((ran + 1))
  name=$(basename "$target")
  corpus=$root/fuzz/corpus/${name#fuzz_}
  work=$build/fuzz-work/$name
  artifacts=$build/fuzz-artifacts/$name/
  mkdir -p "$work" "$artifacts"
  echo "-- $name for ${seconds}s"
  # New inputs go to the scratch folder named first, not to the seeds.
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$artifacts" "$work" "$corpus"
done
if ((ran == 0)); then
  echo "fuzz: no fuzz_* target in $build/fuzz: configure that build with clang and -DTICKMOOR_FUZZ=ON" >&2
  exit 1
fi
