#!/usr/bin/env bash
# Installs the dependencies, builds and runs every test: a normal build, an
# AddressSanitizer/UndefinedBehaviorSanitizer build, and a ThreadSanitizer run of the
# tests labelled "threads". Any failure (sanitizer findings included) fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=$(nproc)
export LC_ALL=C.UTF-8
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

configure_and_build() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

configure_and_build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir build/release -j "$jobs" --output-on-failure

configure_and_build build/asan -DCMAKE_BUILD_TYPE=Debug -DOXA_SANITIZE=address -DOXA_BUILD_BENCH=OFF
ctest --test-dir build/asan -j "$jobs" --output-on-failure

configure_and_build build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOXA_SANITIZE=thread -DOXA_BUILD_BENCH=OFF
ctest --test-dir build/tsan -j "$jobs" -L threads --output-on-failure
