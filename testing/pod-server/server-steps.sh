# The steps every test server's start script shares; sourced by start.sh and restart.sh here and
# by testing/nss-server/start.sh.

# A free TCP port on 127.0.0.1.
free_port() {
  node -e "const s=require('net').createServer().listen(0,'127.0.0.1',()=>{console.log(s.address().port);s.close()})"
}

# Waits up to 90 s until URL answers 200 while PID runs; CURL_OPTION… go to curl (a CA file, say).
# When the server exits or never answers, says so with NAME and its LOG, and fails.
#   wait_until_answers NAME PID URL LOG [CURL_OPTION…]
wait_until_answers() {
  local name="$1" pid="$2" url="$3" log="$4" code
  shift 4
  for _ in $(seq 1 900); do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "$name exited before it answered; its log:" >&2
      cat "$log" >&2
      return 1
    fi
    code="$(curl -s "$@" -o /dev/null -w '%{http_code}' "$url" || true)"
    [ "$code" = 200 ] && return 0
    sleep 0.1
  done
  echo "$name did not answer within 90 s; its log:" >&2
  cat "$log" >&2
  return 1
}
