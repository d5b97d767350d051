#!/bin/sh
# wayland.sh GAME XWDPROBE QT_PLATFORM_PLUGINS: the game running natively on Wayland, as on
# Debian's default desktop, under a headless weston of its own (software rendering, one 1280x720
# output). The game is started with QT_QPA_PLATFORM=wayland; weston's screenshooter takes the
# output, which must be the start screen over all of it (none of weston's own background left);
# where a sound server runs (with-null-sink.sh starts one), the game's music must be playing into
# it; and SIGTERM must end the game with status 0. Weston has no protocol for a client to type on
# its keyboard, so Ctrl+Q cannot be sent here; tst_parentkeys tests the key.
# Exits 77 (skipped) with its reason where weston or Qt's Wayland platform is missing.
set -u

# The test moves into its scratch folder, where the screenshooter writes.
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
game=$(absolute "$1")
probe=$(absolute "$2")
platforms=$3
W=1280
H=720
# weston's background where no window covers it.
background=203040

skip() {
    echo "wayland: skipped, $*"
    exit 77
}
for tool in weston weston-screenshooter; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing (Debian package weston)"
done
ls "$platforms"/libqwayland-*.so >/dev/null 2>&1 ||
    skip "Qt's Wayland platform is not in $platforms (Debian package qt6-wayland)"

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pt-wayland.XXXXXX") || exit 1
weston_pid=""
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null
    [ -n "$weston_pid" ] && kill "$weston_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() {
    echo "wayland: $*" >&2
    for log in weston game; do
        echo "--- $log's output:"
        cat "$scratch/$log.log"
    done
    exit 1
}

# A run time folder of the test's own unless with-null-sink.sh gave one, where its sound server is.
if [ -z "${PT_NO_NULL_SINK:-}" ] && [ -n "${XDG_RUNTIME_DIR:-}" ] && pactl info >/dev/null 2>&1; then
    sound=yes
else
    sound=""
    XDG_RUNTIME_DIR=$scratch/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi
export XDG_RUNTIME_DIR
socket=pt-wayland-$$
cat >"$scratch/weston.ini" <<EOF
[core]
idle-time=0
[shell]
background-color=0xff$background
locking=false
EOF

# --debug lets weston's screenshooter take the output.
weston --backend=headless-backend.so --use-pixman --width=$W --height=$H --socket="$socket" \
    --config="$scratch/weston.ini" --debug >"$scratch/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || fail "weston did not start"
export WAYLAND_DISPLAY=$socket
unset DISPLAY

QT_QPA_PLATFORM=wayland "$game" >"$scratch/game.log" 2>&1 &
game_pid=$!

# The start screen fills the output once the screenshot holds thousands of colours and none of
# weston's background.
cd "$scratch" || exit 1
shown=""
for _ in $(seq 60); do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before it showed its start screen"
    rm -f wayland-screenshot-*.png
    if weston-screenshooter >/dev/null 2>&1; then
        shot=$(ls wayland-screenshot-*.png 2>/dev/null | head -n 1)
        if [ -n "$shot" ]; then
            size=$("$probe" size "$shot")
            colours=$("$probe" colours "$shot" 0 0 $W $H)
            uncovered=$("$probe" share "$shot" $background 0 0 $W $H)
            if [ "$size" = "${W}x$H" ] && [ "$colours" -ge 1000 ] && [ "$uncovered" -eq 0 ]; then
                shown=yes
                break
            fi
        fi
    fi
    sleep 0.5
done
[ -n "$shown" ] ||
    fail "no start screen over the whole output: ${size:-no screenshot}, ${colours:-0} colours, ${uncovered:-100} % background"
echo "start screen: $size, $colours colours, none of weston's background"

if [ -n "$sound" ]; then
    playing=""
    for _ in $(seq 100); do
        # One paragraph a stream: the game's, and not paused.
        if pactl list sink-inputs 2>/dev/null | awk -v RS= -v pid="$game_pid" '
            index($0, "application.process.id = \"" pid "\"") && /Corked: no/ { found = 1 }
            END { exit !found }'; then
            playing=yes
            break
        fi
        sleep 0.1
    done
    [ -n "$playing" ] || fail "the game plays no sound into the null sink"
    echo "the music plays into the null sink"
else
    echo "no sound server: the sound is not checked"
fi

kill -TERM "$game_pid"
for _ in $(seq 200); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "SIGTERM did not end the game within 20 s"
wait "$game_pid"
status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "SIGTERM ended the game with status $status"
echo "SIGTERM ended the game with status 0"
