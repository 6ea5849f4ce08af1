#!/usr/bin/env bash
# Stops the pod server that start.sh started for INFO_FILE, by its PID, and removes its data folder.
#   stop.sh INFO_FILE
set -uo pipefail
info="${1:?usage: stop.sh INFO_FILE}"
state_dir="$(cd "$(dirname "$info")" && pwd)"
pid_file="$state_dir/pod-server.pid"
work_file="$state_dir/pod-server.workdir"

if [ -f "$pid_file" ]; then
  pid="$(cat "$pid_file")"
  work="$(cat "$work_file" 2>/dev/null || true)"
  # Only a node process started for our data folder: a reused PID belongs to someone else.
  if [ -n "$work" ] && kill -0 "$pid" 2>/dev/null && tr '\0' ' ' <"/proc/$pid/cmdline" | grep -qF -- "$work/data"; then
    kill -TERM "$pid"
    for _ in $(seq 1 50); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid"
    echo "pod server (pid $pid) stopped"
  fi
  rm -f "$pid_file"
fi
if [ -f "$work_file" ]; then
  work="$(cat "$work_file")"
  case "$work" in
    */tessary-pod.*) rm -rf "$work" ;;
  esac
  rm -f "$work_file"
fi
rm -f "$info" "$state_dir/pod-server.base" "$state_dir/pod-server.layout"
exit 0
