#!/usr/bin/env bash
# Installs what the build needs, checks the formatting, builds everything and runs every test: once
# in an optimised build (followed by clang-tidy over the system's own code and the host), once
# under AddressSanitizer and UndefinedBehaviorSanitizer, and once under ThreadSanitizer (for
# the concurrency tests: the factory's two threads creating the first instances of a freshly
# loaded library, the timers, the queue, the critical sections and the reference counts; the rest
# of the suite runs along, as it takes seconds).
set -euo pipefail
cd "$(dirname "$0")/.."
# A one-line banner before each stage, so that a long build does not look stuck.
stage() { printf '\n=== korvo test: %s (%s)\n' "$1" "$(date +%T)"; }

stage "installing the packages the build needs"
bash scripts/install-deps.sh
jobs=$(nproc)

# The whole tree follows .clang-format.
stage "checking the formatting"
find engine plugin editor platform host tests bench tools \( -name '*.h' -o -name '*.cpp' \) -print0 |
  xargs -0 clang-format --dry-run --Werror

run_suite() {
  local dir=$1
  shift
  stage "building $dir ($*)"
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  stage "running the tests of $dir"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The system's own code and the host pass clang-tidy (.clang-tidy), on the optimised build's
# compile commands.
stage "clang-tidy over the optimised build's sources"
bash scripts/tidy.sh build
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug \
  -DKORVO_SANITIZE=address,undefined,float-cast-overflow
run_suite build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVO_SANITIZE=thread
stage "all passed"
