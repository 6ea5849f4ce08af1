#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12. Idempotent; quick when all is present.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  qt6-base-dev qt6-declarative-dev qt6-httpserver-dev qtkeychain-qt6-dev qcoro-qt6-dev
  qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtcore qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel libqt6svg6
  qml6-module-qtquick-shapes
  libserd-dev libargon2-dev nlohmann-json3-dev libsimdjson-dev libssl-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth imagemagick fonts-roboto-unhinted fonts-material-design-icons-iconfont
  at-spi2-core python3-pyatspi xdotool
  gnome-keyring dbus dbus-x11 libsecret-tools
  chromium
  tzdata curl
  lintian desktop-file-utils appstream dpkg-dev file binutils
  openssl clang-format
)
# Node and npm may come from elsewhere than Debian; install Debian's only when absent.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The pod servers of the tests (Community Solid Server, also the local default pod; Node Solid Server)
# and the browser driver of the login tests, each pinned by its lock file.
for dir in testing/pod-server testing/nss-server testing/browser; do
  if [ -f "$here/$dir/package-lock.json" ]; then
    (
      cd "$here/$dir"
      stamp=node_modules/.lock-stamp
      if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
        # No install scripts: one of Node Solid Server's dependencies would put a commit hook into
        # this repository, and none of the packages needs a script to run.
        npm ci --no-audit --no-fund --loglevel=error --ignore-scripts
        cp package-lock.json "$stamp"
      fi
    )
  fi
done
echo "setup: all present"
