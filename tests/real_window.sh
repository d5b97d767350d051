#!/bin/sh
# The game as a child meets it: the real executable, in real X windows on a virtual screen of
# 1920x1080, driven by real X events and heard through a sound server of the test's own. Where a
# screen is, and what it shows, is found from the known layout and from the screen's pixels alone.
#
# Usage: real_window.sh GAME XWDPROBE managed|kiosk RECORDINGPROBE REFUSING_SOUND [WATCHDOG]
#   managed  under a window manager, which grants full screen and closes windows on request;
#   kiosk    with no window manager at all, as on kindergarten machines: every screen must still
#            fill the screen by itself.
#   WATCHDOG a library that, loaded into the game, watches its GUI thread (watchdog_preload.cpp):
#            a hold of the game fails the test, with the GUI thread's stack.
# Exits with 77 (skipped) where a tool it needs is missing. PT_X_DISPLAYS, a list of display
# numbers, makes it take the first free one of them instead of one the X server picks.
set -eu

game=$1
probe=$2
mode=$3
recording_probe=$4
refusing_sound=$5 # the WAV file the game plays when a picture is dropped where it does not belong
watchdog=${6:-}
W=1920
H=1080
title='^Pull Together$'

say() { echo "real_window ($mode): $*"; }
skip() {
    say "skipped: $*; tools/install-deps.sh installs it"
    exit 77
}
fail() {
    say "FAILED: $*" >&2
    show_logs >&2
    exit 1
}

needed="Xvfb xdotool xwd xprop pulseaudio pactl parec sox"
[ "$mode" = managed ] && needed="$needed openbox wmctrl"
for tool in $needed; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

scratch=$(mktemp -d)
# shellcheck source=tests/soundkit.sh # the sound server and its recording
. "$(dirname "$0")/soundkit.sh"
xvfb="" wm="" game_pid=""
cleanup() {
    stop "$game_pid"
    stop "$recorder"
    stop "$wm"
    stop "$pulse"
    stop "$xvfb"
    rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
started=$(date +%s)

show_logs() {
    [ -n "$xvfb" ] && { dump_screen 2>/dev/null || true; }
    for log in "$scratch"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log"):"; cat "$log"; }
    done
    # A picture of the screen as the test last saw it, kept for a look at what went wrong.
    if [ -s "$scratch/screen.xwd" ] && "$probe" png "$scratch/screen.xwd" "$PWD/real_window_$mode.png"; then
        echo "--- the screen as last seen: $PWD/real_window_$mode.png"
    fi
}

# ---- The virtual screen, with a black root window: a part of it that no window of the game covers
# stays black.
start_x() {
    if [ -n "${PT_X_DISPLAYS:-}" ]; then
        for number in $PT_X_DISPLAYS; do
            Xvfb ":$number" -screen 0 "${W}x${H}x24" -br -nolisten tcp 2>"$scratch/xvfb.log" &
            xvfb=$!
            for _ in $(seq 50); do
                # The server that answers is this one: it holds the display's lock.
                if DISPLAY=:$number xprop -root >/dev/null 2>&1 &&
                    [ "$(tr -d ' \n' <"/tmp/.X$number-lock" 2>/dev/null)" = "$xvfb" ]; then
                    DISPLAY=:$number
                    return 0
                fi
                kill -0 "$xvfb" 2>/dev/null || break # the display is taken
                sleep 0.1
            done
            stop "$xvfb"
            xvfb=""
        done
        fail "none of the displays $PT_X_DISPLAYS is free"
    fi
    Xvfb -displayfd 3 -screen 0 "${W}x${H}x24" -br -nolisten tcp 3>"$scratch/display" \
        2>"$scratch/xvfb.log" &
    xvfb=$!
    for _ in $(seq 100); do
        [ -s "$scratch/display" ] && break
        sleep 0.1
    done
    [ -s "$scratch/display" ] || fail "Xvfb did not start"
    DISPLAY=:$(cat "$scratch/display")
    # The number comes as the server takes its display; the game starts once the server answers.
    for _ in $(seq 100); do
        DISPLAY=$DISPLAY xprop -root >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "Xvfb took display $DISPLAY but does not answer on it"
}

