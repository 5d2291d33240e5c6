#!/usr/bin/env bash
# Installs every Debian package the build and the tests need. Idempotent and quiet
# when everything is present already.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libtinyxml-dev libsqlite3-dev sqlite3 libssl-dev openssl libboost-dev
  libcurl4-openssl-dev libjsoncpp-dev libexpat1-dev libstrophe-dev libzip-dev zlib1g-dev
  python3 python3-cryptography valgrind locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -ne 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
