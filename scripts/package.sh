#!/usr/bin/env bash
# Builds the Debian package of dlaudit and dlauditm (Release, without tests,
# with all of Debian's hardening flags from dpkg-buildflags) in build-pkg/ and prints
# its path. Install it with: apt install ./build-pkg/dlaudit_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/ensure-packages.sh
# dpkg-dev for dpkg-buildflags and dpkg-shlibdeps; file, which CPack uses to find the programs.
ensure_packages "${dlaudit_packages[@]}" dpkg-dev file

dir=build-pkg
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DDLAUDIT_TESTS=OFF -DDLAUDIT_WERROR=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >&2
cmake --build "$dir" -j "$(nproc)" >&2
rm -f "$dir"/dlaudit_*.deb
(cd "$dir" && cpack -G DEB) >&2
packages=("$dir"/dlaudit_*.deb)
package=${packages[0]}
dpkg-deb --info "$package" >/dev/null  # a package dpkg can read
echo "$package"
