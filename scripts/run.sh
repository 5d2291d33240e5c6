#!/usr/bin/env bash
# Installs the dependencies, builds, and runs the most complete host there is.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)"
export LC_ALL=C.UTF-8
exec build/release/hosts/zm_host build/release/oxa/source/system/module/libzm_service.so
