#!/bin/sh
# Installs what is missing, builds everything and runs every test: once in the normal build and
# once with AddressSanitizer and UndefinedBehaviorSanitizer, so that a sprite used after it was
# deleted fails here and not on a child's computer. Then the game is checked as it ships: its Debian
# package, installed and started, and its Windows resources. PT_CHECK_CLEAN_ROOT=1 adds the install
# on a clean Debian 12 root (tools/check-clean-root.sh: about three minutes, and a few hundred MB
# from Debian's archive).
#
# The steps overlap where they can: the normal build's tests run while the sanitizer build
# compiles, and the package is checked while the sanitizer build's tests run. A step that runs
# beside another writes into build/check-logs/, and its log is shown when it ends.
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh

# The suites mostly wait (for timers, X servers, sound servers), so each build runs as many at once
# as the machine has processors.
jobs=$(nproc 2>/dev/null || echo 4)
logs=build/check-logs
failed=""
began=$(date +%s)

# step NAME COMMAND...: runs a step in the foreground and notes whether it failed.
step() {
    name=$1
    shift
    printf '\n== %s\n' "$name"
    from=$(date +%s)
    if "$@"; then
        printf '== %s: passed in %s s\n' "$name" "$(($(date +%s) - from))"
    else
        printf '== %s: FAILED after %s s\n' "$name" "$(($(date +%s) - from))"
        failed="$failed $name"
        return 1
    fi
}

# beside NAME COMMAND...: starts a step in the background, its output going to its log; `joined`
# waits for it.
beside() {
    name=$1
    shift
    printf '\n== %s: started beside the next step (%s)\n' "$name" "$logs/$name.log"
    "$@" >"$logs/$name.log" 2>&1 &
    beside_pid=$!
    beside_name=$name
    beside_from=$(date +%s)
}

# joined: waits for the step started by `beside`, shows its log and notes whether it failed.
joined() {
    if wait "$beside_pid"; then result=passed; else result=FAILED; fi
    beside_pid=""
    printf '\n== %s (its log)\n' "$beside_name"
    cat "$logs/$beside_name.log"
    printf '== %s: %s in %s s\n' "$beside_name" "$result" "$(($(date +%s) - beside_from))"
    [ "$result" = passed ] || failed="$failed $beside_name"
}

# Stops at a failed build: nothing after it could pass.
stop() {
    [ -z "${beside_pid:-}" ] || joined
    printf '\ncheck: FAILED:%s\n' "$failed"
    exit 1
}

step "configure default" cmake --preset default || stop
# After the default build is configured: the sanitizer build compiles in its pictures and sounds.
step "configure sanitize" cmake --preset sanitize || stop
mkdir -p "$logs"

step "build default" cmake --build --preset default || stop

beside "test default" ctest --preset default -j "$jobs"
step "build sanitize" cmake --build --preset sanitize || stop
joined

beside "package" tools/check-package.sh
step "test sanitize" ctest --preset sanitize -j "$jobs" || true
joined

if [ -z "$failed" ] && [ "${PT_CHECK_CLEAN_ROOT:-}" = 1 ]; then
    step "clean root" tools/check-clean-root.sh || true
fi
printf '\ncheck: %s in %s s\n' "$([ -z "$failed" ] && echo "all passed" || echo "FAILED:$failed")" \
    "$(($(date +%s) - began))"
[ -z "$failed" ]
