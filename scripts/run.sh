#!/usr/bin/env bash
# Runs Tessary against a local pod server: bash scripts/run.sh
# Installs what is missing, builds the optimised program, starts the pinned Community Solid Server
# on http://localhost:3000/ (its data kept under $XDG_DATA_HOME/tessary/pod-server, so accounts
# survive restarts), serves the app's client identifier document beside it, runs the app, and stops
# what it started when the app exits (or, when a Tessary started earlier is still open, when that
# one closes). TESSARY_POD_SERVER=URL uses that server instead.
#   bash scripts/run.sh --pod-server-only   starts just the local pod server (and the client
#                                            identifier document), until Ctrl+C, for an installed app
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
say() { echo "run: $*"; }

say "checking the packages the app needs (installs what is missing)"
bash scripts/setup.sh >/dev/null

pod_server_only=0
if [ "${1:-}" = "--pod-server-only" ]; then
  pod_server_only=1
  shift
fi

if [ "$pod_server_only" -eq 0 ]; then
  say "building the optimised program in build/release (the first build takes a few minutes)"
  cmake --preset release >/dev/null
  # The build's own progress: one updating line in a terminal, a line a step otherwise.
  cmake --build --preset release --target tessary -j "$(nproc)"
fi

local_base="http://localhost:3000/"
server="${TESSARY_POD_SERVER:-$local_base}"
data="${XDG_DATA_HOME:-$HOME/.local/share}/tessary/pod-server"
pod_js="$here/testing/pod-server/node_modules/@solid/community-server/bin/server.js"
client_port=3001
client_id="http://localhost:$client_port/client-id.jsonld"

pod_pid=""
client_pid=""
stop_started() {
  for pid in $client_pid $pod_pid; do
    kill -TERM "$pid" 2>/dev/null || true
  done
  for pid in $client_pid $pod_pid; do
    wait "$pid" 2>/dev/null || true
  done
  [ -n "$pod_pid" ] && say "stopped the pod server it started (pid $pod_pid)"
  return 0
}
trap stop_started EXIT
trap "exit 130" INT TERM HUP

answers() { [ "$(curl -s -o /dev/null -w '%{http_code}' "${1}.well-known/openid-configuration" || true)" = 200 ]; }

if [ "$server" != "$local_base" ]; then
  say "using the pod server $server (no local one started)"
elif answers "$local_base"; then
  say "using the pod server already answering at $local_base"
else
  if curl -s -o /dev/null "$local_base"; then
    say "port 3000 is taken by another program; stop it or set TESSARY_POD_SERVER" >&2
    exit 1
  fi
  mkdir -p "$data/data"
  say "starting the local pod server at $local_base (data in $data)"
  node --require "$here/testing/pod-server/loopback-only.js" "$pod_js" \
    -p 3000 -b "$local_base" -c @css:config/file.json -f "$data/data" -l warn \
    </dev/null >>"$data/server.log" 2>&1 &
  pod_pid=$!
  for _ in $(seq 1 900); do
    answers "$local_base" && break
    if ! kill -0 "$pod_pid" 2>/dev/null; then
      say "the pod server stopped during start-up; the end of its log ($data/server.log):" >&2
      tail -n 30 "$data/server.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  answers "$local_base" || { say "the pod server did not answer within 90 s" >&2; exit 1; }
fi

if [ -z "${TESSARY_OIDC_CLIENT_ID:-}" ] && [ "$server" = "$local_base" ]; then
  if [ "$(curl -s -o /dev/null -w '%{http_code}' "$client_id" || true)" = 200 ]; then
    say "using the client identifier document already served at $client_id"
  else
    say "serving the app's client identifier document at $client_id"
    doc="$(sed "s|@CLIENT_ID@|$client_id|" "$here/testing/pod-server/client-id.jsonld")"
    CLIENT_DOC="$doc" node -e '
      const doc = process.env.CLIENT_DOC;
      require("http").createServer((req, res) => {
        if (req.url.split("?")[0] !== "/client-id.jsonld") { res.writeHead(404); res.end(); return; }
        res.writeHead(200, { "content-type": "application/ld+json" });
        res.end(doc);
      }).listen(Number(process.argv[1]), "127.0.0.1");' "$client_port" </dev/null >/dev/null 2>&1 &
    client_pid=$!
    for _ in $(seq 1 50); do
      [ "$(curl -s -o /dev/null -w '%{http_code}' "$client_id" || true)" = 200 ] && break
      sleep 0.1
    done
  fi
  export TESSARY_OIDC_CLIENT_ID="$client_id"
fi

export TESSARY_POD_SERVER="$server"
if [ "$pod_server_only" -eq 1 ]; then
  say "the pod server answers at $server; client identifier document: ${TESSARY_OIDC_CLIENT_ID:-none}"
  say "press Ctrl+C to stop what this command started"
  while :; do sleep 3600 & wait $!; done
fi
# Where a running Tessary of this desktop session listens (as the program itself names it).
if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -d "$XDG_RUNTIME_DIR" ]; then
  instance_socket="$XDG_RUNTIME_DIR/tessary.socket"
else
  instance_socket="${TMPDIR:-/tmp}/tessary-$(id -u)"
fi
instance_answers() {
  [ -S "$instance_socket" ] && python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.settimeout(1)
s.connect(sys.argv[1])' "$instance_socket" 2>/dev/null
}

say "starting Tessary against $server (Register makes an account on it, then Login)"
status=0
build/release/host/tessary "$@" || status=$?
say "Tessary ended (status $status)"
# A Tessary started earlier is still open (this start only brought its window forward): what this
# command started serves that one now, until it closes.
if [ -n "$pod_pid$client_pid" ] && instance_answers; then
  say "Tessary was already running; the pod server started here stays until its window closes (Ctrl+C stops it now)"
  while instance_answers; do sleep 2; done
fi
exit "$status"
