#!/usr/bin/env bash
# Installs what is missing, builds Mirvo, lints its QML and runs every test (unit, content,
# end to end).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/dev/install-deps.sh
bash tools/dev/build.sh
bash tools/dev/qmllint.sh
ctest --test-dir "${MIRVO_BUILD_DIR:-build}" --output-on-failure