start_window_manager() {
    openbox --sm-disable >"$scratch/openbox.log" 2>&1 &
    wm=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    fail "openbox did not start"
}

# ---- The game. QT_DEBUG_PLUGINS has it say Qt's reasons, should it find no display.
start_game() {
    if [ -n "$watchdog" ]; then
        LD_PRELOAD=$watchdog QT_DEBUG_PLUGINS=1 QT_QPA_PLATFORM=xcb "$game" >>"$scratch/game.log" 2>&1 &
    else
        QT_DEBUG_PLUGINS=1 QT_QPA_PLATFORM=xcb "$game" >>"$scratch/game.log" 2>&1 &
    fi
    game_pid=$!
}

# Starts the game and waits for its start screen, whose window it puts in $start_screen. Once, in
# a run of the sanitizer build beside other tests' X servers, a game found no display on a server
# that had just started and answered; the game is then started once more, and the log says so.
start_game_at_start_screen() {
    for try in 1 2; do
        start_game
        start_screen=$(next_screen none) && return 0
        game_ended || fail "the start screen did not appear ($start_screen)"
        status=0
        wait "$game_pid" || status=$?
        game_pid=""
        if [ "$status" -ne 1 ] || [ "$try" -eq 2 ] || ! xprop -root >/dev/null 2>&1; then
            fail "the start screen did not appear: the game ended with status $status"
        fi
        say "the game found no display on $DISPLAY, which answers: it is started once more"
    done
}

# Waits up to 20 s for the game to end ($1: what should have ended it); its exit status in $status.
wait_for_end() {
    for _ in $(seq 200); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$game_pid" 2>/dev/null &&
        fail "$1 did not end the game; windows on screen: $(visible_windows | tr '\n' ' ')"
    status=0
    wait "$game_pid" || status=$?
    game_pid=""
}

# ---- Screens.
# True once the game has ended, reaped or not (a process that has ended but is not waited for yet
# still takes signals).
game_ended() {
    [ -n "$game_pid" ] && ! grep -qs '^State:[[:space:]]*[RSDT]' "/proc/$game_pid/status"
}
visible_windows() { xdotool search --onlyvisible --name "$title" 2>/dev/null || true; }

# The game's one visible window once there is exactly one and it is not $1 (the screen just left,
# or nothing).
next_screen() {
    for _ in $(seq 600); do
        windows=$(visible_windows)
        if [ "$(echo "$windows" | grep -c .)" -eq 1 ] && [ "$windows" != "$1" ]; then
            echo "$windows"
            return 0
        fi
        game_ended && break
        sleep 0.05
    done
    echo "$(echo "$windows" | grep -c .) windows: $windows"
    return 1
}

dump_screen() { xwd -root -silent >"$scratch/${1:-screen}.xwd"; }

