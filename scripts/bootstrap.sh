#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the launcher need.
# Does nothing (and needs no network) when every package is already there.
set -euo pipefail

# tandorel-cli opens ICU, libzip, libxlsxwriter, expat and libxml2 at their first use, by
# the names of the libraries it was built against; each -dev package below depends on the
# very runtime package that holds them (libicu72, libzip4, ...), so they stay installed.
packages=(
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev libqt6opengl6-dev libgl-dev qt6-translations-l10n
    libicu-dev libfontconfig-dev libfreetype-dev libxlsxwriter-dev libzip-dev zipcmp zipmerge ziptool libexpat1-dev libxml2-dev zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64 nsis xz-utils
    fonts-noto-cjk xvfb xauth xdg-user-dirs liblnk-utils poppler-utils
    python3 python3-xlrd python3-xlwt python3-openpyxl python3-olefile
    default-jre-headless libapache-poi-java
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "bootstrap: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
