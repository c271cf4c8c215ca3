#!/bin/sh
# Times telvane-admin seed on a scratch HOME: builds the tool optimised, creates a post office and a
# profile, seeds COUNT messages (default 100000) into one folder and prints the rate.
# Usage: [BUILD_TYPE=Release] bench/seed.sh [COUNT] [BUILD_DIR]    (not run by the tests)
# BUILD_DIR (default build-release beside the sources) is configured with BUILD_TYPE.
set -eu
count=${1:-100000}
src=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$src/build-release}
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" >/dev/null
cmake --build "$build" -j6 --target telvane-admin >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" XDG_DATA_HOME="$scratch/.local/share" \
    XDG_STATE_HOME="$scratch/.local/state"
admin="$build/tools/admin/telvane-admin"
"$admin" postoffice create "$scratch/po" >/dev/null
"$admin" profile create bench --display-name "Bench User" --post-office "$scratch/po" >/dev/null
start=$(date +%s.%N)
"$admin" seed --profile bench --folder "Bench/Seed" --count "$count" --seed 7
end=$(date +%s.%N)
size=$(du -k "$scratch/.local/share/telvane/profiles/bench/store.tlvstore" | cut -f1)
echo "seed of $count messages: $(echo "$end - $start" | bc) s wall, store file ${size} KiB"
