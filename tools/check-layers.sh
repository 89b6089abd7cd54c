#!/usr/bin/env bash
# Holds the layering of the tree by its includes: every #include "x/..." of a tracked source must
# point down (or stay in its own folder), and Qt stays behind the platform's screens.
#   - platform/<area> includes only its own area and the areas its CMakeLists.txt USES
#     (transitively); the order itself is platform/CMakeLists.txt's.
#   - the module layers foundation < datalayer < controls < forms < program include the platform
#     and the layers below them; the platform includes none of them.
#   - appserver/ stands on the platform only; host/ on the platform, the app server's data access
#     and the one host-interface header forms/DLLBaseCtrller.h.
#   - tests/<x> and bench/<x> may include what <x> may, plus tests/ support and the app server
#     (the in-process server is a fixture of the module's tests); fuzz targets may include anything.
#   - no Qt header in the module layers or their tests, nor in the public headers of platform/ui
#     and platform/grids (the bridge's headers live in a detail/ folder or end in Private.h, and
#     only those two areas include them).
# Prints one line per violation and exits 1 when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."

module_layers=(foundation datalayer controls forms program)
declare -A uses=()

# USES lists from each area's CMakeLists.txt: the lines between "USES" and "LIBS" or ")".
areas=$(sed -n 's/^foreach(area \(.*\))$/\1/p' platform/CMakeLists.txt)
for area in $areas; do
    uses[$area]=$(awk '/^[[:space:]]*USES[[:space:]]*$/ {on=1; next}
                       on && /^[[:space:]]*(LIBS|SOURCES)[[:space:]]*$|^[[:space:]]*\)/ {on=0}
                       on {print $1}' "platform/$area/CMakeLists.txt" | tr '\n' ' ')
done

# The areas an area may include: itself and everything it uses, transitively.
area_closure() {
    local pending=("$1") seen=" "
    while [ ${#pending[@]} -gt 0 ]; do
        local a=${pending[0]}
        pending=("${pending[@]:1}")
        case "$seen" in *" $a "*) continue ;; esac
        seen+="$a "
        # shellcheck disable=SC2206
        pending+=(${uses[$a]:-})
    done
    echo "$seen"
}
declare -A closure=()
for area in $areas; do closure[$area]=$(area_closure "$area"); done

# What a folder of the tree may include: a list of "top" or "top/sub" prefixes.
allowed_for() {
    local path=$1 top rest sub
    top=${path%%/*}
    rest=${path#*/}
    case "$top" in
    platform)
        sub=${rest%%/*}
        local out=""
        for a in ${closure[$sub]:-}; do out+="platform/$a "; done
        echo "$out"
        ;;
    appserver) echo "platform appserver" ;;
    host) echo "platform appserver/DataAccess.h appserver host forms/DLLBaseCtrller.h" ;;
    tests | bench)
        local inner=${rest%%/*}
        if [ "$inner" = platform ]; then
            echo "$(allowed_for "$rest") tests"
        elif [ "$inner" = fuzz ]; then
            echo "*" # fuzz targets read outside input for every layer
        elif [ "$inner" = "$rest" ]; then
            echo "platform appserver tests bench"
        else
            echo "$(allowed_for "$rest/x") appserver host tests bench"
        fi
        ;;
    *)
        local out="platform" layer
        for layer in "${module_layers[@]}"; do
            out+=" $layer"
            [ "$layer" = "$top" ] && { echo "$out"; return; }
        done
        echo "*" # tools/ and anything else: not layered
        ;;
    esac
}

is_module_layer() {
    local layer
    for layer in "${module_layers[@]}"; do [ "$1" = "$layer" ] && return 0; done
    return 1
}

is_private_ui_header() {
    case "$1" in
    platform/ui/detail/* | platform/grids/detail/* | platform/ui/internal/* | platform/grids/internal/*) return 0 ;;
    platform/ui/*Private.h | platform/grids/*Private.h) return 0 ;;
    esac
    return 1
}

failures=0
report() {
    echo "$1"
    failures=$((failures + 1))
}

while IFS= read -r file; do
    dir=$(dirname "$file")
    allowed=$(allowed_for "$file")
    top=${file%%/*}
    inner=${file#*/}
    inner=${inner%%/*}
    # Module layers and their tests: no Qt at all.
    no_qt=false
    if is_module_layer "$top" || { [ "$top" = tests ] && is_module_layer "$inner"; }; then
        no_qt=true
    fi
    # Public headers of the screens: no Qt either.
    case "$file" in
    platform/ui/*.h | platform/grids/*.h) is_private_ui_header "$file" || no_qt=true ;;
    esac
    while IFS= read -r line; do
        number=${line%%:*}
        text=${line#*:}
        if [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<(Q[A-Za-z]*|qt[A-Za-z/]*)[/\>.] ]]; then
            $no_qt && report "$file:$number: Qt header in a module layer or a public header of the screens: $text"
            continue
        fi
        [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
        target=${BASH_REMATCH[1]}
        # Includes relative to the file's own folder (no folder part, or found beside it).
        if [[ $target != */* ]] || [ -e "$dir/$target" ]; then
            continue
        fi
        if is_private_ui_header "$target"; then
            case "$file" in
            platform/ui/* | platform/grids/* | tests/platform/ui/* | tests/platform/grids/*) ;;
            *) report "$file:$number: the screens' private header $target is used outside them" ;;
            esac
            continue
        fi
        [ "$allowed" = "*" ] && continue
        ok=false
        for prefix in $allowed; do
            if [ "$target" = "$prefix" ] || [[ $target == "$prefix"/* ]]; then
                ok=true
                break
            fi
        done
        $ok || report "$file:$number: includes $target, which is not below it"
    done < <(grep -n -E '^[[:space:]]*#[[:space:]]*include' "$file" || true)
done < <(git ls-files '*.h' '*.cpp')

if [ "$failures" -gt 0 ]; then
    echo "check-layers: $failures include(s) break the layering" >&2
    exit 1
fi
echo "check-layers: every include points down"
