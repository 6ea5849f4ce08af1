#!/usr/bin/env bash
# Fault injection for tests: kills the pod server that start.sh started for INFO_FILE at once (by
# its PID, as a crash or a power cut would, with writes left half done), and starts it again on
# the same data folder and address, without seeding (its accounts are in the data folder); or
# stops it where it stands, so that it accepts connections and answers nothing, and lets it go on.
#   restart.sh INFO_FILE [kill|start|hang|resume]     (kill, then start, when none is named)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/server-steps.sh"
info="${1:?usage: restart.sh INFO_FILE [kill|start]}"
what="${2:-both}"
state_dir="$(cd "$(dirname "$info")" && pwd)"
pid_file="$state_dir/pod-server.pid"
work="$(cat "$state_dir/pod-server.workdir")"
base="$(cat "$state_dir/pod-server.base")"
port="${base#http://localhost:}"
port="${port%/}"
layout="$(cat "$state_dir/pod-server.layout" 2>/dev/null || echo file)"

ours() { # only a node process started for our data folder: a reused PID belongs to someone else
  [ -f "$pid_file" ] && kill -0 "$(cat "$pid_file")" 2>/dev/null &&
    tr '\0' ' ' <"/proc/$(cat "$pid_file")/cmdline" | grep -qF -- "$work/data"
}
case "$what" in
  hang) ours && kill -STOP "$(cat "$pid_file")"; exit 0 ;;
  resume) ours && kill -CONT "$(cat "$pid_file")"; exit 0 ;;
esac
if [ "$what" != start ] && ours; then
  pid="$(cat "$pid_file")"
  kill -KILL "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
fi
[ "$what" = kill ] && exit 0

setsid node --require "$here/loopback-only.js" "$here/node_modules/@solid/community-server/bin/server.js" \
  -p "$port" -b "$base" -c "@css:config/$layout.json" -f "$work/data" -l warn </dev/null >>"$work/server.log" 2>&1 &
echo $! >"$pid_file"
wait_until_answers "restarted pod server" "$(cat "$pid_file")" "${base}.well-known/openid-configuration" "$work/server.log"
