#!/usr/bin/env bash
# Installs the Debian packages a build needs (and, with --tests, those the tests need) if missing.
set -euo pipefail

# dpkg-dev and file: cpack -G DEB finds the runtime packages the game needs with them.
# libstb-dev: the replay tool writes PNG pictures (the store screenshots) with it, and F12 in the game.
# libboost-dev, libsqlite3-dev, libpq-dev, libssl-dev, nlohmann-json3-dev, libseccomp-dev: the board
# service (Linux only); libseccomp-dev sandboxes the check of each submitted run; libcpp-httplib-dev:
# the replay tool's --submit.
packages=(build-essential cmake pkg-config libsdl2-dev libsdl2-mixer-dev dpkg-dev file libstb-dev
          libcpp-httplib-dev libsqlite3-dev libpq-dev libssl-dev nlohmann-json3-dev libboost-dev libseccomp-dev)
if [[ "${1:-}" == "--tests" ]]; then
  # openbox: a window manager for the full-screen and resized-window tests.
  # postgresql: the server of the board's throw-away databases (its client psql as well).
  # systemd and curl: the board's package test (systemd-sysusers, systemd-analyze, /healthz).
  # googletest: its sources, built with mingw-w64 for the Windows gamepad test under Wine.
  packages+=(libgtest-dev libgmock-dev googletest libbenchmark-dev zlib1g-dev python3 xvfb xauth xdotool x11-apps x11-utils openbox
             imagemagick valgrind clang-14 libclang-rt-14-dev
             desktop-file-utils appstream man-db lintian flatpak-builder postgresql systemd curl)
fi

exec bash "$(dirname "$0")/install-missing.sh" "${packages[@]}"
