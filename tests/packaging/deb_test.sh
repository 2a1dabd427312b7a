#!/usr/bin/env bash
# Builds the two Debian packages from a built tree (velbrant-cli: the tool; velbrant: the window) and checks what
# each holds, what each asks for, that the tool's needs no Qt Widgets, and that the desktop entry, icons, metainfo
# and man pages agree with the programs.
# Usage: deb_test.sh BUILD_DIR [CPACK]      (exit 77: a tool the test needs is missing)
set -euo pipefail
build=$(cd "$1" && pwd)
cpack=${2:-cpack}
for tool in "$cpack" dpkg-deb dpkg-query python3; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
# Without it cpack cannot work out the library dependencies: a missing build package, not a reason to skip.
command -v dpkg-shlibdeps >/dev/null || { echo "FAIL: dpkg-shlibdeps is not installed (Debian package dpkg-dev)"; exit 1; }
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
trap 'echo "FAIL: line $LINENO stopped the test"' ERR
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A scratch package folder, so that parallel runs and the build tree stay apart.
if ! (cd "$build" && "$cpack" -G DEB -B "$tmp/out") >"$tmp/cpack.log" 2>&1; then
    cat "$tmp/cpack.log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi

version=$(sed -n 's/^project(Velbrant VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
arch=$(dpkg --print-architecture)
deb=$tmp/out/velbrant_${version}_${arch}.deb
cli_deb=$tmp/out/velbrant-cli_${version}_${arch}.deb
if [ -z "$version" ] || [ ! -f "$deb" ] || [ ! -f "$cli_deb" ]; then
    echo "FAIL: no packages velbrant_${version}_${arch}.deb and velbrant-cli_${version}_${arch}.deb; cpack made:"
    ls "$tmp/out"
    exit 1
fi
echo "packages: $(basename "$deb") $(basename "$cli_deb")"

# --- contents: each file in the one package it belongs to ---
dpkg-deb -c "$deb" >"$tmp/contents"
dpkg-deb -c "$cli_deb" >"$tmp/cli.contents"
window_files=(
    usr/bin/velbrant
    usr/share/applications/velbrant.desktop
    usr/share/icons/hicolor/48x48/apps/velbrant.png
    usr/share/icons/hicolor/64x64/apps/velbrant.png
    usr/share/icons/hicolor/128x128/apps/velbrant.png
    usr/share/icons/hicolor/256x256/apps/velbrant.png
    usr/share/icons/hicolor/scalable/apps/velbrant.svg
    usr/share/metainfo/io.github.velbrant.velbrant.metainfo.xml
    usr/share/man/man1/velbrant.1.gz
    usr/share/velbrant/translations/velbrant_de.qm
    usr/share/doc/velbrant/copyright
    usr/share/doc/velbrant/changelog.gz
)
cli_files=(
    usr/bin/velbrant-cli
    usr/libexec/velbrant/velbrant-cli
    usr/share/man/man1/velbrant-cli.1.gz
    usr/share/bash-completion/completions/velbrant-cli
    usr/share/zsh/vendor-completions/_velbrant-cli
    usr/share/doc/velbrant-cli/copyright
    usr/share/doc/velbrant-cli/changelog.gz
)
for path in "${window_files[@]}"; do
    grep -q " \./$path\$" "$tmp/contents" || fail "velbrant lacks /$path"
    grep -q " \./$path\$" "$tmp/cli.contents" && fail "velbrant-cli holds /$path too"
done
for path in "${cli_files[@]}"; do
    grep -q " \./$path\$" "$tmp/cli.contents" || fail "velbrant-cli lacks /$path"
    grep -q " \./$path\$" "$tmp/contents" && fail "velbrant holds /$path too"
done
# No file outside the lists: a new one must be given to one package on purpose.
for list in contents cli.contents; do
    awk '$6 !~ /\/$/ { sub(/^\.\//, "", $6); print $6 }' "$tmp/$list"
done | sort >"$tmp/all-files"
printf '%s\n' "${window_files[@]}" "${cli_files[@]}" | sort >"$tmp/listed-files"
comm -23 "$tmp/all-files" "$tmp/listed-files" | sed 's/^/FAIL: unlisted file in a package: \//' >"$tmp/unlisted"
if [ -s "$tmp/unlisted" ]; then
    cat "$tmp/unlisted"
    failures=$((failures + $(wc -l <"$tmp/unlisted")))
fi
cat "$tmp/cli.contents" >>"$tmp/contents"
# Everything under /usr, owned by root, writable by root only; the programs executable.
awk '$6 !~ /^\.\/(usr\/.*)?$/ { print "FAIL: outside /usr: " $6 }
     $2 != "root/root" { print "FAIL: owner " $2 " of " $6 }
     substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w" { print "FAIL: " $1 " on " $6 }' \
    "$tmp/contents" >"$tmp/modes"
if [ -s "$tmp/modes" ]; then
    cat "$tmp/modes"
    failures=$((failures + $(wc -l <"$tmp/modes")))
fi
for prog in bin/velbrant bin/velbrant-cli libexec/velbrant/velbrant-cli; do
    grep -q "^-rwxr-xr-x .* \./usr/$prog\$" "$tmp/contents" || fail "/usr/$prog is not mode 0755"
done

# --- control fields ---
plugin_owner() { dpkg-query -S "*/qt6/plugins/$1" 2>/dev/null | head -n1 | cut -d: -f1 || true; }
# Usage: check_control DEB PACKAGE RECOMMENDS PLUGIN... -- REQUIRED...
check_control() {
    local deb=$1 package=$2 recommends=$3
    shift 3
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = "$package" ] || fail "Package is '$(field Package)', not $package"
    [ "$(field Source)" = velbrant ] || fail "$package: Source is '$(field Source)'"
    [ "$(field Version)" = "$version" ] || fail "$package: Version is '$(field Version)', the project says $version"
    [ "$(field Architecture)" = "$arch" ] || fail "$package: Architecture is '$(field Architecture)'"
    [ -n "$(field Maintainer)" ] || fail "$package: no Maintainer"
    [ -n "$(field Section)" ] || fail "$package: no Section"
    field Description | awk -v p="$package" 'NR > 1 && length($0) > 80 { print "FAIL: " p ": description line over 80 columns: " $0 }' \
        >"$tmp/desc"
    [ -s "$tmp/desc" ] && { cat "$tmp/desc"; failures=$((failures + 1)); }
    [ "$(field Recommends)" = "$recommends" ] || fail "$package: Recommends is '$(field Recommends)'"
    depends=$(field Depends)
    echo "$package Depends: $depends"
    # Qt loads its plugins at run time, out of sight of dpkg-shlibdeps: the packages that hold them must be named.
    local required=() owner
    while [ "$1" != -- ]; do
        owner=$(plugin_owner "$1")
        if [ -z "$owner" ]; then fail "no installed package holds the Qt plugin $1"; else required+=("$owner"); fi
        shift
    done
    shift
    required+=("$@")
    names=$(echo "$depends" | tr ',|' '\n' | sed 's/([^)]*)//; s/^ *//; s/ *$//')
    for pkg in $(printf '%s\n' "${required[@]}" | sort -u); do
        grep -qx "$pkg" <<<"$names" || fail "$package: Depends does not name $pkg"
    done
    check_dependencies_hold
}
# Every dependency holds on the machine the package was built on: no misspelt name, no version from elsewhere.
check_dependencies_hold() {
while read -r clause; do
    [ -z "$clause" ] && continue
    ok=0
    IFS='|' read -ra alternatives <<<"$clause"
    for alt in "${alternatives[@]}"; do
        name=$(sed 's/(.*//; s/ //g' <<<"$alt")
        installed=$(dpkg-query -W -f='${Status} ${Version}' "$name" 2>/dev/null | sed -n 's/^install ok installed //p') || true
        [ -z "$installed" ] && continue
        if [[ $alt =~ \(([<>=]+)\ *([^\)]+)\) ]]; then
            op=${BASH_REMATCH[1]}
            case $op in '>=') op=ge ;; '<=') op=le ;; '>>') op=gt ;; '<<') op=lt ;; '=') op=eq ;; esac
            dpkg --compare-versions "$installed" "$op" "${BASH_REMATCH[2]// /}" && ok=1
        else
            ok=1
        fi
    done
    [ $ok = 1 ] || fail "dependency '$clause' does not hold here"
