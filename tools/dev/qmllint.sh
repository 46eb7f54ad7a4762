#!/usr/bin/env bash
# Lints every QML module with Qt's qmllint against the modules built into build/qml (the
# targets qt_add_qml_module generates), and fails on any warning that
# tools/dev/qmllint-known.txt does not list with its reason, and on a colour written as a
# literal outside the design tokens (ui/shared/Theme.qml).
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${MIRVO_BUILD_DIR:-build}
rm -f "$build_dir"/*_qmllint.json
# qmllint exits non-zero on any warning, known or not: the JSON reports are judged below,
# and a module whose report is missing shows there as files not linted.
cmake --build "$build_dir" --target all_qmllint_json -- -k 0 >"$build_dir/qmllint.log" 2>&1 || true
shopt -s nullglob
reports=("$build_dir"/*_qmllint.json)
python3 tools/dev/qmllint_check.py tools/dev/qmllint-known.txt "${reports[@]}"
