# Sourced by the benchmark scripts: sets `root` and `build` (a Release build
# of its own, build-bench/ unless DROWSMERE_BENCH_BUILD names another) and
# gives `release_build "GROUP..." TARGET...`, which makes sure the Debian
# packages of those groups are there and builds the targets.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${DROWSMERE_BENCH_BUILD:-$root/build-bench}

release_build() {
    local groups=$1
    shift
    # shellcheck disable=SC2086  # the groups are words of their own
    "$root/scripts/deps.sh" bench $groups
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDROWSMERE_TESTS=OFF -DDROWSMERE_BENCH=ON >/dev/null
    cmake --build "$build" --target "$@" -j"${JOBS:-4}" >/dev/null
}
