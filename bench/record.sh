#!/usr/bin/env bash
# Runs every benchmark once and writes their figures, with the machine and the date, to
# bench/RESULTS.md. Build first (bash tools/dev/build.sh); the start-up figures need Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${MIRVO_BUILD_DIR:-build}"
out=bench/RESULTS.md
{
    echo "# Recorded figures"
    echo
    echo "Written by \`bash bench/record.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC')."
    echo
    echo "Machine: $(nproc) cores ($(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs)),"
    echo "$(free -g | awk '/Mem:/ {print $2}') GB memory, $(. /etc/os-release && echo "$PRETTY_NAME"),"
    echo "Qt $(pkg-config --modversion Qt6Core), build type $(grep -m1 CMAKE_BUILD_TYPE "$build_dir/CMakeCache.txt" | cut -d= -f2)."
    echo "Figures from a machine that was doing nothing else are the ones to compare."
    for bench in bench_store bench_practice bench_overlay bench_statistics bench_backup bench_import bench_screens bench_speech; do
        echo
        echo "## $bench"
        echo
        echo '```'
        "$build_dir/bench/$bench" 2>/dev/null
        echo '```'
    done
    echo
    echo "## start-up (bench/startup.py)"
    echo
    echo '```'
    python3 bench/startup.py --binary "$build_dir/mirvo" --runs 5 2>/dev/null
    echo '```'
    echo
    echo "## memory: idle, main window, a 100,000-word library, after the close (bench/memory.py)"
    echo
    echo '```'
    python3 bench/memory.py --binary "$build_dir/mirvo" --breakdown 2>/dev/null
    echo '```'
    echo
    echo "## idle wake-ups and memory slope (bench/idle.py)"
    echo
    echo '```'
    python3 bench/idle.py --binary "$build_dir/mirvo" 2>/dev/null
    echo '```'
} > "$out.tmp"
mv "$out.tmp" "$out"
echo "wrote $out"
