#!/bin/sh
# Installs what is missing, builds everything and runs every test: once in the normal build and
# once with AddressSanitizer and UndefinedBehaviorSanitizer, so that a sprite used after it was
# deleted fails here and not on a child's computer. Then the game is checked as it ships: its Debian
# package, installed and started, and its Windows resources. PT_CHECK_CLEAN_ROOT=1 adds the install
# on a clean Debian 12 root (tools/check-clean-root.sh: about three minutes, and a few hundred MB
# from Debian's archive).
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh
for preset in default sanitize; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
tools/check-package.sh
if [ "${PT_CHECK_CLEAN_ROOT:-}" = 1 ]; then
    tools/check-clean-root.sh
fi
