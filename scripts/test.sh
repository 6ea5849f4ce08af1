#!/usr/bin/env bash
# One command for every test: installs what is missing, builds, runs the whole suite.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh
# Every C++ file in the house style, before anything is built.
status=0
bash scripts/check-format.sh || status=1
jobs="$(nproc)"
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs" "$@" || status=$?
# No secret may reach a log line, in any test; the run's full log shows what every test printed.
bash scripts/check-log-secrets.sh build/dev/Testing/Temporary/LastTest.log || status=1
# The Debian package, from the same tree: lintian, the desktop entry and metainfo, installed with
# apt-get, started, removed.
bash scripts/package-check.sh --preset dev || status=1
# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer (the fuzz corpora
# included): any report fails its test.
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" || status=$?
bash scripts/check-log-secrets.sh build/asan/Testing/Temporary/LastTest.log || status=1
exit "$status"
