#!/usr/bin/env bash
# Builds the libFuzzer targets (cmake --preset fuzz) and runs each one for a
# bounded time, from its seed corpus in fuzz/corpus/<name>/, in a scratch
# folder of its own under build/fuzz-run/. A crash, a sanitizer report, an
# input that takes more than 5 s (a hang) or one that needs more than 2 GB
# fails the run; the offending input is left in the scratch folder.
#
#   fuzz/run.sh [SECONDS [NAME...]]    default: 60 s each, every target
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$(pwd)
seconds=${1:-60}
shift || true
jobs=${JOBS:-$(nproc)}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for source in fuzz/*_fuzz.cpp; do
    name=${source##*/}
    names+=("${name%_fuzz.cpp}")
  done
fi

failed=()
for name in "${names[@]}"; do
  scratch=$repo/build/fuzz-run/$name
  rm -rf "$scratch"
  mkdir -p "$scratch/corpus"
  echo "== fuzzing $name for $seconds s"
  status=0
  (cd "$scratch" && "$repo/build/fuzz/fuzz/${name}_fuzz" -max_total_time="$seconds" -timeout=5 \
    -rss_limit_mb=2048 -artifact_prefix="$scratch/" -print_final_stats=1 \
    corpus "$repo/fuzz/corpus/$name") >"$scratch/log" 2>&1 || status=$?
  if [ $status -ne 0 ]; then
    tail -n 60 "$scratch/log"
    echo "== $name FAILED (status $status); input and log in $scratch"
    failed+=("$name")
  else
    grep -E '^Done [0-9]+ runs in|stat::number_of_executed_units|stat::peak_rss_mb' "$scratch/log" || true
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]}"
  exit 1
fi
echo "fuzzing passed: ${names[*]}"