# The window $1 covers the screen exactly, and the screen is painted all over: it holds a picture
# (a thousand colours and more), and in each corner and in the middle less than half of a square
# is black, the colour of the bare screen behind the windows.
verify_fills_screen() {
    geometry=""
    for _ in $(seq 100); do
        X='?' Y='?' WIDTH='?' HEIGHT='?' # should the window be gone
        eval "$(xdotool getwindowgeometry --shell "$1")"
        geometry="${WIDTH}x${HEIGHT}+$X+$Y"
        [ "$geometry" = "${W}x${H}+0+0" ] && break
        sleep 0.1
    done
    [ "$geometry" = "${W}x${H}+0+0" ] || fail "$2 is $geometry, not ${W}x${H}+0+0"
    side=120
    for _ in $(seq 50); do
        dump_screen
        painted=yes
        for corner in "0 0" "$((W - side)) 0" "0 $((H - side))" "$((W - side)) $((H - side))" \
            "$((W / 2 - side / 2)) $((H / 2 - side / 2))"; do
            # shellcheck disable=SC2086 # x and y
            black=$("$probe" share "$scratch/screen.xwd" 000000 $corner $side $side)
            [ "$black" -lt 50 ] || painted=""
        done
        colours=$("$probe" colours "$scratch/screen.xwd" 0 0 $W $H)
        [ -n "$painted" ] && [ "$colours" -ge 1000 ] && break
        sleep 0.1
    done
    [ -n "$painted" ] || fail "$2 leaves a part of the screen bare"
    [ "$colours" -ge 1000 ] || fail "$2 shows only $colours colours"
    say "$2 fills the screen: window $1, $geometry, $colours colours"
}

# ---- Where things are, from the layout of the screens on a W x H screen.
# Start screen: the start button at (W/30, H/20), W/7 x H/7; the exit button at (W - W/8, H - H/5),
# W/10 x H/7.
start_button="$((W / 30 + W / 7 / 2)) $((H / 20 + H / 7 / 2))"
exit_button="$((W - W / 8 + W / 10 / 2)) $((H - H / 5 + H / 7 / 2))"
# Hub: the back button at (W/30, H/20), W/20 x H/10; the bubble at (W - W/4, H/20), W/5 x H/3,
# with the pile of fruit and vegetables centred on it; the silhouettes all lie below H/2 + H/20.
back_button="$((W / 30 + W / 20 / 2)) $((H / 20 + H / 10 / 2))"
pile_x=$((W - W / 4 + W / 5 / 2))
pile_y=$((H / 20 + H / 3 / 2))
# The picture is taken up near the top-right corner of the tallest picture of the pile (W/10 x H/4),
# above all the others. The pointing hand never covers that point: it starts at the top-left corner
# of the picture due, lower than the point or, for the tallest picture, a hand's width to its left,
# and moves steeply down from there to a silhouette.
grip_x=$((pile_x + W / 10 / 2 - 6))
grip_y=$((pile_y - H / 4 / 2 + 5))
# Half-way down the sky, over no silhouette and below where the bird flies.
drop_x=$((W / 2))
drop_y=$((H / 2 - H / 8))

press() {
    # shellcheck disable=SC2086 # x and y
    xdotool mousemove --sync $1 click 1
}

# Takes a picture from the pile and carries it to the middle of the sky, holding it there; true
# if it follows the pointer. The bird may cross the pile just then and take the press instead.
take_up_picture() {
    dump_screen before
    xdotool mousemove --sync "$grip_x" "$grip_y" mousedown 1
    for step in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove --sync $((grip_x + (drop_x - grip_x) * step / 10)) \
            $((grip_y + (drop_y - grip_y) * step / 10))
        sleep 0.02
    done
    # The pictures are opaque over nine tenths and more of their middle.
    for _ in $(seq 30); do
        dump_screen held
        moved=$("$probe" changed "$scratch/before.xwd" "$scratch/held.xwd" \
            $((drop_x - 30)) $((drop_y - 30)) 60 60)
        [ "$moved" -ge 1800 ] && return 0
        sleep 0.1
    done
    return 1
}

