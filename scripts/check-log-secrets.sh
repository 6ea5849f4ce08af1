#!/usr/bin/env bash
# Fails when a test run's log holds a secret: a private key, a JSON Web Token (access, ID and
# refresh tokens are JWTs or opaque values tests list), a seeded password, or any literal that
# tests declare in testing/secrets.txt (one per line). Prints where, never the secret itself.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
log="${1:?usage: check-log-secrets.sh LOG}"
[ -f "$log" ] || { echo "check-log-secrets: no log at $log"; exit 1; }

found=0
report() { # kind, grep options and pattern
  local kind="$1"; shift
  local lines
  lines=$(grep -n "$@" "$log" | cut -d: -f1 | head -5 | tr '\n' ' ' || true)
  if [ -n "$lines" ]; then
    echo "check-log-secrets: $kind in $log at line(s) $lines"
    found=1
  fi
}

report "a private key" -E -- '-----BEGIN [A-Z ]*PRIVATE KEY-----'
report "a JSON Web Token" -E -- 'eyJ[A-Za-z0-9_-]{10,}\.eyJ[A-Za-z0-9_-]{10,}\.'
while IFS= read -r secret; do
  [ -n "$secret" ] && report "a seeded password" -F -- "$secret"
done < <(grep -o '"password": *"[^"]*"' "$here/testing/pod-server/accounts.json" | sed 's/.*: *"\(.*\)"/\1/')
if [ -f "$here/testing/secrets.txt" ]; then
  while IFS= read -r secret; do
    case "$secret" in ''|'#'*) continue ;; esac
    report "a test secret" -F -- "$secret"
  done < "$here/testing/secrets.txt"
fi
[ "$found" -eq 0 ] && echo "check-log-secrets: no secrets in the test log"
exit "$found"
