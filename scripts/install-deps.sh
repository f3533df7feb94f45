#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the checker need.
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
  build-essential cmake ninja-build pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev \
  zlib1g-dev libncurses-dev tmux hyperfine \
  groff-base lintian gettext \
  python3 python3-pyte arj zip unzip lhasa jlha-utils arc nomarch unar clamav clamav-daemon
