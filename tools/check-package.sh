#!/bin/sh
# Checks the game as it ships, from the default build (tools/check.sh builds it first):
#   - every file of the tree carries a licence (reuse lint);
#   - the Debian package: its menu entry and software-centre data, with their translations,
#     validate without a warning, lintian shows no tag at all (pedantic and informational ones
#     included), and its dependencies bring the GStreamer plug-ins that play the game's MP3 and
#     WAV sounds;
#   - `cmake --install --strip` into a prefix gives the same valid desktop files and a stripped
#     game;
#   - the package installs (with apt-get as root, else unpacked into a scratch root), and the
#     installed game, started under a virtual X server with a window manager, shows its start
#     screen full screen and ends with status 0 through its exit button;
#   - the Windows resource script with the icon IDI_ICON1 compiles with MinGW's windres.
set -eu
cd "$(dirname "$0")/.."

build=build/default
# The screen of the virtual X server; the start screen's exit button sits at
# (W - W/8, H - H/5) and is W/10 x H/7.
W=1280
H=720

if ! command -v dpkg >/dev/null; then
    echo "check-package: skipped, this is no Debian system (no dpkg): the package is not checked"
    exit 0
fi

step() { printf '\n== %s\n' "$*"; }
fail() { echo "check-package: $*" >&2; exit 1; }

scratch=$(mktemp -d)
xvfb=""
wm=""
game_pid=""
installed_here=""
# Another apt-get at work on the machine (a second check, an update) is waited for, not failed on.
wait_for_lock=-oDPkg::Lock::Timeout=300
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    if [ -n "$installed_here" ]; then
        DEBIAN_FRONTEND=noninteractive apt-get "$wait_for_lock" remove -y -q "$package" >/dev/null
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

started=$(date +%s)

step "Licences"
# Every file of the tree has its licence and copyright, and every licence its text in LICENSES/.
reuse lint

