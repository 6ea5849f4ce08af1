#!/usr/bin/env bash
# Every benchmark, on an optimised build: bash scripts/bench.sh
# Benchmarks named *_pod_bench run against a local pod server (started here once) inside a private
# keyring session, signed in through the real login flow.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
bash scripts/setup.sh >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

mapfile -t benches < <(find build/release/bench -mindepth 2 -maxdepth 2 -type f -executable | sort)
info="$here/build/release/bench/pod-server/pod-server.json"
server_started=0
stop_server() { [ "$server_started" -eq 1 ] && testing/pod-server/stop.sh "$info" >/dev/null || true; }
trap stop_server EXIT

for b in "${benches[@]}"; do
  echo "== $(basename "$b")"
  case "$b" in
    *_pod_bench)
      if [ "$server_started" -eq 0 ]; then
        mkdir -p "$(dirname "$info")"
        testing/pod-server/start.sh "$info" >/dev/null
        server_started=1
      fi
      TESSARY_POD_SERVER_INFO="$info" flock -w 500 /tmp/tessary-port4400.lock \
        testing/keyring/with-keyring.sh "$b"
      ;;
    */charts_bench)
      # Draws in a real window: OpenGL under Xvfb when there is no display.
      if [ -n "${DISPLAY:-}" ]; then "$b"; else xvfb-run -a -s "-screen 0 1280x1024x24" "$b"; fi
      ;;
    *) "$b" ;;
  esac
done
