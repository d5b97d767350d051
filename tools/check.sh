#!/bin/sh
# Installs what is missing, builds everything and runs every test: once in the normal build and
# once with AddressSanitizer and UndefinedBehaviorSanitizer, so that a sprite used after it was
# deleted fails here and not on a child's computer. Then the game is checked as it ships: its Debian
# package, installed and started, and its Windows resources.
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh
for preset in default sanitize; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
tools/check-package.sh
