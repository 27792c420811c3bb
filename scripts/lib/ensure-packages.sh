# shellcheck shell=bash
# Sourced by the scripts that build or test dlaudit: installs the Debian
# packages they need when some are missing. As root it runs apt-get; otherwise
# it prints the one apt-get line to run and stops the script.
#   source scripts/lib/ensure-packages.sh
#   ensure_packages "${dlaudit_packages[@]}" [MORE...]

# What building dlaudit needs on Debian 12 (dlaudit_build_packages): the
# compiler and CMake, terminfo, xxHash, the JSON library, libarchive with
# pkg-config to find it, and zlib; and what testing it needs besides
# (dlaudit_packages): GoogleTest, and the tools of the whole-run tests (tmux for
# the terminal; jq for the JSON document; patch for the fix plan; groff,
# mandoc, man and col for the manual page; mkfs.fat and mtools for disk images;
# zip, unzip, lha, arj and arc for archives). A new build or test dependency
# goes here.
# shellcheck disable=SC2034 # used by the scripts that source this file
dlaudit_build_packages=(
  g++
  make
  cmake
  libncurses-dev
  libxxhash-dev
  nlohmann-json3-dev
  pkgconf
  libarchive-dev
  zlib1g-dev
)
# shellcheck disable=SC2034
dlaudit_packages=(
  "${dlaudit_build_packages[@]}"
  libgtest-dev
  libgmock-dev
  tmux
  jq
  patch
  groff-base
  mandoc
  man-db
  bsdextrautils
  dosfstools
  mtools
  zip
  unzip
  jlha-utils
  arj
  arc
)

# ensure_packages PACKAGE...: returns when every PACKAGE is installed.
ensure_packages() {
  if ! command -v dpkg-query >/dev/null; then
    echo "not a Debian system: make sure these are installed: $*" >&2
    return 0
  fi
  local missing=() package
  for package in "$@"; do
    [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null) == ii* ]] || missing+=("$package")
  done
  ((${#missing[@]} > 0)) || return 0
  if ((EUID != 0)); then
    echo "dlaudit needs these Debian packages; install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "installing ${missing[*]} ..." >&2
  {
    apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
  } </dev/null >&2 || {
    echo "could not install ${missing[*]}" >&2
    exit 1
  }
}

# offer_packages PACKAGE...: what a script can run without but measures better
# with (the benchmarks' hyperfine and GNU time). As root each missing one is
# installed; otherwise, or when that fails, the script is told to go on
# without it: returns 0 either way, and says which are missing.
offer_packages() {
  command -v dpkg-query >/dev/null || return 0
  local missing=() package
  for package in "$@"; do
    [[ $(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null) == ii* ]] || missing+=("$package")
  done
  ((${#missing[@]} > 0)) || return 0
  if ((EUID == 0)) && command -v apt-get >/dev/null; then
    echo "installing ${missing[*]} ..." >&2
    if { apt-get update -qq &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"; } \
      </dev/null >/dev/null 2>&1; then
      return 0
    fi
  fi
  echo "running without ${missing[*]} (sudo apt-get install ${missing[*]} to add them)" >&2
}
