# shellcheck shell=bash
# Sourced by the scripts that build or test dlaudit: installs the Debian
# packages they need when some are missing. As root it runs apt-get; otherwise
# it prints the one apt-get line to run and stops the script.
#   source scripts/lib/ensure-packages.sh
#   ensure_packages "${dlaudit_packages[@]}" [MORE...]

# What building and testing dlaudit needs on Debian 12: the compiler and CMake,
# terminfo, xxHash, GoogleTest, and the tools of the whole-run tests (tmux for the
# terminal; groff, mandoc, man and col for the manual page; mkfs.fat and mtools
# for disk images). A new build or test dependency goes here.
# shellcheck disable=SC2034 # used by the scripts that source this file
dlaudit_packages=(
  g++
  make
  cmake
  libncurses-dev
  libxxhash-dev
  libgtest-dev
  libgmock-dev
  tmux
  groff-base
  mandoc
  man-db
  bsdextrautils
  dosfstools
  mtools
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
