#!/usr/bin/env bash
# Inside a private D-Bus session with an unlocked keyring (with-keyring.sh): starts the
# accessibility bus and an X server, then runs the scenario driver.
# Everything started here is stopped here, by PID.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

work="$(mktemp -d "${TMPDIR:-/tmp}/tessary-e2e.XXXXXX")"
trap 'cleanup; rm -rf "$work"' EXIT
# The program's single-instance socket lives in XDG_RUNTIME_DIR (in TMPDIR without one): both our
# own, apart from any other tessary running on this machine.
mkdir -p "$work/tmp" "$work/run"
chmod 700 "$work/run"
export TMPDIR="$work/tmp"
export XDG_RUNTIME_DIR="$work/run"

# A display of our own; -displayfd tells which number the server took.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/atspi.log" 2>&1 &
pids+=($!)
sleep 1

# Debian's pyatspi lives with Debian's python, whatever else is first on PATH.
status=0
/usr/bin/python3 "$here/desktop_e2e.py" --work "$work" "$@" || status=$?
# The same program in a session bus of its own, with the accessibility bus but no Secret Service
# (after the main scenario only).
if [ "$status" -eq 0 ] && [[ " $* " != *" --scenario "* ]]; then
  mkdir -p "$work/no-keyring"
  dbus-run-session --config-file="$here/no-secret-service-bus.conf" -- bash -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$0/atspi-no-keyring.log" 2>&1 & bus=$!
    sleep 1
    status=0
    /usr/bin/python3 "$1" --scenario no-secret-service --work "$0" "${@:2}" || status=$?
    kill "$bus" 2>/dev/null || true
    exit "$status"' "$work/no-keyring" "$here/desktop_e2e.py" "$@" || status=$?
fi
if [ "$status" -ne 0 ]; then
  for log in "$work"/*.log; do echo "== $log"; tail -n 60 "$log"; done
fi
exit "$status"
