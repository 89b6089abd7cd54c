#!/usr/bin/env bash
# The host on an X display of its own, its window closed as the window manager closes it: the
# process ends by itself, with exit code 0, after the form's close and destroy notifications.
# A failure on a display shows its message in a box as well as on stderr.
#   CloseWindowTest.sh HOST CLOSE-WINDOW WORK
set -euo pipefail
host=$1 close_window=$2 work=$3
rm -rf "$work" && mkdir -p "$work/home"
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME KOVI_REGISTRY QT_QPA_PLATFORM
xvfb-run -a bash -c '
    "$1" > "$3/host.log" 2>&1 &
    host=$!
    "$2" "财务报表格式" || { kill "$host"; exit 1; }
    for _ in $(seq 1 300); do
        kill -0 "$host" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$host" 2>/dev/null; then
        kill "$host"
        echo "the host kept running after its window was closed"
        exit 1
    fi
    wait "$host"
' close-window-test "$host" "$close_window" "$work" || { cat "$work/host.log"; exit 1; }
grep -q "notification 320" "$work/host.log" && grep -q "notification 304" "$work/host.log" ||
    { cat "$work/host.log"; exit 1; }

xvfb-run -a bash -c '
    "$1" --user NOBODY > "$3/failure.log" 2>&1 &
    host=$!
    "$2" "Error" || { kill "$host"; exit 1; }
    status=0
    wait "$host" || status=$?
    [ "$status" -eq 1 ]
' close-window-test "$host" "$close_window" "$work" || { cat "$work/failure.log"; exit 1; }
grep -q "no user \"NOBODY\"" "$work/failure.log" || { cat "$work/failure.log"; exit 1; }
rm -rf "$work"
