#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks for building and testing: as root
# directly, otherwise through sudo.
set -euo pipefail
packages=(cmake g++ ninja-build pkg-config ccache python3 libgtest-dev libgmock-dev libbenchmark-dev
          libexpat1-dev libssl-dev zlib1g-dev libicu-dev tzdata
          clang libclang-rt-14-dev clang-format
          libcairo2-dev libpango1.0-dev fonts-dejavu-core fonts-dejavu-extra
          libx11-dev xvfb xauth openbox libasound2-dev
          libxtst-dev libxss-dev libxcursor-dev libxfixes-dev libxext-dev libxrandr-dev
          libtiff-dev
          dosfstools fusefat  # tests: a file system without hard links
          xdg-utils)  # run time only: the desktop's opener of URLs and documents
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -gt 0 ] || exit 0
echo "Installing: ${missing[*]}"
by_hand() {
  echo "$1" >&2
  echo "Install them as root:  apt-get update && apt-get install -y ${missing[*]}" >&2
  echo "then run this command again." >&2
  exit 1
}
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 ||
    by_hand "These packages are missing; installing them needs root, and sudo is not there."
  sudo=(sudo)
fi
{ "${sudo[@]}" apt-get update -qq &&
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"; } ||
  by_hand "Installing the packages failed."