done < <(tr ',' '\n' <<<"$depends" | sed 's/^ *//')
}

image_plugins=(imageformats/libqtiff.so imageformats/libqicns.so imageformats/libqjpeg.so)
check_control "$deb" velbrant "qt6-translations-l10n, velbrant-cli" platforms/libqxcb.so "${image_plugins[@]}" -- \
    libqt6core6 libqt6gui6 libqt6widgets6
check_control "$cli_deb" velbrant-cli "" "${image_plugins[@]}" -- libqt6core6 libqt6gui6
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
grep -q 'libqt6widgets6' <<<"$cli_depends" && fail "velbrant-cli depends on Qt Widgets: $cli_depends"

# --- the installed tree ---
root=$tmp/root
dpkg-deb -x "$cli_deb" "$root"
readelf -d "$root/usr/libexec/velbrant/velbrant-cli" | grep -q 'NEEDED.*libQt6Widgets' && fail "velbrant-cli links Qt Widgets"
# The front runs the commands that need no picture without Qt, and hands the rest to the whole tool.
readelf -d "$root/usr/bin/velbrant-cli" | grep -q 'NEEDED.*libQt6' && fail "the front /usr/bin/velbrant-cli links Qt"
[ "$("$root/usr/bin/velbrant-cli" --version 2>&1)" = "velbrant-cli $version" ] || fail "velbrant-cli alone: --version failed"
"$root/usr/bin/velbrant-cli" --help >"$tmp/help" 2>&1 || fail "velbrant-cli alone: --help failed"
dpkg-deb -x "$deb" "$root"
"$root/usr/bin/velbrant-cli" --help >"$tmp/help" 2>&1 || fail "the packaged velbrant-cli --help failed"
grep -q "^Usage: velbrant-cli" "$tmp/help" || fail "the packaged velbrant-cli does not print its usage"

