#!/usr/bin/env bash
# Every C++ file of the repository in the house style (.clang-format): bash scripts/check-format.sh
# Names each file that differs; `clang-format -i FILE` mends it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 1; }
report="$(git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror 2>&1 || true)"
bad="$(printf '%s\n' "$report" | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)"
if [ -n "$bad" ]; then
  echo "check-format: these files differ from .clang-format (clang-format -i FILE mends each):" >&2
  printf '  %s\n' $bad >&2
  exit 1
fi
echo "check-format: $(git ls-files '*.cpp' '*.h' | wc -l) files in the house style"
