#!/bin/sh
# Installs, on Debian 12, whatever building, running and testing the game needs and is missing,
# and what checking its package needs (tools/check-package.sh). The real-window test plays the game
# under Xvfb, with and without openbox, and records it through a PulseAudio server of its own; the
# Wayland test plays it under a headless weston, and tools/check-clean-root.sh needs debootstrap.
# Runs apt-get as root, through sudo when started by another user. Safe to run again.
set -eu

PACKAGES="
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-private-dev qt6-multimedia-dev qt6-svg-dev fonts-dejavu-core
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pulseaudio
    libgif-dev libimagequant-dev libmp3lame-dev libfluidsynth-dev
    musescore-general-soundfont-small
    file dpkg-dev lintian desktop-file-utils appstream gstreamer1.0-tools
    binutils-mingw-w64-x86-64 xvfb openbox xdotool x11-utils x11-apps
    pulseaudio pulseaudio-utils sox wmctrl
    reuse gettext weston qt6-wayland debootstrap
"

missing=""
for package in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
else
    as_root="sudo"
fi
echo "Installing:$missing"
$as_root apt-get update
# Another apt-get at work on the machine is waited for, not failed on.
DEBIAN_FRONTEND=noninteractive $as_root apt-get -oDPkg::Lock::Timeout=300 install -y \
    --no-install-recommends $missing
