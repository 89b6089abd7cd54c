#!/usr/bin/env bash
# Every tracked C++ source is formatted with the project's .clang-format; prints the files that
# are not and exits 1. `tools/check-format.sh --fix` formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 1; }
if [ "${1:-}" = "--fix" ]; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format -i
    exit 0
fi
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
if ! git ls-files -z '*.cpp' '*.h' |
    xargs -0 -r -P "$(nproc)" -n 40 clang-format --dry-run -Werror 2>"$errors"; then
    grep -E '^[^ ]+:[0-9]+:[0-9]+: error' "$errors" | cut -d: -f1 | sort -u |
        sed 's/$/: not formatted (tools\/check-format.sh --fix)/'
    echo "check-format: the files above differ from .clang-format" >&2
    exit 1
fi
echo "check-format: every source follows .clang-format"
