#!/usr/bin/env bash
# Starts the report-format module in the stand-in host on the embedded app server and its
# seeded demo database (created beside the host on the first run). Extra arguments go to the
# host (vantorhost --help lists them); without a display the host runs offscreen, so that
# --screenshot FILE still shows the module at work.
set -euo pipefail
build=$1; shift
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    export QT_QPA_PLATFORM=offscreen
    echo "No display: running offscreen. Add --screenshot FILE to see the module's window."
fi
exec "$build/bin/vantorhost" "$@"
