#!/bin/sh
# The game started before its sound server, as a kiosk may start it at login, and the server then
# killed and started again under it: each time the music is heard again within a few seconds,
# through the monitor of the server's null sink, and the game never stands still meanwhile.
#
# Usage: sound_server.sh GAME [WATCHDOG]
#   WATCHDOG a library that, loaded into the game, watches its GUI thread (watchdog_preload.cpp).
# Exits with 77 (skipped) where a tool it needs is missing. The game runs on the platform that
# QT_QPA_PLATFORM names.
set -eu

game=$1
watchdog=${2:-}
sink=game
# The music is quieter than this (dB of RMS over a second and a half) only when it does not play.
silence=-45

say() { echo "sound_server: $*"; }
skip() {
    say "skipped: $*; tools/install-deps.sh installs it"
    exit 77
}
fail() {
    say "FAILED: $*" >&2
    for log in "$scratch"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log"):"; cat "$log"; } >&2
    done
    exit 1
}

for tool in pulseaudio pactl parec sox; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

scratch=$(mktemp -d)
pulse="" game_pid="" recorder=""
stop() {
    if [ -n "$1" ]; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}
cleanup() {
    stop "$game_pid"
    stop "$recorder"
    stop "$pulse"
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

mkdir -m 700 "$scratch/runtime" "$scratch/home"
XDG_RUNTIME_DIR=$scratch/runtime
PULSE_SERVER=unix:$scratch/runtime/pulse-socket
export XDG_RUNTIME_DIR PULSE_SERVER

start_sound() {
    HOME=$scratch/home pulseaudio --daemonize=no -n --use-pid-file=no --exit-idle-time=-1 \
        --realtime=no --high-priority=no --log-target=stderr \
        --load="module-native-protocol-unix auth-anonymous=1 socket=$scratch/runtime/pulse-socket" \
        --load="module-null-sink sink_name=$sink rate=44100 channels=2" \
        >>"$scratch/pulseaudio-output" 2>&1 &
    pulse=$!
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    cp "$scratch/pulseaudio-output" "$scratch/pulseaudio.log"
    fail "the sound server did not start"
}

start_game() {
    if [ -n "$watchdog" ]; then
        LD_PRELOAD=$watchdog "$game" >"$scratch/game.log" 2>&1 &
    else
        "$game" >"$scratch/game.log" 2>&1 &
    fi
    game_pid=$!
}

# The level of the recording $1 over its 1.5 s from 0.05 s on, in dB; silence reads -200.
level() {
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$scratch/$1.raw" -n trim 0.05 1.5 stats 2>&1 |
        sed -n 's/^RMS lev dB *\([^ ]*\).*/\1/p' | sed 's/^-inf$/-200/'
}
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# The music is heard within $1 s ($2: when).
verify_music() {
    music=-200
    deadline=$(($(date +%s) + $1))
    while [ "$(date +%s)" -le "$deadline" ]; do
        parec -d "$sink.monitor" --raw --format=s16le --rate=44100 --channels=2 \
            >"$scratch/music.raw" 2>>"$scratch/parec.log" &
        recorder=$!
        sleep 1.6
        stop "$recorder"
        recorder=""
        music=$(level music)
        [ -n "$music" ] && above "$music" "$silence" && break
    done
    above "${music:--200}" "$silence" || fail "no music $2 within $1 s: $music dB"
    say "music $2: $music dB"
}

verify_no_hold() {
    [ -n "$watchdog" ] || return 0
    grep -q '^watchdog: watching' "$scratch/game.log" || fail "the watchdog did not start"
    grep '^watchdog: the GUI thread was held' "$scratch/game.log" | sed 's/^/sound_server: /' || true
    if grep -q '^watchdog: the GUI thread is held' "$scratch/game.log"; then
        cp "$scratch/game.log" "$scratch/watchdog.log"
        fail "the game stood still"
    fi
}

start_game
sleep 2 # the game plays on with no sound server at all
kill -0 "$game_pid" 2>/dev/null || fail "the game ended without a sound server"
start_sound
verify_music 10 "from a server started after the game"
# Killed, the server leaves its socket behind, as one that crashed does.
kill -KILL "$pulse"
wait "$pulse" 2>/dev/null || true
pulse=""
sleep 2
start_sound
verify_music 10 "from the server started again"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended with its sound server"
verify_no_hold
say "passed"
