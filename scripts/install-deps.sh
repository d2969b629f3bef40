#!/usr/bin/env bash
# Installs with apt-get whatever of HueCast's build and test stack is missing.
# A warm machine pays one dpkg query and nothing else.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libjpeg62-turbo-dev libtiff-dev libpng-dev zlib1g-dev libdeflate-dev
  libcurl4-openssl-dev
  liblcms2-dev liblcms2-utils
  libgtest-dev libgmock-dev
  libbenchmark-dev
  clang libclang-rt-14-dev
  python3 time
  desktop-file-utils appstream man-db dpkg-dev file lintian
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
