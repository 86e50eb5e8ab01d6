#!/usr/bin/env bash
# docs/toolkit.md describes every call, global and record the toolkit's
# headers declare: a new call without its entry in the reference fails here.
# Usage: toolkit_reference_test.sh BUILD/drowsmere ASSETS_DIR
set -euo pipefail
root=$(cd "$2/.." && pwd)
reference="$root/docs/toolkit.md"
headers=("$root"/src/toolkit/*.h)

# Declarations, comment lines left out: calls (a name before "("), globals
# ("extern ... name;") and records ("struct Name").
names=$(
    {
        grep -hv '^\s*//' "${headers[@]}" | grep -oP '^[\w:<>\s\*&\[\]]*?\b\K\w+(?=\()'
        grep -hoP '^extern [^;]*?\b\K\w+(?=;|\[)' "${headers[@]}"
        grep -hoP '^struct \K\w+' "${headers[@]}"
    } | sort -u
)
[[ $(wc -w <<<"$names") -ge 50 ]] || { echo "FAIL: found only $(wc -w <<<"$names") names in the headers"; exit 1; }

missing=0
for name in $names; do
    if ! grep -q "\`$name\b" "$reference"; then
        echo "FAIL: docs/toolkit.md does not describe $name"
        missing=$((missing + 1))
    fi
done
((missing == 0)) && echo "all $(wc -w <<<"$names") names of the toolkit are in the reference"
exit $((missing > 0))
