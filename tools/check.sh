#!/bin/sh
# Installs what is missing, builds everything and runs every test: once in the normal build and
# once with AddressSanitizer and UndefinedBehaviorSanitizer, so that a sprite used after it was
# deleted fails here and not on a child's computer. Then the game is checked as it ships: its Debian
# package, installed and started, and its Windows resources. PT_CHECK_CLEAN_ROOT=1 adds the install
# on a clean Debian 12 root (tools/check-clean-root.sh: about three minutes, and a few hundred MB
# from Debian's archive).
#
# Once the pictures and sounds are drawn, the two builds run side by side: the normal build, then
# its tests beside the package check, and the sanitizer build, then its tests. The sanitizer
# build's steps are shown as they run; the others write into build/check-logs/, and each log is
# shown when its step ends. Every step says how long it took.
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh

# The suites mostly wait (for timers, X servers, sound servers), so each build runs as many at once
# as the machine has processors.
jobs=$(nproc 2>/dev/null || echo 4)
# The builds run beside tests whose game must answer in time: they take the processors the tests
# leave.
build() { nice -n 10 cmake --build "$@"; }
logs=build/check-logs
began=$(date +%s)

# step NAME COMMAND...: runs a step and says whether it passed and how long it took.
step() {
    step_name=$1
    shift
    printf '\n== %s\n' "$step_name"
    step_from=$(date +%s)
    if "$@"; then
        printf '== %s: passed in %s s\n' "$step_name" "$(($(date +%s) - step_from))"
    else
        printf '== %s: FAILED after %s s\n' "$step_name" "$(($(date +%s) - step_from))"
        return 1
    fi
}

# logged NAME COMMAND...: the step with its output in its log.
logged() {
    step "$@" >"$logs/$1.log" 2>&1
}

# The normal build, then its tests beside its package check.
default_build_and_tests() {
    logged "build default" build --preset default || return 1
    logged "package" tools/check-package.sh &
    package_check=$!
    default_status=0
    logged "test default" ctest --preset default -j "$jobs" || default_status=1
    wait "$package_check" || default_status=1
    return $default_status
}

# Shows the logs of the steps that ran in the background, in the order they started.
show_logs() {
    for log in "build default" "test default" "package"; do
        if [ -f "$logs/$log.log" ]; then
            printf '\n======== %s\n' "$logs/$log.log"
            cat "$logs/$log.log"
        fi
    done
}

# The default build's pictures and sounds, and beside them the game's library and the test kit of
# both builds, which need none of them.
draw_assets() {
    build --preset sanitize --target pt_game pt_testkit >"$logs/libraries sanitize.log" 2>&1 &
    libraries=$!
    drawn=0
    build --preset default --target pt_assets pt_app_icon pt_game pt_testkit || drawn=1
    wait "$libraries" || drawn=1
    cat "$logs/libraries sanitize.log"
    return $drawn
}

# finish passed|FAILED: says so with the time the whole command took, and ends with its status.
finish() {
    printf '\ncheck: %s in %s s\n' "$1" "$(($(date +%s) - began))"
    [ "$1" = passed ] && exit 0
    exit 1
}

step "configure default" cmake --preset default || finish FAILED
# After the default build is configured: the sanitizer build compiles in its pictures and sounds.
step "configure sanitize" cmake --preset sanitize || finish FAILED
rm -rf "$logs"
mkdir -p "$logs"
step "draw the assets" draw_assets || finish FAILED

default_build_and_tests &
default_pid=$!
printf '\n== build default, then test default beside package: started beside the sanitizer build\n'
status=0
# The default build is under way: the sanitizer build must not start it again (BorrowAssets.cmake).
PT_ASSETS_FRESH=1
export PT_ASSETS_FRESH
if step "build sanitize" build --preset sanitize; then
    step "test sanitize" ctest --preset sanitize -j "$jobs" || status=1
else
    status=1
fi
wait "$default_pid" || status=1
show_logs

if [ "$status" -eq 0 ] && [ "${PT_CHECK_CLEAN_ROOT:-}" = 1 ]; then
    step "clean root" tools/check-clean-root.sh || status=1
fi
printf '\n'
grep -h '^== .*: \(passed\|FAILED\)' "$logs"/*.log || true
[ "$status" -eq 0 ] && finish passed
finish FAILED
