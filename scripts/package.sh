#!/usr/bin/env bash
# Builds the Debian package of Tessary: bash scripts/package.sh [--preset release|dev] [--out DIR]
# tessary and tessary-cli in /usr/bin, their libraries and QML modules in /usr/lib/tessary, the
# desktop entry, icon, AppStream metainfo and manual pages; Depends from the binaries' libraries plus
# what they load at run time. Prints the package's path on its last line.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"
preset=release
out="$here/build/package"
while (($#)); do
  case "$1" in
    --preset) preset="$2"; shift 2 ;;
    --out) out="$2"; shift 2 ;;
    *) echo "usage: package.sh [--preset release|dev] [--out DIR]" >&2; exit 2 ;;
  esac
done
say() { echo "package: $*" >&2; }

build="$here/build/$preset"
say "building the $preset tree ($build)"
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)" --target tessary tessary-cli tessary-cli-man TessaryUiKitplugin Appplugin >/dev/null
version="$(cat "$build/tessary-version.txt")"
arch="$(dpkg --print-architecture)"

work="$(mktemp -d "${TMPDIR:-/tmp}/tessary-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

# Files as Debian ships them: stripped, compressed manual pages, plain modes.
find "$root/usr" -type f \( -perm -u+x -o -name '*.so*' \) -exec sh -c \
  'file -b "$1" | grep -q ELF && strip --strip-unneeded --remove-section=.comment --remove-section=.note "$1"' _ {} \;
find "$root/usr" -type f -name '*.so*' -exec chmod 0644 {} +
find "$root/usr/share/man" -type f -name '*.[0-9]' -exec gzip -9n {} +
doc="$root/usr/share/doc/tessary"
mkdir -p "$doc"
cat >"$doc/copyright" <<COPYRIGHT
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Tessary
Comment: Built from the project's own repository at revision ${version##*.g}.

Files: *
Copyright: 2026-2027 The Tessary developers
License: proprietary
 All rights reserved by the Tessary developers.
COPYRIGHT
{
  echo "tessary ($version) unstable; urgency=medium"
  echo
  echo "  * Built from revision ${version##*.g}."
  echo
  echo " -- The Tessary developers <tessary@users.noreply.github.com>  $(date -R -u -d "@$(git log -1 --format=%ct 2>/dev/null || date +%s)")"
} | gzip -9n >"$doc/changelog.gz"
find "$root" -type d -exec chmod 0755 {} +

# Libraries the binaries link, as package dependencies; our own libraries are in the package.
mkdir -p "$work/shlibs/debian"
printf 'Source: tessary\n\nPackage: tessary\nArchitecture: any\n' >"$work/shlibs/debian/control"
mapfile -t elves < <(find "$root/usr" -type f -exec sh -c 'file -b "$1" | grep -q ELF && echo "$1"' _ {} \;)
libdirs=()
while IFS= read -r d; do libdirs+=("-l$d"); done < <(find "$root/usr/lib" -name '*.so*' -printf '%h\n' | sort -u)
shlibs="$(cd "$work/shlibs" && dpkg-shlibdeps -O --ignore-missing-info "${libdirs[@]}" "${elves[@]}" 2>/dev/null)"
shlibs="${shlibs#shlibs:Depends=}"
[ -n "$shlibs" ] || { say "dpkg-shlibdeps found no dependencies" >&2; exit 1; }
# Loaded at run time, never linked: Qt's QML modules and plugins, the fonts and the Secret Service.
runtime="qml6-module-qtquick, qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript,
 qml6-module-qtcore, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts,
 qml6-module-qtquick-window, qml6-module-qtquick-dialogs, qml6-module-qt-labs-folderlistmodel,
 qml6-module-qtquick-shapes, qt6-qpa-plugins, libqt6svg6, fonts-roboto-unhinted,
 fonts-material-design-icons-iconfont, gnome-keyring | keepassxc | kwalletmanager"
runtime="$(echo "$runtime" | tr -s ' \n' ' ')"

mkdir -p "$root/DEBIAN"
cat >"$root/DEBIAN/control" <<CONTROL
Package: tessary
Version: $version
Architecture: $arch
Maintainer: The Tessary developers <tessary@users.noreply.github.com>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $shlibs, $runtime
Recommends: xdg-utils
Section: misc
Priority: optional
Homepage: https://tessary.github.io/
Description: personal finance tracker that keeps its data in your Solid pod
 Tessary keeps a running picture of your bank accounts, shareholdings and
 superannuation funds. Every change is a dated history entry, totals are in
 Australian dollars, and everything is stored in your own Solid pod, encrypted
 on this computer under a security key only you know.
 .
 The package holds the desktop program tessary and its terminal companion
 tessary-cli.
CONTROL

mkdir -p "$out"
deb="$out/tessary_${version}_${arch}.deb"
rm -f "$out"/tessary_*.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
say "built $deb"
echo "$deb"
