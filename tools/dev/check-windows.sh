#!/usr/bin/env bash
# Compiles the Windows-only sources with the mingw-w64 cross compiler against the Qt
# headers (syntax and types only: nothing is linked), so a slip there is caught on Linux.
# Needs the build folder's generated headers and include roots (run tools/dev/build.sh first).
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir="${MIRVO_BUILD_DIR:-build}"
qt=/usr/include/x86_64-linux-gnu/qt6
includes=(-I "$build_dir/generated" -I "$qt")
for root in "$build_dir"/include/*/; do
    includes+=(-I "$root")
done
for module in QtCore QtGui QtNetwork QtWidgets QtQml QtQuick; do
    includes+=(-I "$qt/$module")
done
includes+=(-isystem /usr/include/nlohmann -isystem /usr/include/qcoro6 -isystem /usr/include/qcoro6/qcoro)
status=0
for file in $(git ls-files '*_win.cpp'); do
    echo "windows: $file"
    x86_64-w64-mingw32-g++-posix -std=c++23 -fcoroutines -fsyntax-only -DUNICODE -D_UNICODE \
        "${includes[@]}" "$file" || status=1
done
exit $status
