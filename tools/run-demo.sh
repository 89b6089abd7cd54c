#!/usr/bin/env bash
# Starts the report-format module in the stand-in host on the embedded app server and its
# seeded demo database (made in ~/.local/share/kovi on the first run). Extra arguments go to the
# host (vantorhost --help lists them); without a display the host runs offscreen and saves a
# picture of the module's window.
set -euo pipefail
build=$1; shift
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
    if [ $# -eq 0 ]; then
        # Nobody could see or close the window: take a picture of it instead.
        set -- --screenshot "$build/kovi27-demo.png"
        echo "No display: running offscreen; the module's window goes to $build/kovi27-demo.png."
    fi
fi
exec "$build/bin/vantorhost" "$@"
