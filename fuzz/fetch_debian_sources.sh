#!/usr/bin/env bash
# Fetches Debian's own source packages (with Debian's patches applied) into a
# folder of the build, so the fuzzers can compile the decoders they feed with
# coverage instrumentation.
#
#   fuzz/fetch_debian_sources.sh DEST PACKAGE...
#
# Each PACKAGE is unpacked as DEST/PACKAGE (the version the machine's archive
# has for this release). apt runs with a configuration of its own under
# DEST/apt: the source entries are the machine's own Debian entries turned
# into deb-src ones and signed by Debian's archive key, so nothing of the
# machine's apt setup is changed and nothing but Debian's archive is asked.
# A package already unpacked is left as it is.
set -euo pipefail

if [[ $# -lt 2 ]]; then
    echo "usage: $0 DEST PACKAGE..." >&2
    exit 2
fi
dest=$(realpath -m "$1")
shift
mkdir -p "$dest"

wanted=()
for package in "$@"; do
    [[ -f "$dest/$package/.unpacked" ]] || wanted+=("$package")
done
[[ ${#wanted[@]} -eq 0 ]] && exit 0

command -v dpkg-source >/dev/null || {
    echo "$0: dpkg-source is missing (scripts/deps.sh fuzz installs it)" >&2
    exit 1
}
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
[[ -r $keyring ]] || { echo "$0: Debian's archive keyring $keyring is missing" >&2; exit 1; }

# shellcheck disable=SC1091
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
[[ -n $codename ]] || { echo "$0: this machine names no Debian release" >&2; exit 1; }

apt_dir="$dest/apt"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
sources="$apt_dir/sources.list"
# The release and its point-release updates, main only, from the archives
# the machine's own apt entries name (one-line and deb822 files alike):
# others the machine may know are not asked. The security archive is left
# out too: it lists sources whose files mirrors often do not carry, and a
# point release takes its fixes in.
machine_entries() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -r $file ]] || continue
        # deb [options] URI SUITE COMPONENT...
        sed -e 's/#.*//' -e 's/\[[^]]*\]//' "$file" |
            awk '$1 == "deb" { for (i = 4; i <= NF; ++i) print $2, $3, $i }'
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -r $file ]] || continue
        awk '
            function flush() {
                if (types ~ /(^| )deb( |$)/ && enabled != "no")
                    for (u in uris) for (s in suites) for (c in comps) print uris[u], suites[s], comps[c]
                types = ""; enabled = ""; delete uris; delete suites; delete comps
            }
            /^[[:space:]]*#/ { next }
            /^[[:space:]]*$/ { flush(); next }
            {
                key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
                if (key == "types") types = $0
                else if (key == "enabled") enabled = tolower($0)
                else if (key == "uris") split($0, uris, " ")
                else if (key == "suites") split($0, suites, " ")
                else if (key == "components") split($0, comps, " ")
            }
            END { flush() }' "$file"
    done
}
machine_entries |
    awk -v release="$codename" -v key="$keyring" '
        $1 ~ /^https?:/ && ($2 == release || $2 == release "-updates") && $3 == "main" {
            uri = $1; sub(/\/+$/, "", uri)
            print "deb-src [signed-by=" key "] " uri "/ " $2 " main"
        }' | sort -u >"$sources"
[[ -s $sources ]] || { echo "$0: the machine's apt knows no Debian $codename archive" >&2; exit 1; }

apt_private=(
    -o Dir::Etc::SourceList="$sources"
    -o Dir::Etc::SourceParts="$apt_dir/parts"
    -o Dir::State::Lists="$apt_dir/lists"
    -o Dir::Cache="$apt_dir/cache"
    -o Debug::NoLocking=true
    -o APT::Sandbox::User=root
)
apt-get "${apt_private[@]}" -qq update

# The version the machine has installed comes first (its headers and ours
# then agree); a mirror may lack some versions' files, so the others the
# archive lists are tried after it.
versions_of() {
    local package=$1
    dpkg-query -W -f='${source:Package} ${source:Version}\n' 2>/dev/null |
        awk -v p="$package" '$1 == p { print $2 }' | sort -u
    apt-cache "${apt_private[@]}" showsrc "$package" 2>/dev/null | awk '/^Version: / { print $2 }'
}

for package in "${wanted[@]}"; do
    work="$dest/.fetch-$package"
    rm -rf "$dest/$package"
    fetched=
    for version in $(versions_of "$package" | awk '!seen[$0]++'); do
        rm -rf "$work"
        mkdir -p "$work"
        if (cd "$work" && apt-get "${apt_private[@]}" -qq source "$package=$version" >/dev/null 2>&1); then
            fetched=$version
            break
        fi
    done
    unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -n 1)
    if [[ -z $fetched || -z $unpacked ]]; then
        echo "$0: no version of the source package $package could be fetched" >&2
        exit 1
    fi
    mv "$unpacked" "$dest/$package"
    rm -rf "$work"
    echo "$fetched" >"$dest/$package/.unpacked"
    echo "fetched $package $fetched"
done
