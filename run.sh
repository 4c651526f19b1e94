#!/usr/bin/env bash
# Sets up, builds and starts Orvane.
#   ORVANE_HOME   the program directory to install into (default: ~/Orvane)
# Arguments are passed to the program (a picture file to open).
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build/release
# Installing copies the program, its modules and shipped data; the user's face
# database, module registry and pictures in the program directory are left alone.
home="${ORVANE_HOME:-$HOME/Orvane}"
cmake --install build/release --prefix "$home" >/dev/null
exec "$home/Orvane" "$@"
