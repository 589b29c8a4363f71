#!/usr/bin/env bash
# Checks for what building and testing the door needs, and installs what is
# missing when run as root; otherwise says what to install, and how.
set -euo pipefail

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v g++ >/dev/null || need+=(g++)
command -v make >/dev/null || need+=(make)
command -v sz >/dev/null || need+=(lrzsz)  # sx, sb, sz and rz: the packet download
command -v telnet >/dev/null || need+=(telnet)  # the caller of the run over TCP
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -e /usr/include/pty.h ] || need+=(libc6-dev)
# Card numbers sealed at rest: libsodium's sealed boxes, found by pkg-config.
[ -e /usr/include/sodium.h ] || need+=(libsodium-dev)
# pkg-config also builds the example doors against the installed framework.
command -v pkg-config >/dev/null || need+=(pkg-config)
# The Debian package of the framework (cpack -G DEB) is made and looked into
# with dpkg alone, which every Debian system has: no dpkg-dev needed.
# Only one test needs tmux (the local console on a real terminal), and it
# skips itself without it: tmux is welcome, not required.
optional=()
command -v tmux >/dev/null || optional+=(tmux)

if [ "$(id -u)" -eq 0 ]; then
  wanted=("${need[@]}" "${optional[@]}")
  if [ ${#wanted[@]} -gt 0 ]; then
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${wanted[@]}"
  fi
  exit 0
fi

if [ ${#need[@]} -gt 0 ]; then
  missing="${need[*]}${optional[*]:+ ${optional[*]}}"
  {
    echo "Missing to build and test the door: $missing"
    echo "Install them with:  sudo ./setup.sh"
    echo "(which runs: apt-get install $missing)"
  } >&2
  exit 1
fi
if [ ${#optional[@]} -gt 0 ]; then
  echo "Note: tmux is not installed, so the one test of the local console on a" >&2
  echo "real terminal is skipped. To add it:  sudo ./setup.sh" >&2
fi
