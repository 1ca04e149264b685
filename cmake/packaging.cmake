# Installing kivo (cmake --install) and packing it as a Debian package
# (cpack -G DEB in a release build directory).
include(GNUInstallDirs)

# Install directories that do not exist yet are noted in the build directory
# (install_created_dirs.txt), so that cmake/uninstall.cmake removes exactly
# what the install added. Installs into the build tree (cpack's staging
# area) are not noted.
install(CODE "set(KIVO_NOTE_FILE \"${CMAKE_BINARY_DIR}/install_created_dirs.txt\")
              set(KIVO_BUILD_DIR \"${CMAKE_BINARY_DIR}\")
              set(KIVO_INSTALL_DIRS \"${CMAKE_INSTALL_BINDIR};${CMAKE_INSTALL_MANDIR}/man1;${CMAKE_INSTALL_DOCDIR}/docs/images;${CMAKE_INSTALL_DATADIR}/bash-completion/completions\")")
install(CODE [[
  string(FIND "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}" "${KIVO_BUILD_DIR}/" in_build)
  if(NOT in_build EQUAL 0)
    set(created "")
    if(EXISTS "${KIVO_NOTE_FILE}")
      file(STRINGS "${KIVO_NOTE_FILE}" created)
    endif()
    foreach(rel ${KIVO_INSTALL_DIRS})
      # Noted without DESTDIR, as install_manifest.txt notes the files.
      set(dir "${CMAKE_INSTALL_PREFIX}/${rel}")
      while(NOT EXISTS "$ENV{DESTDIR}${dir}" AND NOT dir STREQUAL "/" AND NOT dir STREQUAL "")
        list(APPEND created "${dir}")
        get_filename_component(dir "${dir}" DIRECTORY)
      endwhile()
    endforeach()
    list(REMOVE_DUPLICATES created)
    list(JOIN created "\n" text)
    file(WRITE "${KIVO_NOTE_FILE}" "${text}\n")
  endif()
]])

# The manual page and the changelog go in gzipped (-n: no name or time
# stamp inside, so a rebuild gives the same bytes); the Debian copyright file
# is made from LICENSE.
set(KIVO_GZIPPED ${CMAKE_BINARY_DIR}/gz)
add_custom_command(OUTPUT ${KIVO_GZIPPED}/kivo.1.gz ${KIVO_GZIPPED}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KIVO_GZIPPED}
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/doc/kivo.1 > ${KIVO_GZIPPED}/kivo.1.gz
  COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/doc/changelog > ${KIVO_GZIPPED}/changelog.gz
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/kivo.1 ${PROJECT_SOURCE_DIR}/doc/changelog
  COMMENT "Compressing the manual page and the changelog" VERBATIM)
add_custom_target(kivo_docs ALL DEPENDS ${KIVO_GZIPPED}/kivo.1.gz ${KIVO_GZIPPED}/changelog.gz)
add_dependencies(kivo kivo_docs)

# The copyright file in Debian's machine-readable form: the notice of LICENSE
# as its Copyright field and the permission text below it, each line indented
# by one blank and each empty line a lone ".".
file(READ ${PROJECT_SOURCE_DIR}/LICENSE KIVO_LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${KIVO_LICENSE}")
set(KIVO_COPYRIGHT_HOLDERS "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^[^\n]*\n\n[^\n]*\n\n" "" KIVO_LICENSE_TEXT "${KIVO_LICENSE}")
string(STRIP "${KIVO_LICENSE_TEXT}" KIVO_LICENSE_TEXT)
string(REPLACE "\n\n" "\n.\n" KIVO_LICENSE_TEXT "${KIVO_LICENSE_TEXT}")
string(REPLACE "\n" "\n " KIVO_LICENSE_TEXT "${KIVO_LICENSE_TEXT}")
file(WRITE ${CMAKE_BINARY_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: kivo

Files: *
Copyright: ${KIVO_COPYRIGHT_HOLDERS}
License: Expat
 ${KIVO_LICENSE_TEXT}
")

install(TARGETS kivo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (cmake --install --strip, and the package) also drops
# the sections a program does not need at run time, as Debian's own builds do.
install(CODE "set(KIVO_INSTALLED_PROGRAM \"${CMAKE_INSTALL_BINDIR}/kivo\")
              set(KIVO_STRIP \"${CMAKE_STRIP}\")")
install(CODE [[
  if(CMAKE_INSTALL_DO_STRIP AND KIVO_STRIP)
    execute_process(COMMAND "${KIVO_STRIP}" --strip-unneeded --remove-section=.comment --remove-section=.note
                            "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KIVO_INSTALLED_PROGRAM}"
                    RESULT_VARIABLE stripped)
    if(NOT stripped EQUAL 0)
      message(FATAL_ERROR "strip failed on ${KIVO_INSTALLED_PROGRAM}")
    endif()
  endif()
]])
install(FILES ${KIVO_GZIPPED}/kivo.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md ${CMAKE_BINARY_DIR}/copyright ${KIVO_GZIPPED}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/design.md docs/archive-formats.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The README's pictures, under the same relative path as in the source.
file(GLOB KIVO_DOC_IMAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/images/*.png)
install(FILES ${KIVO_DOC_IMAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/images)
install(FILES contrib/bash-completion/kivo DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
# Lintian's notes on the package (see the README) belong to a system
# package only, not to an install under /usr/local.
install(CODE "set(KIVO_LINTIAN_OVERRIDES \"${PROJECT_SOURCE_DIR}/cmake/lintian-overrides\")")
install(CODE [[
  if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    file(INSTALL "${KIVO_LINTIAN_OVERRIDES}" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/lintian/overrides"
         RENAME kivo)
  endif()
]])

# The Debian package: kivo_VERSION_ARCH.deb, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The package's maintainer: whoever builds a package for others sets their
# own name and address here.
set(KIVO_MAINTAINER "kivo developers <kivo@example.org>" CACHE STRING
    "Maintainer of the Debian package: a name and a mail address")
if(KIVO_MAINTAINER MATCHES "@(localhost|[^.>]+)>?$")
  message(FATAL_ERROR "KIVO_MAINTAINER needs an address on a real mail host, not ${KIVO_MAINTAINER}")
endif()
set(CPACK_PACKAGE_CONTACT "${KIVO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keyboard-driven file manager and archive browser for the text terminal")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries kivo links (ncursesw, tinfo, libc) become Depends;
# libarchive, which kivo loads when an archive of its formats is first opened,
# is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libarchive13 (>= 3.6)")
# The archivers and the pager kivo hands work to.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "unzip, zip, arc, less")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "\
kivo shows the directory tree of DOS-style drives mapped onto host
directories, the files of the selected directory and a status line on one
80-column screen. It tags, deletes, views and runs files and packs them into
ZIP and ARC archives. It lists, extracts and views the members of ZIP, QWK,
REP and ARC archives, of tarballs in every compression (gzip, bzip2, xz,
lzma, zstd, compress) and of 7z, RAR, LHA, ISO 9660, cpio, xar and cab
archives, these last through libarchive in kivo itself.")
include(CPack)
