# shellcheck shell=sh disable=SC2034,SC2154 # its variables are the sourcing test's, and the other way round
# Sourced by the tests that hear the game through a PulseAudio server of their own
# (real_window.sh, sound_server.sh): the server, its recording and the watchdog's word. They set
# `scratch` (their scratch folder), `watchdog` (the preloaded watchdog, or empty) and the functions
# say and fail before they call any of these.

# The sound server's null sink, whose monitor the tests record.
sink=game
# The music is quieter than this (dB of RMS over a second and a half) only when it does not play.
silence=-45
pulse="" recorder=""

# Ends the process $1, if any, and waits for it.
stop() {
    if [ -n "$1" ]; then
        kill "$1" 2>/dev/null || true
        wait "$1" 2>/dev/null || true
    fi
}

# Where the sound server of the test's own listens, told to every program started from here on,
# the game included: a game started before the server looks for it there.
place_sound() {
    mkdir -p "$scratch/runtime" "$scratch/home"
    chmod 700 "$scratch/runtime" "$scratch/home"
    XDG_RUNTIME_DIR=$scratch/runtime
    PULSE_SERVER=unix:$scratch/runtime/pulse-socket
    export XDG_RUNTIME_DIR PULSE_SERVER
}

# A sound server of the test's own, reached only through its own socket, whose one sink plays into
# nothing and can be recorded. Started again, it listens at the same place and adds to its log.
start_sound() {
    place_sound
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

# Records the sink into $1.raw; returns once the first sound has arrived, so that times in the
# recording count from the return, however busy the machine is.
start_recording() {
    parec -d "$sink.monitor" --raw --format=s16le --rate=44100 --channels=2 \
        >"$scratch/$1.raw" 2>>"$scratch/parec.log" &
    recorder=$!
    for _ in $(seq 100); do
        [ -s "$scratch/$1.raw" ] && return 0
        sleep 0.05
    done
    fail "nothing arrives from the sound server's monitor"
}
stop_recording() {
    stop "$recorder"
    recorder=""
}

# One figure of sox's statistics ("RMS lev", the level over the whole stretch, or "RMS Pk", that of
# its loudest 50 ms) in dB, of the recording $1 from $2 s on for $3 s; silence reads -200.
level() {
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$scratch/$1.raw" -n trim "$2" "$3" stats 2>&1 |
        sed -n "s/^$4 dB *\([^ ]*\).*/\1/p" | sed 's/^-inf$/-200/'
}
# Is $1 (dB) above $2?
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# The music plays within $1 tries of a second and a half of recording each ($2: on what): a
# recording whose level lies above silence.
verify_music() {
    music=-200
    for try in $(seq "$1"); do
        start_recording music
        sleep 1.6
        stop_recording
        music=$(level music 0.05 1.5 "RMS lev")
        above "${music:--200}" "$silence" && break
    done
    above "${music:--200}" "$silence" || fail "no music $2: $music dB"
    say "music $2: $music dB, heard at try $try of $1"
}

# The watchdog's word on every game so far: each hold it noticed, and none that froze the game.
verify_no_hold() {
    [ -n "$watchdog" ] || return 0
    grep -q '^watchdog: watching' "$scratch/game.log" || fail "the watchdog did not start"
    grep '^watchdog: the GUI thread was held' "$scratch/game.log" |
        while read -r hold; do say "$hold"; done
    if grep -q '^watchdog: the GUI thread is held' "$scratch/game.log"; then
        fail "the game stood still (the watchdog's stack is in game.log)"
    fi
}
