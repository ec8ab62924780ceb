#!/usr/bin/env bash
# check-deb.sh PACKAGE.deb
#
# Installs the .deb with dpkg into a throwaway root (never into this machine's /usr) and checks what it installed:
# the desktop entry the application menu shows, its icon in the hicolor theme under the same id, the metainfo, the
# manual page, and that the programs run from the root's /usr/bin. Then asks apt whether this Debian can satisfy
# the package's dependencies, without installing anything.
set -euo pipefail
deb=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

package=$(dpkg-deb --field "$deb" Package)
version=$(dpkg-deb --field "$deb" Version)
echo "$package $version: $(stat -c %s "$deb") bytes"
dpkg-deb --field "$deb" Depends Recommends

mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# The throwaway root has no libraries of its own: the dependencies are those of this machine.
# dpkg lists each dependency it does not find in the empty root: expected here, so its messages are shown only if
# the installation fails.
dpkg --root="$root" --force-depends --force-not-root --log=/dev/null -i "$deb" >"$root/dpkg.out" 2>&1 ||
    { cat "$root/dpkg.out" >&2; exit 1; }
dpkg --root="$root" -s "$package" | grep -q '^Status: install ok installed'

desktop=$(find "$root/usr/share/applications" -name '*.desktop')
app_id=$(basename "$desktop" .desktop)
"$here/../../tests/packaging/installed_tree.sh" --root "$root" "$app_id" "$version"
echo "Menu entry: $(grep '^Name=' "$desktop" | cut -d= -f2) ($(grep '^Categories=' "$desktop" | cut -d= -f2))," \
     "icon $(grep '^Icon=' "$desktop" | cut -d= -f2) in" \
     "$(cd "$root/usr/share/icons/hicolor" && ls -d */apps/"$app_id".png | cut -d/ -f1 | tr '\n' ' ')"

apt-get install --simulate --no-install-recommends "$deb" | grep -E '^(Inst|Conf|E:)' || true
