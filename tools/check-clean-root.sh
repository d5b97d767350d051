#!/bin/sh
# check-clean-root.sh [ROOT]: installs the game's package, as a new user would, on a clean Debian 12
# system in a chroot, made with `debootstrap --variant=minbase bookworm` unless ROOT is one made so
# before, and checks there that:
#   - apt-get installs it with what it depends on and recommends from Debian's archive alone;
#   - the installed game starts under a virtual X server, fills the screen, and its music is heard
#     in a recording of a PulseAudio null sink;
#   - SIGTERM ends it with status 0;
#   - removing the package (apt-get purge) leaves none of its files behind.
# Slow (it downloads a few hundred MB from Debian's archive), so it is not part of tools/check.sh;
# run it as root on a Debian machine after `cmake --build --preset default --target package`.
set -eu
cd "$(dirname "$0")/.."

[ "$(id -u)" -eq 0 ] || { echo "check-clean-root: run it as root (chroot, mount)" >&2; exit 1; }
for tool in debootstrap chroot; do
    command -v "$tool" >/dev/null || { echo "check-clean-root: $tool is missing" >&2; exit 1; }
done
build=build/default
deb=$(ls "$build"/pull-together_*_"$(dpkg --print-architecture)".deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "check-clean-root: build the package first" >&2; exit 1; }

step() { printf '\n== %s\n' "$*"; }
fail() { echo "check-clean-root: $*" >&2; exit 1; }

root=${1:-}
made_here=""
if [ -z "$root" ]; then
    root=$(mktemp -d "${TMPDIR:-/tmp}/pt-clean-root.XXXXXX")
    made_here=yes
    step "debootstrap --variant=minbase bookworm $root"
    debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$root.log" 2>&1 ||
        { tail -n 20 "$root.log"; fail "debootstrap failed"; }
fi
mounted=""
# The root is removed only once nothing is mounted in it any more, and never across into another
# file system: the host's /dev is bound into it.
cleanup() {
    still_mounted=""
    for dir in $mounted; do
        umount "$root/$dir" 2>/dev/null || umount -l "$root/$dir" 2>/dev/null ||
            still_mounted="$still_mounted $dir"
    done
    if [ -n "$still_mounted" ]; then
        echo "check-clean-root: $root is left, with$still_mounted still mounted in it" >&2
    elif [ -n "$made_here" ]; then
        rm -rf --one-file-system "$root" "$root.log"
    fi
    return 0
}
trap cleanup EXIT
for dir in proc dev dev/pts; do
    case $dir in
    proc) mount -t proc proc "$root/proc" ;;
    dev/pts) mount -t devpts devpts "$root/dev/pts" ;;
    *) mount --bind "/$dir" "$root/$dir" ;;
    esac
    mounted="$dir $mounted"
done
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

step "apt-get install ./$(basename "$deb") on the clean root"
cp "$deb" "$root/tmp/pull-together.deb"
in_root apt-get update -q >/dev/null
in_root sh -c 'dpkg-query -W -f="\${Package}\n" | sort' >"$root/tmp/before"
# What a user's apt-get does, recommended packages included.
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/pull-together.deb \
    >"$root/tmp/install.log" 2>&1 || { tail -n 30 "$root/tmp/install.log"; fail "install failed"; }
for package in qt6-wayland gstreamer1.0-alsa; do
    in_root dpkg-query -W "$package" >/dev/null 2>&1 || fail "$package, recommended, was not installed"
done
in_root dpkg -L pull-together | sort >"$root/tmp/files"
in_root sh -c 'dpkg-query -W -f="\${Package}\n" | sort' >"$root/tmp/after"
echo "installed $(in_root dpkg-query -W -f='${Version}' pull-together)" \
    "with $(comm -13 "$root/tmp/before" "$root/tmp/after" | wc -l) packages new to the root"

step "The tools of this check: Xvfb, PulseAudio and sox (not the game's)"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
    xvfb xauth pulseaudio pulseaudio-utils sox x11-utils >/dev/null 2>&1 || fail "tools failed"

step "The game on the clean root, heard through a null sink"
cat >"$root/tmp/run.sh" <<'EOF'
set -u
export XDG_RUNTIME_DIR=/tmp/runtime HOME=/tmp/home
mkdir -p -m 700 "$XDG_RUNTIME_DIR" "$HOME"
Xvfb :71 -screen 0 1280x720x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
xvfb=$!
pulseaudio --daemonize=no -n --exit-idle-time=-1 --load="module-null-sink sink_name=null" \
    --load="module-native-protocol-unix" >/tmp/pulse.log 2>&1 &
pulse=$!
for _ in $(seq 100); do
    pactl info >/dev/null 2>&1 && xdpyinfo -display :71 >/dev/null 2>&1 && break
    sleep 0.1
done
DISPLAY=:71 /usr/games/pull-together >/tmp/game.log 2>&1 &
game=$!
sleep 4
parec -d null.monitor --raw --format=s16le --rate=44100 --channels=2 >/tmp/heard.raw &
recorder=$!
sleep 5
kill "$recorder"
geometry=$(DISPLAY=:71 xwininfo -name "Pull Together" | sed -n 's/^ *-geometry *//p')
kill -TERM "$game"
wait "$game"
status=$?
kill "$pulse" "$xvfb"
wait
level=$(sox -t raw -r 44100 -e signed -b 16 -c 2 /tmp/heard.raw -n stats 2>&1 |
    sed -n 's/^RMS lev dB *\([-0-9.]*\).*/\1/p')
echo "the window Pull Together: $geometry"
echo "music heard in the null sink at $level dB RMS over 5 s"
echo "SIGTERM: status $status"
echo "--- the game's output:"
cat /tmp/game.log
[ "$geometry" = "1280x720+0+0" ] && [ "$status" -eq 0 ] && [ -n "$level" ] &&
    awk -v l="$level" 'BEGIN { exit !(l > -40) }'
EOF
in_root sh /tmp/run.sh || fail "the game did not run, or was not heard, on the clean root"

step "apt-get purge pull-together"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q pull-together >/dev/null
left=""
while read -r file; do
    [ -d "$root$file" ] && continue
    [ -e "$root$file" ] && left="$left $file"
done <"$root/tmp/files"
[ -z "$left" ] || fail "the package left:$left"
echo "nothing of the package is left"

printf '\ncheck-clean-root: all passed\n'
