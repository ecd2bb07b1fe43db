#!/usr/bin/env bash
# Runs a window test program; if the leak checker itself crashed at exit
# after every test in the run had passed, runs it once more.
#
# At exit the leak checker stops the process with a tracer task and scans its
# memory. In window test processes on a loaded machine that tracer now and
# then dies of a segmentation fault of its own ("Tracer caught signal 11"),
# with one thread left and no library unloaded, after the tests passed: the
# run is then reported failed although neither the test nor the leak check
# found anything. Only that exact case is run again; a failed test, a leak
# report or any other crash is reported as it is.
set -u
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2; do
    "$@" >"$out" 2>"$err"
    status=$?
    if [ "$status" -ne 0 ] && [ "$attempt" -eq 1 ] &&
       grep -q "Tracer caught signal" "$err" &&
       grep -q "LeakSanitizer has encountered a fatal error" "$err" &&
       ! grep -q "detected memory leaks" "$err" &&
       ! grep -q "\[  FAILED  \]" "$out"; then
        echo "the leak checker's tracer crashed after a passing run; running again:" >&2
        sed 's/^/  | /' "$err" | tail -6 >&2
        continue
    fi
    cat "$out"
    cat "$err" >&2
    exit "$status"
done
