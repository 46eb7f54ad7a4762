#!/usr/bin/env bash
# Builds the Debian package from the build folder, installs it on this machine and starts
# the installed program under Xvfb (tray icon, seeded store, clean quit). Run as root.
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir="${MIRVO_BUILD_DIR:-build}"
rm -f "$build_dir"/mirvo_*.deb
(cd "$build_dir" && cpack -G DEB)
package=$(ls "$build_dir"/mirvo_*.deb)
apt-get install -y --no-install-recommends "./$package"
python3 tests/e2e/test_installed.py
