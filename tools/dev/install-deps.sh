#!/usr/bin/env bash
# Installs what Mirvo needs to build, run and test on Debian 12. Run as root.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ pkg-config
    # the Debian package: dpkg-shlibdeps and file(1) for CPack
    dpkg-dev file
    qt6-base-dev qt6-declarative-dev qt6-multimedia-dev qt6-svg-dev libxcb-keysyms1-dev
    libsqlite3-dev qcoro-qt6-dev nlohmann-json3-dev libsodium-dev qt6-speech-dev
    # run
    qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtqml-workerscript
    qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
    qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
    qml6-module-qtmultimedia gstreamer1.0-plugins-base gstreamer1.0-plugins-good
    # the system voice: Flite speaks in-process, no speech daemon
    qt6-speech-flite-plugin
    # faces for the scripts the embedded fonts lack (Chinese, Japanese, Korean, Arabic)
    fonts-noto-core fonts-noto-cjk
    # test
    python3 clang-format qt6-declarative-dev-tools qml6-module-qttest xvfb x11-utils xdotool wmctrl imagemagick icewm xcompmgr minisign
    # a private sound server with a null sink, recorded and measured by the speech test
    pulseaudio pulseaudio-utils sox
    # the Windows sources are compiled (syntax only) with the cross compiler
    g++-mingw-w64-x86-64-posix
    # bounded fuzz runs (libFuzzer)
    clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
