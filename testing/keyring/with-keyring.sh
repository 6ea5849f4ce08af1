#!/usr/bin/env bash
# Runs a command inside its own D-Bus session with an unlocked gnome-keyring serving the Secret
# Service, HOME (and the keyring files) in a temporary folder that is removed afterwards.
#   with-keyring.sh COMMAND [ARGS…]
set -euo pipefail

if [ -z "${TESSARY_KEYRING_SESSION:-}" ]; then
  home="$(mktemp -d "${TMPDIR:-/tmp}/tessary-keyring.XXXXXX")"
  mkdir -m 0700 "$home/run"
  status=0
  TESSARY_KEYRING_SESSION=1 HOME="$home" XDG_RUNTIME_DIR="$home/run" \
    XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
    dbus-run-session -- "$0" "$@" || status=$?
  rm -rf "$home"
  exit "$status"
fi

# Inside the session: a non-empty password, or the daemon creates no "login" collection.
printf 'tessary-test-keyring' | gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null
for _ in $(seq 1 100); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
    keyring_pid="$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
      awk '/uint32/ {print $2}')"
    status=0
    "$@" || status=$?
    # The daemon was started by this script in this session; stop it with the session.
    [ -n "$keyring_pid" ] && kill "$keyring_pid" 2>/dev/null || true
    exit "$status"
  fi
  sleep 0.05
done
echo "with-keyring: org.freedesktop.secrets did not appear on the session bus" >&2
exit 1
