#!/usr/bin/env bash
# scripts/deps.sh refuses a group it does not know, before it installs
# anything, and explains itself when asked.
# Usage: deps_script_test.sh BUILD/drowsmere ASSETS_DIR
set -uo pipefail
script="$(cd "$2/.." && pwd)/scripts/deps.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

status=0; err=$(bash "$script" no-such-group 2>&1 >/dev/null) || status=$?
[[ $status -eq 2 ]] || fail "an unknown group ended with $status, not 2"
grep -q "no-such-group" <<<"$err" || fail "the refusal does not name the group: $err"
# A known group beside an unknown one is no reason to go ahead.
status=0; bash "$script" bench no-such-group >/dev/null 2>&1 || status=$?
[[ $status -eq 2 ]] || fail "a known and an unknown group ended with $status, not 2"
status=0; out=$(bash "$script" --help) || status=$?
[[ $status -eq 0 ]] || fail "--help ended with $status"
grep -q "^Usage: scripts/deps.sh GROUP" <<<"$out" || fail "--help gives no usage line: $out"
grep -q "package" <<<"$out" || fail "--help does not list the groups"
status=0; bash "$script" >/dev/null 2>&1 || status=$?
[[ $status -eq 2 ]] || fail "no group at all ended with $status, not 2"
echo "ok"
