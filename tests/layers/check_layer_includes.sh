#!/usr/bin/env bash
# Each layer sees its own headers and those of the layers below it, and no
# others: an include that climbs (or reaches sideways) does not compile.
# Usage: check_layer_includes.sh CXX LAYER INCLUDE_DIRS [LAYER INCLUDE_DIRS...]
# where INCLUDE_DIRS is the layer's include path as its library hands it on,
# separated by colons.
set -euo pipefail
cxx=$1
shift

# The layers below each one, as the program is meant to be built.
declare -A sees=(
    [pc]="pc"
    [toolkit]="pc toolkit"
    [effects]="pc toolkit effects"
    [show]="pc toolkit effects show"
    [tour]="pc toolkit tour"
    [monitor]="pc monitor"
    [host]="pc monitor host"
)
# A header of each layer that stands on its own.
declare -A header=(
    [pc]="pc/timeline.h"
    [toolkit]="toolkit/random.h"
    [effects]="effects/wobble.h"
    [show]="show/show.h"
    [tour]="tour/tour.h"
    [monitor]="monitor/frame_change.h"
    [host]="host/program.h"
)

failures=0
while (($# >= 2)); do
    layer=$1
    IFS=: read -r -a dirs <<<"$2"
    shift 2
    flags=()
    for dir in "${dirs[@]}"; do [[ -n "$dir" ]] && flags+=("-I$dir"); done
    for other in "${!header[@]}"; do
        expected=fails
        [[ " ${sees[$layer]} " == *" $other "* ]] && expected=compiles
        if printf '#include "%s"\n' "${header[$other]}" | "$cxx" -std=c++20 -fsyntax-only -x c++ - "${flags[@]}" 2>/dev/null; then
            got=compiles
        else
            got=fails
        fi
        if [[ $got != "$expected" ]]; then
            echo "FAIL: in layer $layer, #include \"${header[$other]}\" $got; it should be that it $expected"
            failures=$((failures + 1))
        fi
    done
done
((failures == 0)) && echo "every layer sees only itself and the layers below it"
exit $((failures > 0))
