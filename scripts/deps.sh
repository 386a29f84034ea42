#!/usr/bin/env bash
# Installs the Debian packages that are missing for the given purpose:
#   deps.sh build   what building and running the program needs
#   deps.sh test    that, plus what the test suite needs
set -euo pipefail

build_pkgs=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libblkid-dev libfontconfig-dev
  fonts-dejavu-core
)
test_pkgs=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  openssh-server openssh-client sshfs fuse3 e2fsprogs util-linux
  ntfs-3g exfat-fuse exfatprogs
  xvfb x11-utils xauth xdotool xclip libx11-dev openbox iproute2 procps
  strace locales python3
  dbus-daemon dbus-bin at-spi2-core python3-pyatspi
  desktop-file-utils appstream lintian dpkg-dev man-db
)

want=("${build_pkgs[@]}")
if [ "${1:-build}" = test ]; then
  want+=("${test_pkgs[@]}")
fi

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
fi
# sudo would drop it from the environment
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
