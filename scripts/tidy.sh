#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy) over the system's own code (engine/, plugin/,
# editor/) and the host (the rooms of host/): every source of those folders that the build
# compiles, with the build's compile_commands.json, in parallel. Fails on any finding.
#
#   scripts/tidy.sh [BUILD_DIR]     (default: build; it must be configured)
#
# The number of parallel jobs is KORVO_TIDY_JOBS, else the number of processors. It takes about
# 20 seconds on 8 cores, 40 on 3.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${KORVO_TIDY_JOBS:-$(nproc)}
if [ ! -f "$build/compile_commands.json" ]; then
  echo "tidy: $build/compile_commands.json is missing; configure the build first" >&2
  exit 1
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy -quiet -p "$build" -j "$jobs" "^$PWD/(engine|plugin|editor|host/[a-z_]+)/[^/]*\\.cpp\$" \
  >"$log" 2>&1 || status=$?
# The findings alone: not the per-file command lines and counts of suppressed warnings.
sed 's/\x1b\[[0-9;]*m//g' "$log" |
  grep -v -E '^clang-tidy|^[0-9]+ warnings? generated\.$|^Suppressed [0-9]+ warnings|header-filter|system-headers to display' ||
  true
if [ "$status" -ne 0 ]; then
  echo "tidy: clang-tidy found problems (above)" >&2
fi
exit "$status"
