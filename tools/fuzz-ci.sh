#!/usr/bin/env bash
# CI: builds the libFuzzer targets of tests/fuzz with clang and the sanitizers, then runs each on
# its seed corpus (regression inputs included) for a short while, several at once. Fails when a
# target crashes, leaks, times out, breaks one of its properties or makes a sanitizer report.
#   tools/fuzz-ci.sh [BUILD_DIR]      default: build-fuzz in the repository
# KOVI_JOBS: build jobs and targets run at once (default: one per core)
# KOVI_FUZZ_SECONDS: how long each target runs (default 30)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-fuzz}
jobs=${KOVI_JOBS:-$(nproc 2>/dev/null || echo 4)}
seconds=${KOVI_FUZZ_SECONDS:-30}

# What the fuzz build needs beyond tools/dev.sh's packages: clang and its sanitizer and fuzzer
# runtimes.
packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get install -y --no-install-recommends "${missing[@]}" ||
        { $sudo apt-get update && $sudo apt-get install -y --no-install-recommends "${missing[@]}"; }
fi

mapfile -t targets < <(sed -n 's/^kovi_add_fuzzer(\([a-z_]*\) .*/\1/p' "$root/tests/fuzz/CMakeLists.txt")
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DKOVI_BUILD_FUZZERS=ON -DKOVI_SANITIZE=ON -DKOVI_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs" $(printf -- '--target fuzz_%s ' "${targets[@]}")

# Generated corpora and findings stay outside the repository.
work=$(mktemp -d "${TMPDIR:-/tmp}/kovi-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
scratch=/dev/shm
[ -d "$scratch" ] && [ -w "$scratch" ] || scratch=$work

run_target() {
    local name=$1 options=(-max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048
                           -print_final_stats=0 -artifact_prefix="$work/$name-")
    case "$name" in
        format | edit_mask | date_text | filter_expression) options+=(-max_len=1024) ;;
        remote_session) options+=(-malloc_limit_mb=128) ;;
    esac
    mkdir -p "$work/corpus-$name"
    if TMPDIR=$scratch \
        ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:suppressions=$root/tools/asan.supp" \
        LSAN_OPTIONS="suppressions=$root/tools/lsan.supp" \
        UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$build/fuzz/fuzz_$name" "${options[@]}" "$work/corpus-$name" \
        "$root/tests/fuzz/corpus/$name" >"$work/$name.log" 2>&1 &&
        ! grep -q "runtime error:\|ERROR: \(Address\|Leak\|Undefined\)Sanitizer" "$work/$name.log"; then
        echo "fuzz $name: ok"
    else
        echo "fuzz $name: FAILED"
        tail -n 60 "$work/$name.log"
        return 1
    fi
}
export -f run_target
export root build work scratch seconds

printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_target {}'