step "Debian package"
cmake --build --preset default --target package
cpack_value() { sed -n "s/^set($1 \"\\(.*\\)\")\$/\\1/p" "$build/CPackConfig.cmake"; }
package=$(cpack_value CPACK_DEBIAN_PACKAGE_NAME)
deb=$(pwd)/$build/${package}_$(cpack_value CPACK_PACKAGE_VERSION)_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no package at $deb"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
root=$scratch/root
dpkg-deb --extract "$deb" "$root"
desktop_entry=$(echo "$root"/usr/share/applications/*.desktop)
app_id=$(basename "$desktop_entry" .desktop)

# Prints a validator's report and fails on any error or warning in it.
no_errors_or_warnings() {
    cat "$scratch/report"
    if grep -Eq '(^|: )(error|warning): ' "$scratch/report"; then
        fail "$1 reports errors or warnings"
    fi
}

# Runs appstreamcli's validator on everything it finds, pedantic issues included, and fails on any
# issue but two that Debian 12's validator reports of what is right: the <developer> tag of
# AppStream 1.0, which it does not know yet (the older <developer_name> stands beside it), and the
# capitals of the application id, which keeps the case of the game's name as the ids of desktop
# applications commonly do.
appstream_clean() {
    appstreamcli "$@" --no-net --strict --pedantic --explain >"$scratch/report" 2>&1 || true
    cat "$scratch/report"
    if grep -E '^ *[EWIP]: ' "$scratch/report" |
        grep -Ev ': (unknown-tag developer|cid-contains-uppercase-letter [^ ]+)$'; then
        fail "appstreamcli $1 reports the issues above"
    fi
    echo "appstreamcli $1: clean but for the two issues Debian 12's validator is wrong about"
}

step "Desktop entry and AppStream metadata, with their translations"
desktop-file-validate "$desktop_entry" >"$scratch/report" 2>&1 || true
no_errors_or_warnings desktop-file-validate
metainfo=$root/usr/share/metainfo/$app_id.metainfo.xml
appstream_clean validate "$metainfo"
appstream_clean validate-tree "$root"
for po in po/*.po; do
    msgfmt --check --output-file=/dev/null "$po" || fail "$po does not compile"
done
for language in $(grep -v '^#' po/LINGUAS); do
    grep -q "^Comment\[$language\]=" "$desktop_entry" ||
        fail "the menu entry has no comment in $language"
    grep -q "<summary xml:lang=\"$language\">" "$metainfo" ||
        fail "the AppStream metadata has no summary in $language"
done
echo "translated into: $(grep -v '^#' po/LINGUAS | tr '\n' ' ')"

step "cmake --install into a prefix"
cmake --install "$build" --prefix "$scratch/prefix" --strip >/dev/null
[ -x "$scratch/prefix/bin/$package" ] || fail "cmake --install put no game into bin"
file "$scratch/prefix/bin/$package" | grep -q ', stripped' ||
    fail "cmake --install --strip left the game unstripped"
appstream_clean validate-tree "$scratch/prefix"

step "lintian"
# Built with Debian's hardening flags, the game draws no hardening tag; the package's overrides
# say why lintian's spelling tags are wrong about it.
status=0
lintian --display-info --pedantic --fail-on error,warning "$deb" >"$scratch/lintian" 2>&1 ||
    status=$?
cat "$scratch/lintian"
if [ "$status" -ne 0 ] || grep -Eq '^[EWIP]: ' "$scratch/lintian"; then
    fail "lintian has the tags above for the package"
fi
echo "lintian: no tag"

step "The sounds' GStreamer plug-ins come with the package"
# Elements the media back end builds for the game's sounds: appsrc reads them from the
# executable's resources, decodebin finds the format, mpegaudioparse and mpg123audiodec decode the
# MP3s, wavparse reads the WAVs, and the rest carries the sound to PulseAudio.
elements="appsrc typefind decodebin queue mpegaudioparse mpg123audiodec wavparse audioconvert
    audioresample volume autoaudiosink pulsesink"
# What apt-get installs for the package: its dependencies (first choices) and theirs.
needs=$(dpkg-deb --field "$deb" Depends | tr ',' '\n' | sed 's/|.*//; s/(.*)//; s/ //g')
# shellcheck disable=SC2086 # one word a package
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances $needs | grep -v '^ ' | sort -u >"$scratch/closure"
for element in $elements; do
    plugin=$(gst-inspect-1.0 "$element" | sed -n 's/^ *Filename *//p')
    [ -n "$plugin" ] || fail "no GStreamer element $element on this machine"
    owner=$(dpkg -S "gstreamer-1.0/$(basename "$plugin")" | sed 's/:.*//' | head -n 1)
    grep -qx "$owner" "$scratch/closure" || fail "$element ($owner) does not come with the package"
    echo "$element: $owner"
done

step "Installing the package"
if [ "$(id -u)" -eq 0 ]; then
    dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$' ||
        installed_here=yes
    DEBIAN_FRONTEND=noninteractive apt-get "$wait_for_lock" install -y -q --reinstall \
        --no-install-recommends "$deb"
    game=/usr/games/$package
    dpkg -L "$package" | grep -qx "$game" || fail "the installed package has no $game"
else
    echo "not root: the game runs from the package unpacked into $root"
    game=$root/usr/games/$package
fi

step "The installed game under Xvfb: start screen, exit button, status 0"
Xvfb -displayfd 3 -screen 0 "${W}x${H}x24" -nolisten tcp 3>"$scratch/display" \
    2>"$scratch/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
[ -s "$scratch/display" ] || { cat "$scratch/xvfb.log"; fail "Xvfb did not start"; }
DISPLAY=:$(cat "$scratch/display")
export DISPLAY
# Full screen is the window manager's to grant.
openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
mkdir -m 700 "$scratch/runtime"
XDG_RUNTIME_DIR=$scratch/runtime timeout 120 "$game" >"$scratch/game.log" 2>&1 &
game_pid=$!
show_game_log() { echo "--- the game's output:"; cat "$scratch/game.log"; }

window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Pull Together$' | head -n 1)
[ -n "$window" ] || { show_game_log; fail "the start screen did not appear"; }
full_screen=""
for _ in $(seq 100); do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    if [ "$X" -eq 0 ] && [ "$Y" -eq 0 ] && [ "$WIDTH" -eq "$W" ] && [ "$HEIGHT" -eq "$H" ]; then
        full_screen=yes
        break
    fi
    sleep 0.1
done
[ -n "$full_screen" ] || { show_game_log; fail "the start screen is ${WIDTH}x${HEIGHT}+$X+$Y"; }
# A painted start screen is a picture: its screen dump holds thousands of different words of
# four bytes, where an unpainted screen holds a handful.
words=0
for _ in $(seq 50); do
    words=$(xwd -root -silent | od -An -v -tx4 -w4 | sort -u | wc -l)
    [ "$words" -ge 1000 ] && break
    sleep 0.2
done
[ "$words" -ge 1000 ] || { show_game_log; fail "the screen holds only $words different words"; }
echo "start screen: window $window, ${WIDTH}x${HEIGHT} at ($X, $Y), $words different words"
# The window carries the game's icon for task bars and window switchers, the small size included:
# _NET_WM_ICON holds one picture after another, each its width, its height and then its pixels.
sizes=$(xprop -id "$window" -f _NET_WM_ICON 32c ' = $0+' _NET_WM_ICON | sed 's/^[^=]*=//' |
    tr ',' '\n' | awk '{ v[n++] = $1 } END {
        for (i = 0; i + 1 < n; i += 2 + v[i] * v[i + 1]) printf "%dx%d ", v[i], v[i + 1] }')
case " $sizes" in
*" 16x16 "*) ;;
*) show_game_log; fail "the window carries no 16-pixel icon (_NET_WM_ICON: ${sizes:-none})" ;;
esac
echo "the window carries the game's icon (_NET_WM_ICON) at $sizes"

exit_x=$((W - W / 8 + W / 10 / 2))
exit_y=$((H - H / 5 + H / 7 / 2))
xdotool mousemove --sync "$exit_x" "$exit_y" click 1
if wait "$game_pid"; then status=0; else status=$?; fi
game_pid=""
[ "$status" -eq 0 ] || { show_game_log; fail "the game ended with status $status"; }
echo "the exit button at ($exit_x, $exit_y) ended the game with status 0"

step "Windows resource script"
# windres hands the script to a C preprocessor; the build machine's own does for this one.
windres=x86_64-w64-mingw32-windres
$windres --preprocessor=cpp -O coff -i "$build/pull-together.rc" -o "$scratch/icon.o"
$windres -J coff -O rc -i "$scratch/icon.o" | grep -v '^  0x' >"$scratch/icon.rc"
# One icon group IDI_ICON1 holding one 124x124 picture (octal 174) of 32 bits per pixel.
if ! grep -q '^"IDI_ICON1" 14 /\* RT_GROUP_ICON \*/' "$scratch/icon.rc" ||
    ! grep -q 'Has 1 elements' "$scratch/icon.rc" ||
    ! grep -Fq '"\174\174\000\000", 1, 32,' "$scratch/icon.rc"; then
    cat "$scratch/icon.rc"
    fail "the resource holds no 124x124 icon IDI_ICON1 of 32 bits per pixel"
fi
echo "IDI_ICON1: one 124x124 picture of 32 bits per pixel"

printf '\ncheck-package: all passed in %s s\n' "$(($(date +%s) - started))"
