#!/usr/bin/env bash
# Bounded fuzz runs (libFuzzer with ASan and UBSan, clang) of the parsers that read
# outside input: Steam's loginusers.vdf and profile page, the backup file and the update
# manifest. Each target runs for FUZZ_SECONDS (default 10); a crash fails the script.
set -euo pipefail
cd "$(dirname "$0")/../.."
seconds="${FUZZ_SECONDS:-10}"
out="${MIRVO_FUZZ_DIR:-build-fuzz}"
mkdir -p "$out"
flags=(-std=c++2b -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
    -I host -I ui $(pkg-config --cflags Qt6Core))
libs=($(pkg-config --libs Qt6Core))

build() { # name sources...
    local name=$1
    shift
    clang++ "${flags[@]}" "$@" "${libs[@]}" -o "$out/$name"
}

run() { # name seeds
    mkdir -p "$out/corpus-$1"
    echo "fuzz: $1 for ${seconds}s"
    "$out/$1" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
        "$out/corpus-$1" "tests/fuzz/seeds/$2" 2>&1 | tail -2
}

build fuzz_steam tests/fuzz/fuzz_steam.cpp host/commands/steam.cpp
build fuzz_backup tests/fuzz/fuzz_backup.cpp ui/main/settings/backup/backupfile.cpp
build fuzz_manifest tests/fuzz/fuzz_manifest.cpp host/updates/manifest.cpp host/updates/version.cpp
run fuzz_steam steam
run fuzz_backup backup
run fuzz_manifest manifest
