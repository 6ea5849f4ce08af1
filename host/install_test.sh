#!/usr/bin/env bash
# Installs the build into a scratch prefix, starts the installed tessary off screen and waits for
# its first frame. A missing library or QML module makes it exit early instead.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch/prefix" >/dev/null
mkdir -p "$scratch/home" "$scratch/run" "$scratch/tmp"
chmod 700 "$scratch/run"
# The build tree's QML folder is compiled in as a fallback import path: the loader's trace shows
# which one was used.
# XDG_RUNTIME_DIR: the single-instance socket lives there, and another tessary may run on this machine.
HOME=$scratch/home TMPDIR=$scratch/tmp XDG_RUNTIME_DIR=$scratch/run XDG_CONFIG_HOME=$scratch/home/.config \
  QT_QPA_PLATFORM=offscreen QML_IMPORT_TRACE=1 TESSARY_WATCHDOG_FILE=$scratch/marks.jsonl \
  DBUS_SESSION_BUS_ADDRESS=disabled: \
  "$scratch/prefix/bin/tessary" >"$scratch/out.log" 2>&1 &
pid=$!
for _ in $(seq 1 600); do
  if grep -q '"firstFrame"' "$scratch/marks.jsonl" 2>/dev/null; then break; fi
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the installed program exited before its first frame:"; cat "$scratch/out.log"; exit 1
  fi
  sleep 0.1
done
grep -q '"firstFrame"' "$scratch/marks.jsonl" || { echo "no first frame within 60 s"; cat "$scratch/out.log"; exit 1; }
if ! grep -q "$scratch/prefix/lib/tessary/qml/Tessary/UiKit" "$scratch/out.log"; then
  echo "the program did not load the installed UI kit module:"; grep -i "Tessary" "$scratch/out.log" | head -20; exit 1
fi
echo "installed program drew its first frame"
