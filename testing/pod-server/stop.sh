#!/usr/bin/env bash
# Stops the test server that a start script started for INFO_FILE, by its PID, and removes its work
# folder. PREFIX names its state files beside INFO_FILE and its work folder: pod-server (the
# default, this folder's start.sh) or nss-server (testing/nss-server/start.sh).
#   stop.sh INFO_FILE [PREFIX]
set -uo pipefail
info="${1:?usage: stop.sh INFO_FILE [PREFIX]}"
prefix="${2:-pod-server}"
state_dir="$(cd "$(dirname "$info")" && pwd)"
pid_file="$state_dir/$prefix.pid"
work_file="$state_dir/$prefix.workdir"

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
    echo "${prefix//-/ } (pid $pid) stopped"
  fi
  rm -f "$pid_file"
fi
if [ -f "$work_file" ]; then
  work="$(cat "$work_file")"
  case "$work" in
    */tessary-"$prefix".*) rm -rf "$work" ;;
  esac
  rm -f "$work_file"
fi
rm -f "$info" "$state_dir/$prefix.base" "$state_dir/$prefix.layout"
exit 0
