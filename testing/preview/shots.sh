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
  shoot_at 800 "$@"
}
shoot_at() { # window height, name, then preview options
  local height="$1" name="$2"; shift 2
  for scheme in light dark; do
    for size in "1280x$height" "560x$height"; do
      local extra=()
      [ "$scheme" = dark ] && extra+=(--dark)
      "$preview" --size "$size" "${extra[@]}" --shot "$out/$name-$scheme-${size%%x*}.png" "$@" 2>&1 | tee -a "$log"
    done
  done
}
run() {
  shoot accounts --page accounts
  shoot_at 1500 accounts-closed --page accounts # tall enough for the closed section
  shoot accounts-empty --page accounts --state empty
  shoot accounts-no-match --page accounts --state no-match
  shoot accounts-unlocking --page accounts --state unlocking
  shoot history --page history
  shoot history-empty --page history --state empty
  shoot history-no-match --page history --state no-match
  shoot charts --page charts
  shoot_at 1100 charts-tall --page charts
  shoot charts-empty --page charts --state empty
  shoot charts-focus --page charts --state focus
  shoot import --page import
  shoot import-done --page import --state imported
  shoot import-failed --page import --state import-failed
  shoot statement-import --page statement-import --account 0
  shoot statement-import-columns --page statement-import --account 0 --state columns
  shoot statement-import-errors --page statement-import --account 0 --state errors
  shoot statement-import-done --page statement-import --account 0 --state imported
  shoot account-history --page account-history --account 0
  shoot account-history-shares --page account-history --account 7
  shoot kit --page kit
  shoot kit-datepicker --page kit --dialog datepicker
  shoot kit-years --page kit --dialog years
  shoot kit-dialog --page kit --dialog dialog
  # Every kind the record page offers, on a savings and on a shares account.
  for kind in 0 1 2 3 4; do
    shoot "record-event-kind$kind" --page record-event --account 0 --kind "$kind"
    shoot "record-event-shares-kind$kind" --page record-event --account 7 --kind "$kind"
  done
  for kind in 0 1 2 3; do
    shoot "record-event-super-kind$kind" --page record-event --account 4 --kind "$kind"
  done
  shoot record-event-errors --page record-event --account 0 --state errors
  shoot event-edit --page event-edit --account 0
  shoot event-edit-opening --page event-edit --account 0 --state opening
  shoot event-edit-errors --page event-edit --account 0 --state errors
  shoot account-new --page account-new
  shoot account-new-errors --page account-new --state errors
  shoot account-edit-shares --page account-edit --account 7
  shoot account-edit-super --page account-edit --account 4
  shoot account-edit-errors --page account-edit --account 0 --state errors
  shoot dialog-unsaved --page kit --dialog unsaved
  shoot dialog-save-failed --page kit --dialog save-failed
  shoot dialog-refresh --page kit --dialog refresh
  shoot dialog-data-updated --page kit --dialog data-updated
  shoot dialog-refresh-failed --page kit --dialog refresh-failed
  shoot dialog-confirm --page kit --dialog confirm
  shoot profile-editor --page kit --dialog profile-editor
  shoot profile-editor-guest --page kit --dialog profile-editor-guest
  shoot profile-crop --page kit --dialog profile-crop
  shoot dialog-snap-keyring --page kit --dialog snap-keyring
}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1600x24" "$0" "$build" "$out"
fi
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
run
# A fault in the QML fails the run, however good the pictures look.
if grep -E "TypeError|ReferenceError|Binding loop|Unable to assign" "$log" >&2; then
  echo "QML faults above" >&2
  exit 1
fi
echo "screenshots in $out"
