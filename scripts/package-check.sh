#!/usr/bin/env bash
# Checks the Debian package as a user meets it: bash scripts/package-check.sh [--preset dev|release]
# Builds it, runs lintian, desktop-file-validate and appstreamcli on it, installs it with apt-get,
# asks both programs their version, starts the installed tessary under Xvfb until its first frame,
# removes it again and checks that nothing of it is left.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
preset=dev
[ "${1:-}" = "--preset" ] && preset="$2"
say() { echo "package-check: $*"; }
sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"

deb="$(bash "$here/scripts/package.sh" --preset "$preset" | tail -n1)"
work="$(mktemp -d "${TMPDIR:-/tmp}/tessary-package-check.XXXXXX")"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

say "lintian"
lintian_status=0
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || lintian_status=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$lintian_status" -eq 0 ] || { say "lintian reports errors" >&2; exit 1; }
mkdir -p "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked"
say "desktop-file-validate"
desktop-file-validate "$work"/unpacked/usr/share/applications/*.desktop
say "appstreamcli validate"
appstreamcli validate --no-net "$work"/unpacked/usr/share/metainfo/*.metainfo.xml

# An earlier check may have left it installed when it was stopped half-way.
dpkg-query -W -f='${Status}' tessary 2>/dev/null | grep -q "install ok installed" &&
  $sudo_cmd apt-get remove -y -qq tessary >/dev/null
say "apt-get install $(basename "$deb")"
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; exit 1; }
dpkg -L tessary >"$work/files"
version="$(dpkg-query -W -f='${Version}' tessary)"
[ "$(/usr/bin/tessary --version)" = "tessary $version" ] || { say "tessary --version: $(/usr/bin/tessary --version)" >&2; exit 1; }
[ "$(/usr/bin/tessary-cli --version)" = "tessary-cli $version" ] ||
  { say "tessary-cli --version: $(/usr/bin/tessary-cli --version)" >&2; exit 1; }
say "both programs answer $version"
grep -q '^/usr/share/applications/io.github.tessary.Tessary.desktop$' "$work/files"

# The installed program, alone with the system's files, on an X display of its own.
mkdir -p "$work/home" "$work/run" "$work/tmp"
chmod 700 "$work/run"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.05; done
env -i PATH=/usr/bin:/bin HOME="$work/home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run" \
  DISPLAY=":$(head -n1 "$work/display")" TESSARY_WATCHDOG_FILE="$work/marks.jsonl" \
  DBUS_SESSION_BUS_ADDRESS=disabled: QT_QPA_PLATFORM=xcb \
  /usr/bin/tessary >"$work/tessary.log" 2>&1 &
app=$!
pids+=($app)
for _ in $(seq 1 600); do
  grep -q '"firstFrame"' "$work/marks.jsonl" 2>/dev/null && break
  kill -0 "$app" 2>/dev/null || { say "the installed tessary exited before its first frame:" >&2; cat "$work/tessary.log" >&2; exit 1; }
  sleep 0.1
done
grep -q '"firstFrame"' "$work/marks.jsonl" 2>/dev/null ||
  { say "the installed tessary drew no frame within 60 s:" >&2; cat "$work/tessary.log" >&2; exit 1; }
say "the installed tessary drew its first frame"
kill "$app"; wait "$app" 2>/dev/null || true

say "apt-get remove tessary"
DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get remove -y -qq tessary >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; exit 1; }
left=0
while IFS= read -r f; do
  # Folders shared with other packages stay; everything of our own goes.
  if [ -e "$f" ] && ! [ -d "$f" ]; then say "left behind: $f" >&2; left=1; fi
  case "$f" in /usr/lib/tessary|/usr/share/doc/tessary) [ -e "$f" ] && { say "left behind: $f" >&2; left=1; } ;; esac
done <"$work/files"
[ "$left" -eq 0 ] || exit 1
say "removed; nothing left behind"
