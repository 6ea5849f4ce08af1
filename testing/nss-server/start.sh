#!/usr/bin/env bash
# Starts the test Node Solid Server on a free loopback port over HTTPS and writes INFO_FILE (base
# URL, CA file, seeded accounts) once it answers. A test CA and a localhost certificate are made
# for each run; state (PID, work folder) sits beside INFO_FILE.
#   start.sh INFO_FILE
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
pod_server="$here/../pod-server"
source "$pod_server/server-steps.sh"
info="${1:?usage: start.sh INFO_FILE}"
mkdir -p "$(dirname "$info")"
state_dir="$(cd "$(dirname "$info")" && pwd)"
pid_file="$state_dir/nss-server.pid"
work_file="$state_dir/nss-server.workdir"

solid="$here/node_modules/solid-server/bin/solid"
if [ ! -f "$solid" ]; then
  echo "Node Solid Server not installed: run scripts/setup.sh (npm ci in testing/nss-server)" >&2
  exit 1
fi

"$pod_server/stop.sh" "$info" nss-server >/dev/null 2>&1 || true
rm -f "$info"

work="$(mktemp -d "${TMPDIR:-/tmp}/tessary-nss-server.XXXXXX")"
echo "$work" >"$work_file"
mkdir -p "$work/tls" "$work/data" "$work/config" "$work/db"

# The test CA and the server's certificate for localhost and 127.0.0.1.
tls="$work/tls"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tessary test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout "$tls/server.key" -out "$tls/server.csr" 2>/dev/null
printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >"$tls/ext.cnf"
openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial -days 2 \
  -extfile "$tls/ext.cnf" -out "$tls/server.pem" 2>/dev/null

# The npm package lacks the templates' dot-files: a copy of the templates with minimal ones.
cp -r "$here/node_modules/solid-server/default-templates" "$work/config/templates"
node "$here/fixture.mjs" templates "$work/config/templates"

port="$(free_port)"
base="https://localhost:$port"

(
  cd "$work"
  NODE_EXTRA_CA_CERTS="$tls/ca.pem" setsid node --require "$pod_server/loopback-only.js" "$solid" start \
    --root "$work/data" --port "$port" --server-uri "$base" --webid --auth oidc \
    --config-path "$work/config" --db-path "$work/db" --ssl-key "$tls/server.key" --ssl-cert "$tls/server.pem" \
    --disable-password-checks --no-live --suppress-data-browser </dev/null >"$work/server.log" 2>&1 &
  echo $! >"$pid_file"
)
pid="$(cat "$pid_file")"

wait_until_answers "Node Solid Server" "$pid" "$base/.well-known/openid-configuration" "$work/server.log" \
  --cacert "$tls/ca.pem" || exit 1

NODE_EXTRA_CA_CERTS="$tls/ca.pem" node "$here/fixture.mjs" publish "$base/" "$tls/ca.pem" "$info"
echo "Node Solid Server ready at $base/ (pid $pid, data in $work/data)"
