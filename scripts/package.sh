#!/usr/bin/env bash
# Builds the Debian package of dlaudit and dlauditm (Release, without tests) in
# build-pkg/ and prints its path. Install it with: apt install ./build-pkg/dlaudit_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build-pkg
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DDLAUDIT_TESTS=OFF -DDLAUDIT_WERROR=ON >&2
cmake --build "$dir" -j "$(nproc)" >&2
rm -f "$dir"/dlaudit_*.deb
(cd "$dir" && cpack -G DEB) >&2
packages=("$dir"/dlaudit_*.deb)
package=${packages[0]}
dpkg-deb --info "$package" >/dev/null  # a package dpkg can read
echo "$package"