python3 - "$root/usr/share/icons/hicolor" >"$tmp/icons" 2>&1 <<'PY' || true
import struct, sys, zlib
import xml.etree.ElementTree as ET
base = sys.argv[1]
for size in (48, 64, 128, 256):
    path = f"{base}/{size}x{size}/apps/velbrant.png"
    try:
        data = open(path, "rb").read()
    except OSError as e:
        print(f"FAIL: {e}")
        continue
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        print(f"FAIL: {path} is not a PNG")
        continue
    w, h, depth, colour = struct.unpack(">IIBB", data[16:26])
    if (w, h) != (size, size):
        print(f"FAIL: {path} is {w}x{h}")
    if (depth, colour) != (8, 6):
        print(f"FAIL: {path} is not 8-bit RGBA (depth {depth}, colour type {colour})")
        continue
    # The corners are transparent, the middle is not: the icon is drawn, not empty.
    pos, idat = 8, b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + n]
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = 1 + 4 * size
    def alpha(x, y):
        row = raw[y * stride:(y + 1) * stride]
        if row[0] != 0:
            return None  # filtered rows: not what the generator writes, skip the look
        return row[1 + 4 * x + 3]
    if alpha(0, 0) not in (0, None) or alpha(size // 2, size // 2) not in (255, None):
        print(f"FAIL: {path}: corner alpha {alpha(0, 0)}, centre alpha {alpha(size // 2, size // 2)}")
svg = f"{base}/scalable/apps/velbrant.svg"
try:
    if ET.parse(svg).getroot().tag != "{http://www.w3.org/2000/svg}svg":
        print(f"FAIL: {svg} is not an SVG picture")
except (OSError, ET.ParseError) as e:
    print(f"FAIL: {svg}: {e}")
PY
if [ -s "$tmp/icons" ]; then
    cat "$tmp/icons"
    failures=$((failures + $(wc -l <"$tmp/icons")))
fi

desktop=$root/usr/share/applications/velbrant.desktop
entry() { sed -n "s/^$1=//p" "$desktop"; }
exec_prog=$(entry Exec | cut -d' ' -f1)
[ -x "$root/usr/bin/$exec_prog" ] || fail "the desktop entry starts '$exec_prog', which the package does not hold"
[ -f "$root/usr/share/icons/hicolor/scalable/apps/$(entry Icon).svg" ] ||
    fail "the desktop entry's icon '$(entry Icon)' is not in the package"
if command -v desktop-file-validate >/dev/null; then
    # Hints too: each one is a menu placement or a category a desktop may misread.
    rc=0
    desktop-file-validate "$desktop" >"$tmp/dfv.log" 2>&1 || rc=$?
    if [ $rc -ne 0 ] || [ -s "$tmp/dfv.log" ]; then
        cat "$tmp/dfv.log"
        fail "desktop-file-validate rejects the desktop entry"
    fi
else
    echo "note: desktop-file-validate not installed, desktop entry not validated"
fi

metainfo=$root/usr/share/metainfo/io.github.velbrant.velbrant.metainfo.xml
python3 - "$metainfo" "$root" "$version" "$source_dir" >"$tmp/meta" 2>&1 <<'PY' || true
import os, sys
import xml.etree.ElementTree as ET
path, root, version, source = sys.argv[1:]
c = ET.parse(path).getroot()
newest = c.find("releases/release")
if newest is None or newest.get("version") != version:
    print(f"FAIL: the newest release in the metainfo is not {version}")
for b in c.findall("provides/binary"):
    if not os.access(f"{root}/usr/bin/{b.text}", os.X_OK):
        print(f"FAIL: the metainfo provides {b.text}, which the package does not hold")
launch = c.find("launchable")
if launch is None or not os.path.isfile(f"{root}/usr/share/applications/{launch.text}"):
    print("FAIL: the metainfo's launchable is not in the package")
# Screenshots are served from the repository's docs/ folder: each one named must be committed there.
for img in c.findall("screenshots/screenshot/image"):
    name = img.text.rsplit("/docs/", 1)[-1]
    if "/docs/" not in img.text or not os.path.isfile(f"{source}/docs/{name}"):
        print(f"FAIL: screenshot {img.text} is not in docs/")
PY
if [ -s "$tmp/meta" ]; then
    cat "$tmp/meta"
    failures=$((failures + $(wc -l <"$tmp/meta")))
fi
if command -v appstreamcli >/dev/null; then
    appstreamcli validate-tree --pedantic --no-net "$root" >"$tmp/as.log" 2>&1 ||
        { cat "$tmp/as.log"; fail "appstreamcli validate-tree rejects the installed tree"; }
else
    echo "note: appstreamcli not installed, metainfo not validated"
fi

for page in velbrant velbrant-cli; do
    man=$root/usr/share/man/man1/$page.1.gz
    if ! gzip -t "$man" 2>/dev/null; then
        fail "$man is not gzip data"
        continue
    fi
    gzip -dc "$man" | grep -q "^\.TH ${page^^} 1 .*\"Velbrant $version\"" ||
        fail "man page $page does not carry the heading for version $version"
    if command -v groff >/dev/null; then
        warnings=$(gzip -dc "$man" | groff -man -ww -z 2>&1) || true
        [ -z "$warnings" ] || fail "groff warns on man page $page: $warnings"
    fi
    if command -v lexgrog >/dev/null; then
        lexgrog "$man" >/dev/null || fail "the NAME section of man page $page cannot be indexed"
    fi
done

# The changelog's newest entry is this version, and lintian finds nothing to warn about. Its info tags on
# hardening and sections are checked as well: they are what dpkg-buildflags and dh_strip would have given.
for package in velbrant velbrant-cli; do
    changelog=$root/usr/share/doc/$package/changelog.gz
    if gzip -t "$changelog" 2>/dev/null; then
        top=$(gzip -dc "$changelog" | sed -n '1s/^velbrant (\([^)]*\)).*/\1/p')
        [ "$top" = "$version" ] || fail "$package: the changelog's newest entry is '$top', the project says $version"
    else
        fail "$changelog is missing or not gzip data"
    fi
done
if command -v lintian >/dev/null; then
    # Every tag, pedantic and experimental ones too; only lintian's own word on running as root is not about us.
    lintian -EvIL +pedantic --tag-display-limit 0 "$deb" "$cli_deb" 2>&1 |
        grep -v '^running with root privileges is not recommended!$' >"$tmp/lintian.tags" || true
    if [ -s "$tmp/lintian.tags" ]; then
        cat "$tmp/lintian.tags"
        fail "lintian reports $(wc -l <"$tmp/lintian.tags") tag(s)"
    fi
else
    fail "lintian is not installed (Debian package lintian)"
fi

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "both packages passed every check"
