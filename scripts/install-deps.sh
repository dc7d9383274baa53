#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need.
# Idempotent: does nothing when everything is already installed.
set -euo pipefail
PKGS=(
  cmake ninja-build pkg-config g++ git
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6opengl6-dev qt6-qpa-plugins
  qt6-declarative-dev qt6-declarative-dev-tools
  qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-dialogs
  qml6-module-qtquick-shapes qml6-module-qt-labs-settings qml6-module-qt-labs-platform
  qml6-module-qt-labs-folderlistmodel
  qml6-module-qttest
  qt6-webengine-dev qml6-module-qtwebengine qt6-webchannel-dev qml6-module-qtwebchannel
  qt6-svg-dev qt6-image-formats-plugins
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-httpserver-dev qcoro-qt6-dev
  libmpv-dev libsqlite3-dev libssl-dev nlohmann-json3-dev zlib1g-dev
  ffmpeg mpv xvfb xauth libgl1-mesa-dri libegl-mesa0 sqlite3 dbus openssl apache2 apache2-utils
  libxcb1-dev libxcb-xfixes0-dev fonts-noto-cjk g++-mingw-w64-x86-64 python3 python3-fonttools python3-brotli
  # The test desktop: window manager, compositing manager, tray host, the pointer and keys through
  # the X server, the accessibility bus and its reader.
  openbox picom trayer xdotool at-spi2-core python3-gi gir1.2-atspi-2.0
)
# Node.js with npm comes with the machine; Debian's own nodejs is the fallback.
command -v npm >/dev/null 2>&1 || PKGS+=(nodejs npm)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
missing=$(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${PKGS[@]}" 2>&1 | grep -v '^ii ' || true)
if [ -n "$missing" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${PKGS[@]}" >/dev/null
fi
# JavaScript libraries and fonts come from npm, pinned by the committed lockfile.
if [ -f package-lock.json ] && [ ! -d node_modules ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
