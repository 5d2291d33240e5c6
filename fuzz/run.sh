#!/usr/bin/env bash
# Longer fuzzing session (not part of CI): builds the libFuzzer programs with Clang and
# AddressSanitizer and runs each for SECONDS (default 60), starting from its seed corpus.
# New inputs go to build/fuzz/corpus/<target>; copy the interesting ones into
# fuzz/corpus/<target> so that the CTest replay keeps them.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/install-deps.sh
# The libraries get coverage instrumentation too (fuzzer-no-link), so that libFuzzer sees
# which paths of the parsers an input reaches, not only those of the target file.
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DOXA_SANITIZE=address -DOXA_BUILD_TESTS=OFF -DOXA_BUILD_BENCH=OFF >/dev/null
targets=$(ls fuzz/*_fuzz.cpp | xargs -n1 basename | sed 's/\.cpp$//')
cmake --build build/fuzz -j "$(nproc)" --target $targets
for t in $targets; do
  mkdir -p "build/fuzz/corpus/$t"
  echo "== $t (${seconds}s)"
  "build/fuzz/fuzz/$t" -max_total_time="$seconds" "build/fuzz/corpus/$t" "fuzz/corpus/$t"
done
