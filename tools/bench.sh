#!/bin/sh
# Builds the game and runs its bench: every screen of the game measured against a bare Qt window
# under a virtual X server, printed as one table of medians with the spread of the runs; then what
# each animation costs a frame. Installs what the bench needs besides the build when it is missing:
# Xvfb and openbox for the screen, the Xlib and XTest headers for the bench's driver, PulseAudio for a sound
# sink that needs no sound device.
# Any arguments go to the screens' bench, for example: tools/bench.sh --runs 5 --only hub,level-3
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh

missing=""
for package in xvfb openbox libx11-dev libxtst-dev pulseaudio; do
    if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
        missing="$missing $package"
    fi
done
if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then as_root=""; else as_root="sudo"; fi
    echo "Installing:$missing"
    $as_root apt-get update
    DEBIAN_FRONTEND=noninteractive $as_root apt-get -oDPkg::Lock::Timeout=300 install -y \
        --no-install-recommends $missing
fi

cmake --preset default
cmake --build --preset default --target pt-bench pt-bench-animations
build/default/bench/pt-bench "$@"
echo
build/default/bench/pt-bench-animations
