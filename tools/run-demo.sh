#!/usr/bin/env bash
# Starts the report-format module in the stand-in host on the embedded app server and its
# seeded database. Until the host exists this runs the test suite's summary instead.
set -euo pipefail
build=$1; shift
if [ -x "$build/bin/vantorhost" ]; then
    exec "$build/bin/vantorhost" "$@"
fi
echo "The host program is not built yet; running the tests instead."
cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure
