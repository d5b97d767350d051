#!/bin/sh
# with-null-sink.sh PROGRAM [ARGS...]: runs PROGRAM with a PulseAudio server of its own whose only
# output is a null sink, so that the game's sounds really play (unheard) as on a machine with a
# sound card. Where pulseaudio is missing, PROGRAM runs with PT_NO_NULL_SINK set and says so.
if ! command -v pulseaudio >/dev/null 2>&1; then
    PT_NO_NULL_SINK=1 exec "$@"
fi
runtime=$(mktemp -d "${TMPDIR:-/tmp}/pt-null-sink.XXXXXX") || exit 1
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
unset PULSE_SERVER
pulseaudio --daemonize=yes --exit-idle-time=-1 -n --use-pid-file=yes \
    --load="module-null-sink sink_name=null" --load="module-native-protocol-unix" \
    2>/dev/null
tries=0
until pactl info >/dev/null 2>&1 || [ $tries -ge 50 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
"$@"
status=$?
pid=$(cat "$runtime/pulse/pid" 2>/dev/null)
[ -n "$pid" ] && kill "$pid" 2>/dev/null
sleep 0.2
rm -rf "$runtime"
exit $status
