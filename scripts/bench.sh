#!/usr/bin/env bash
# Every benchmark, on an optimised build: bash scripts/bench.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
find build/release/bench -mindepth 2 -maxdepth 2 -type f -executable | sort | while read -r b; do
  echo "== $(basename "$b")"
  "$b"
done
