#!/usr/bin/env bash
# Screenshots of every preview page in light and dark mode, at 1280x800 and 560 px wide, under Xvfb
# (Material draws some parts only with OpenGL). Usage: testing/preview/shots.sh [build dir] [out dir]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$here/build/dev}"
out="${2:-$here/screenshots}"
preview="$build/testing/preview/tessary-preview"
mkdir -p "$out"
shoot() { # name, then preview options
  local name="$1"; shift
  for scheme in light dark; do
    for size in 1280x800 560x800; do
      local extra=()
      [ "$scheme" = dark ] && extra+=(--dark)
      "$preview" --size "$size" "${extra[@]}" --shot "$out/$name-$scheme-${size%%x*}.png" "$@"
    done
  done
}
run() {
  shoot accounts --page accounts
  shoot history --page history
  shoot import --page import
  shoot account-history --page account-history --account 0
  shoot account-history-shares --page account-history --account 7
  shoot kit --page kit
  shoot record-event --page record-event --account 0
  shoot record-event-shares --page record-event --account 7
  shoot event-edit --page event-edit --account 0
  shoot account-new --page account-new
  shoot account-edit-shares --page account-edit --account 7
  shoot dialog-unsaved --page kit --dialog unsaved
  shoot dialog-save-failed --page kit --dialog save-failed
  shoot dialog-refresh --page kit --dialog refresh
  shoot dialog-confirm --page kit --dialog confirm
}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$build" "$out"
fi
run
echo "screenshots in $out"
