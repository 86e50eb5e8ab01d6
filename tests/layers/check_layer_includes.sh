#!/usr/bin/env bash
# Each layer sees its own headers and those of the layers below it, and no
# others: an include that climbs (or reaches sideways) does not compile.
# Usage: check_layer_includes.sh CXX TABLE
# where TABLE has a line for each layer, its fields split by tabs: the
# layer, a header of its own, the layers it sees (split by spaces) and its
# include path as its library hands it on (split by colons). The build writes
# it from the layers' own lists.
set -euo pipefail
cxx=$1
table=$(realpath "$2")
# Standard input's includes are looked for in the current folder first:
# an empty one, so that only the include path decides.
empty=$(mktemp -d)
trap 'rmdir "$empty"' EXIT
cd "$empty"

declare -A sees header path
layers=()
while IFS=$'\t' read -r layer own seen dirs; do
    [[ -n "$layer" ]] || continue
    layers+=("$layer")
    header[$layer]=$own
    sees[$layer]=$seen
    path[$layer]=$dirs
done <"$table"
((${#layers[@]} > 1)) || { echo "FAIL: the table names fewer than two layers"; exit 1; }

failures=0
for layer in "${layers[@]}"; do
    IFS=: read -r -a dirs <<<"${path[$layer]}"
    flags=()
    for dir in "${dirs[@]}"; do [[ -n "$dir" ]] && flags+=("-I$dir"); done
    for other in "${layers[@]}"; do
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
((failures == 0)) && echo "each of the ${#layers[@]} layers sees only itself and the layers below it"
exit $((failures > 0))
