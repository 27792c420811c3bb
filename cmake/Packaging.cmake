# The Debian package of both programs and their manual page, made from the
# install rules by CPack: `cpack -G DEB` in a build directory, as
# scripts/package.sh does. The version is the project's own (project(VERSION)
# in CMakeLists.txt), so --version and the package always agree.
#
# The package installs under /usr: /usr/bin/dlaudit, /usr/bin/dlauditm,
# /usr/share/man/man1/dlaudit.1 and dlauditm.1 (a link to it).

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dlaudit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "dlaudit")
set(CPACK_PACKAGE_CONTACT "dlaudit maintainers <dlaudit@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audit a bulletin board's download area against its listings")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # dlaudit_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The long description; the summary above is its first line in the package.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "dlaudit catalogues every file on the drives of a bulletin board laid out with
drive letters and 8.3 names, reads the board's listing files (DIR01-DIR98,
DIR99, BBSYSTEM) and reports every listed file that is not on disk, every file
listed twice and every file that no listing names, on the printer, into
BBS.ERR or on the screen. dlauditm is the same audit with its catalogue in
memory, for boards of up to 1500 files.")

# dpkg-shlibdeps (dpkg-dev) reads the libraries the programs really link
# against; without it the dependencies are stated by hand.
find_program(DLAUDIT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DLAUDIT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12), libtinfo6 (>= 6)")
endif()

include(CPack)
