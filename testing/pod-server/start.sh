#!/usr/bin/env bash
# Starts the test pod server on a free loopback port and writes INFO_FILE (base URL, seeded
# accounts, client identifier) once it answers. State (PID, data folder, log) sits beside INFO_FILE.
# LAYOUT is the server's configuration: file (pods below the root, access rules in .acl documents,
# the default), file-root-pod (one pod at the server's root) or file-acp (access control policies).
#   start.sh INFO_FILE [LAYOUT]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/server-steps.sh"
info="${1:?usage: start.sh INFO_FILE [file|file-root-pod|file-acp]}"
layout="${2:-file}"
case "$layout" in
  file | file-acp) seed=(--seedConfig) ;;
  file-root-pod) seed=() ;; # its one account and pod come with the configuration
  *) echo "unknown layout $layout" >&2; exit 2 ;;
esac
mkdir -p "$(dirname "$info")"
state_dir="$(cd "$(dirname "$info")" && pwd)"
pid_file="$state_dir/pod-server.pid"
work_file="$state_dir/pod-server.workdir"

server_js="$here/node_modules/@solid/community-server/bin/server.js"
if [ ! -f "$server_js" ]; then
  echo "pod server not installed: run scripts/setup.sh (npm ci in testing/pod-server)" >&2
  exit 1
fi

# A server left over from an interrupted run of this build tree is ours to stop.
"$here/stop.sh" "$info" >/dev/null 2>&1 || true
rm -f "$info"

work="$(mktemp -d "${TMPDIR:-/tmp}/tessary-pod-server.XXXXXX")"
echo "$work" >"$work_file"
mkdir -p "$work/data"
echo "$layout" >"$state_dir/pod-server.layout"
node "$here/fixture.mjs" seed "$work/seed.json"
((${#seed[@]})) && seed+=("$work/seed.json")

port="$(free_port)"
base="http://localhost:$port/"
echo "$base" >"$state_dir/pod-server.base" # restart.sh starts it again on the same address

# Detached, with its output in a file: ctest must not wait on the server's pipes.
setsid node --require "$here/loopback-only.js" "$server_js" \
  -p "$port" -b "$base" -c "@css:config/$layout.json" -f "$work/data" \
  "${seed[@]}" -l warn </dev/null >"$work/server.log" 2>&1 &
echo $! >"$pid_file"
pid="$(cat "$pid_file")"

wait_until_answers "pod server" "$pid" "${base}.well-known/openid-configuration" "$work/server.log" || exit 1

node "$here/fixture.mjs" publish "$base" "$info" "$layout"
echo "pod server ready at $base (pid $pid, data in $work/data)"
