#!/usr/bin/env bash
# Developer entry point: installs what a fresh machine lacks, configures, builds, tests and runs.
#   tools/dev.sh test        build and run every test
#   tools/dev.sh test-asan   the same with AddressSanitizer and UndefinedBehaviorSanitizer
#   tools/dev.sh run [ARGS]  build, then start the host with the report-format module
#   tools/dev.sh build       configure and build only
#   tools/dev.sh check       the format and layering checks of the whole tree
# KOVI_JOBS sets how many compile and test jobs run at once (default: one per core).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${KOVI_JOBS:-$(nproc 2>/dev/null || echo 4)}

packages=(build-essential cmake ninja-build ccache pkg-config
          qt6-base-dev qt6-base-dev-tools libgl-dev
          libicu-dev libxml2-dev libsqlite3-dev sqlite3
          libgtest-dev libgmock-dev libbenchmark-dev
          fonts-wqy-zenhei xvfb xauth clang-format)

install_missing() {
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get install -y --no-install-recommends "${missing[@]}" ||
        { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "${missing[@]}"; }
}

configure_and_build() {
    local dir=$1; shift
    cmake -S "$root" -B "$dir" -G Ninja "$@"
    cmake --build "$dir" -j "$jobs"
}

run_tests() {
    local dir=$1
    (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs")
}

cmd=${1:-test}
[ $# -gt 0 ] && shift
case "$cmd" in
    build)
        install_missing
        configure_and_build "$root/build"
        ;;
    check)
        install_missing
        "$root/tools/check-format.sh"
        "$root/tools/check-layers.sh"
        ;;
    test)
        install_missing
        configure_and_build "$root/build"
        run_tests "$root/build"
        ;;
    test-asan)
        install_missing
        configure_and_build "$root/build-asan" -DKOVI_SANITIZE=ON -DKOVI_BUILD_BENCHMARKS=OFF \
            -DCMAKE_BUILD_TYPE=Debug
        ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:suppressions=$root/tools/asan.supp" \
        LSAN_OPTIONS="suppressions=$root/tools/lsan.supp" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
            run_tests "$root/build-asan"
        ;;
    run)
        install_missing
        configure_and_build "$root/build"
        exec "$root/tools/run-demo.sh" "$root/build" "$@"
        ;;
    *)
        echo "usage: tools/dev.sh {test|test-asan|run|build|check}" >&2
        exit 2
        ;;
esac