# A picture from the pile dropped in the middle of the sky, where it has no silhouette: on its
# release the refusing sound is heard over the music. It is found in the recording by its own
# waveform, which the music, whichever part of it plays, hardly lines up with: the sound starts
# after the release, at close to its own loudness (gain 1), and makes up a good share of what is
# heard while it lasts. The music alone lines up with it at a gain of a tenth and a share of a few
# hundredths at most; the refusal, at a gain of 1 and a share of four fifths.
verify_wrong_drop() {
    for attempt in 1 2 3 4; do
        take_up_picture && break
        xdotool mouseup 1
        [ "$attempt" -eq 4 ] && fail "the picture did not follow the pointer ($moved pixels changed)"
        sleep 1.5 # for the refusal of that release to end
    done
    start_recording drop
    sleep 1.2
    xdotool mouseup 1
    sleep 2.5
    stop_recording
    music_peak=$(level drop 0.1 1.0 "RMS Pk")
    above "$music_peak" "$silence" || fail "no music under the drop: $music_peak dB"
    # shellcheck disable=SC2046 # the probe's three figures
    set -- $("$recording_probe" find "$scratch/drop.raw" "$refusing_sound" 1.2 3.0)
    refusal="at $1 s (released at 1.2 s), gain $2, $3 of what is heard"
    if ! above "$2" 0.7 || ! above 1.4 "$2" || ! above "$3" 0.3; then
        fail "no refusing sound over the music: the best match is $refusal; music $music_peak dB"
    fi
    say "wrong drop: the refusing sound $refusal; music $music_peak dB"
}

# The parent's M held down for two seconds, as X repeats it: the music stops at the press and stays
# off for the whole hold and after it, however many repeats X sends; a tap of M brings it back.
verify_m_held() {
    xdotool keydown m
    sleep 0.3
    start_recording hold
    sleep 2
    xdotool keyup m
    sleep 1
    stop_recording
    held=$(level hold 0.05 3.0 "RMS Pk")
    above "$held" "$silence" && fail "the music was heard while M was held down or after: $held dB"
    xdotool key m
    verify_music 8 "on $1, after M again"
    say "M held down for 2 s turned the sound off once: loudest 50 ms $held dB"
}

# ---- The checks.
start_x
export DISPLAY
start_sound
[ "$mode" = managed ] && start_window_manager
say "display $DISPLAY, sound server $PULSE_SERVER"

# One game through the screens, heard: start screen, hub, a wrong drop, back, the exit button.
start_game_at_start_screen
verify_fills_screen "$start_screen" "the start screen"
verify_music 8 "on the start screen"
press "$start_button"
hub=$(next_screen "$start_screen") || fail "the start button opened no screen ($hub)"
verify_fills_screen "$hub" "the hub"
verify_music 1 "on the hub"
verify_wrong_drop
verify_m_held "the hub"
press "$back_button"
back=$(next_screen "$hub") || fail "the hub's back button opened no screen ($back)"
[ "$back" = "$start_screen" ] || fail "the hub's back button opened window $back"
verify_fills_screen "$back" "the start screen, again"
press "$exit_button"
wait_for_end "the exit button"
[ "$status" -eq 0 ] || fail "the exit button ended the game with status $status"
say "the exit button ended the game with status 0"
if grep -q 'QCursor' "$scratch/game.log"; then
    fail "the game's cursor could not be made"
fi

# Closing the one window on screen ends the game, with status 0: once the hub, once the start
# screen while the hub still lives, hidden. Only a window manager closes a window of another
# program; the kiosk has none.
if [ "$mode" = managed ]; then
    for closed in "the hub" "the start screen"; do
        start_game_at_start_screen
        press "$start_button"
        shown=$(next_screen "$start_screen") || fail "the start button opened no screen ($shown)"
        if [ "$closed" = "the start screen" ]; then
            press "$back_button"
            shown=$(next_screen "$shown") || fail "the back button opened no screen ($shown)"
        fi
        # Asks the window manager to close the window, as its close button does; it sends the
        # window WM_DELETE_WINDOW.
        wmctrl -i -c "$shown"
        wait_for_end "closing $closed"
        [ "$status" -eq 0 ] || fail "closing $closed ended the game with status $status"
        say "closing $closed by the window manager ended the game with status 0"
    done
else
    say "no window manager, so nothing but the game closes its windows: closing is not tried"
fi

verify_no_hold
say "passed in $(($(date +%s) - started)) s"
