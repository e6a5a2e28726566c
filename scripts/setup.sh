#!/usr/bin/env bash
# Installs the Debian packages Quarvel builds, tests and runs with.
# Idempotent: packages already present are not fetched again, and
# apt-get update runs at most once per call (only when something is missing).
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev libxml2-utils python3
  # archives, text, data
  libzip-dev zlib1g-dev libfmt-dev nlohmann-json3-dev libicu-dev libmd4c-dev libstb-dev
  # network and security
  libcurl4-openssl-dev libssl-dev libsecret-1-dev
  # signing release archives (scripts/sign-update.sh) and its test
  openssl
  # window, interface, fonts
  libglfw3-dev libimgui-dev libfreetype-dev libfontconfig-dev libgl-dev
  fonts-noto-core fonts-crosextra-carlito fonts-crosextra-caladea fonts-liberation2
  fonts-material-design-icons-iconfont
  # Chinese, Japanese and Korean text: found through fontconfig when the program runs (too
  # large to build in)
  fonts-noto-cjk
  # PDF
  libmupdf-dev libjbig2dec0-dev libopenjp2-7-dev libgumbo-dev libmujs-dev libjpeg-dev libharfbuzz-dev
  # Windows metafile pictures, and the fonts their text is drawn in
  libwmf-dev fonts-urw-base35
  # GIF and WebP pictures, still and animated (the tests encode theirs with the same libraries)
  libgif-dev libwebp-dev
  # the X11 clipboard, and its tests
  libx11-dev libxfixes-dev xclip
  # headless window tests, and the input they give through the X server (XTest)
  xvfb xauth libxtst-dev
  # outside oracles of the .doc reader's tests
  antiword catdoc libgsf-bin python3
)

# Fuzzing needs clang and its runtime: scripts/setup.sh --fuzz
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "setup: installing ${#missing[@]} package(s): ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq >/dev/null
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "setup: done"
