#!/usr/bin/env bash
# Installs what is missing, builds Mirvo and starts it.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash tools/dev/install-deps.sh
bash tools/dev/build.sh
exec "${MIRVO_BUILD_DIR:-build}/mirvo"
