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
# shellcheck source=tests/soundkit.sh # the sound server and its recording
. "$(dirname "$0")/soundkit.sh"
game_pid=""
cleanup() {
    stop "$game_pid"
    stop "$recorder"
    stop "$pulse"
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

start_game() {
    if [ -n "$watchdog" ]; then
        LD_PRELOAD=$watchdog "$game" >"$scratch/game.log" 2>&1 &
    else
        "$game" >"$scratch/game.log" 2>&1 &
    fi
    game_pid=$!
}

place_sound
start_game
sleep 2 # the game plays on with no sound server at all
kill -0 "$game_pid" 2>/dev/null || fail "the game ended without a sound server"
start_sound
verify_music 7 "from a server started after the game"
# Killed, the server leaves its socket behind, as one that crashed does.
kill -KILL "$pulse"
wait "$pulse" 2>/dev/null || true
pulse=""
sleep 2
start_sound
verify_music 7 "from the server started again"
kill -0 "$game_pid" 2>/dev/null || fail "the game ended with its sound server"
verify_no_hold
say "passed"
