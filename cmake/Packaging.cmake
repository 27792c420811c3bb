# What is installed besides the programs, and the Debian package made from the
# install rules by CPack: `cpack -G DEB` in a build directory, as
# scripts/package.sh does. The version is the project's own (project(VERSION)
# in CMakeLists.txt), so --version, the package and its changelog always agree.
#
# Under the prefix (/usr in the package):
#   bin/dlaudit, bin/dlauditm
#   share/man/man1/dlaudit.1.gz, dlauditm.1.gz (a link to it)
#   share/doc/dlaudit/copyright    the licence, in Debian's machine-readable form
#   share/doc/dlaudit/changelog.gz in Debian's changelog form
# The compressed files are made with gzip -9n, without a name or time stamp,
# so that the same sources give the same package.

set(DLAUDIT_MAINTAINER "dlaudit maintainers <dlaudit@example.org>")
set(DLAUDIT_DOC_BUILD_DIR ${PROJECT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${DLAUDIT_DOC_BUILD_DIR})

# The copyright file takes its notice and the licence text from LICENSE: the
# text as the continuation of "License:", each line indented, empty lines as ".".
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE DLAUDIT_NOTICE REGEX "^Copyright \\(c\\) ")
string(REGEX REPLACE "^Copyright \\(c\\) " "" DLAUDIT_COPYRIGHT "${DLAUDIT_NOTICE}")
file(READ ${PROJECT_SOURCE_DIR}/LICENSE DLAUDIT_LICENCE)
string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]*\n\n" "" DLAUDIT_LICENCE "${DLAUDIT_LICENCE}")
string(STRIP "${DLAUDIT_LICENCE}" DLAUDIT_LICENCE)
string(REPLACE "\n\n" "\n.\n" DLAUDIT_LICENCE "${DLAUDIT_LICENCE}")
string(REPLACE "\n" "\n " DLAUDIT_LICENCE_TEXT " ${DLAUDIT_LICENCE}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian-copyright.in ${DLAUDIT_DOC_BUILD_DIR}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian-changelog.in ${DLAUDIT_DOC_BUILD_DIR}/changelog @ONLY)

# gzip_doc(SOURCE NAME): NAME.gz in the build's doc folder, made from SOURCE.
set(DLAUDIT_GZIPPED_DOCS)
function(gzip_doc source name)
  set(target ${DLAUDIT_DOC_BUILD_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${target}
    COMMAND sh -c "gzip -9n <\"$1\" >\"$2\"" gzip_doc ${source} ${target}
    DEPENDS ${source}
    VERBATIM)
  set(DLAUDIT_GZIPPED_DOCS ${DLAUDIT_GZIPPED_DOCS} ${target} PARENT_SCOPE)
endfunction()
gzip_doc(${PROJECT_SOURCE_DIR}/doc/dlaudit.1 dlaudit.1)
gzip_doc(${DLAUDIT_DOC_BUILD_DIR}/changelog changelog)
add_custom_target(dlaudit_docs ALL DEPENDS ${DLAUDIT_GZIPPED_DOCS})
file(CREATE_LINK dlaudit.1.gz ${DLAUDIT_DOC_BUILD_DIR}/dlauditm.1.gz SYMBOLIC)

install(FILES ${DLAUDIT_DOC_BUILD_DIR}/dlaudit.1.gz ${DLAUDIT_DOC_BUILD_DIR}/dlauditm.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${DLAUDIT_DOC_BUILD_DIR}/copyright ${DLAUDIT_DOC_BUILD_DIR}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dlaudit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "dlaudit")
set(CPACK_PACKAGE_CONTACT "${DLAUDIT_MAINTAINER}")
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
# against; without it the dependencies are stated by hand. libarchive is
# loaded by name when an archive is first read, so no link names it: it is
# stated by hand either way.
find_program(DLAUDIT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DLAUDIT_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libarchive13 (>= 3.6)")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libstdc++6 (>= 12), libtinfo6 (>= 6), libxxhash0 (>= 0.8), libarchive13 (>= 3.6), zlib1g (>= 1:1.2)")
endif()

include(CPack)
