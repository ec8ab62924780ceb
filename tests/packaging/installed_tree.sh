#!/usr/bin/env bash
# installed_tree.sh BUILD-DIR APP-ID VERSION        installs the build into a throwaway root first
# installed_tree.sh --root ROOT APP-ID VERSION      checks a root that already holds the programs under usr/
#
# Checks what a desktop and a user get from an installation with the /usr prefix the .deb uses: a valid desktop
# entry and AppStream metainfo under the one application id, theme icons of every size named after it, the
# composer's manual page, the licence, and programs that run from /usr/bin.
set -euo pipefail
fail() { echo "FAIL: $*" >&2; exit 1; }
licence=$(cd "$(dirname "$0")/../.." && pwd)/LICENSE
if [ "$1" = --root ]; then
    root=$2 app_id=$3 version=$4
else
    build=$1 app_id=$2 version=$3
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
fi
usr=$root/usr

for program in tellura tellura-compose; do
    [ -x "$usr/bin/$program" ] || fail "$program is not installed in /usr/bin"
done
desktop=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml
[ -f "$desktop" ] || fail "no desktop entry named $app_id.desktop"
[ -f "$metainfo" ] || fail "no metainfo named $app_id.metainfo.xml"

desktop-file-validate "$desktop" || fail "desktop-file-validate refuses $desktop"
# Validates the metainfo together with the desktop entry and icons it names; no network: the screenshots' web
# addresses are not fetched.
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli refuses $metainfo"
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli refuses the installed tree"

grep -qx "Icon=$app_id" "$desktop" || fail "the desktop entry does not name the icon $app_id"
grep -qx "Exec=tellura" "$desktop" || fail "the desktop entry does not start tellura"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the metainfo's id is not $app_id"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo does not list release $version"
for side in 16 32 48 64 128 256; do
    icon=$usr/share/icons/hicolor/${side}x${side}/apps/$app_id.png
    [ -f "$icon" ] || fail "no ${side}x${side} theme icon"
    # The PNG header holds the width and height as big-endian numbers at bytes 16 and 20.
    size=$(od -An -tu1 -j16 -N8 "$icon" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
    [ "$size" = "${side}x${side}" ] || fail "the ${side}x${side} theme icon is $size"
done

man=$usr/share/man/man1/tellura-compose.1.gz
[ -f "$man" ] || fail "no manual page for tellura-compose"
page=$(gzip -dc "$man")
grep -q '^\.TH TELLURA\\-COMPOSE 1 ' <<<"$page" || fail "the manual page has no title line"
for option in television channel tile template depth output-dir list version; do
    # roff writes every dash as \-.
    grep -qF -- "\\-\\-${option//-/\\-}" <<<"$page" || fail "the manual page does not describe --$option"
done
grep -qF "$version" <<<"$page" || fail "the manual page does not carry version $version"
cmp -s "$usr/share/doc/tellura/LICENSE" "$licence" || fail "the licence is not installed"
[ -f "$usr/share/doc/tellura/copyright" ] || fail "no copyright file"

# The installed programs run from there.
[ "$("$usr/bin/tellura-compose" --version)" = "tellura-compose $version" ] || fail "installed tellura-compose --version"
[ "$("$usr/bin/tellura-compose" --list | wc -l)" -gt 0 ] || fail "installed tellura-compose --list prints nothing"
work=$(mktemp -d)
out=$(cd "$work" && "$usr/bin/tellura-compose" --edition superstar --television cheap --channel news)
[ "$out" = "$work/News_large_front_p.bmp" ] && [ -s "$out" ] || fail "installed tellura-compose wrote no sprite: $out"
rm -rf "$work"
[ "$(QT_QPA_PLATFORM=offscreen "$usr/bin/tellura" --version 2>/dev/null)" = "Tellura! $version" ] ||
    fail "installed tellura --version"
echo "The installed tree under /usr is complete and valid."
