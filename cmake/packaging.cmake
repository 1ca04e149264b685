# Installing kivo (cmake --install) and packing it as a Debian package
# (cpack -G DEB in a release build directory).
include(GNUInstallDirs)

# Install directories that do not exist yet are noted in the build directory
# (install_created_dirs.txt), so that cmake/uninstall.cmake removes exactly
# what the install added. Installs into the build tree (cpack's staging
# area) are not noted.
install(CODE "set(KIVO_NOTE_FILE \"${CMAKE_BINARY_DIR}/install_created_dirs.txt\")
              set(KIVO_BUILD_DIR \"${CMAKE_BINARY_DIR}\")
              set(KIVO_INSTALL_DIRS \"${CMAKE_INSTALL_BINDIR};${CMAKE_INSTALL_MANDIR}/man1;${CMAKE_INSTALL_DOCDIR}/docs/images\")")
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

install(TARGETS kivo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES doc/kivo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/design.md docs/archive-formats.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The README's pictures, under the same relative path as in the source.
file(GLOB KIVO_DOC_IMAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/docs/images/*.png)
install(FILES ${KIVO_DOC_IMAGES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs/images)

# The Debian package: kivo_VERSION_ARCH.deb, installed under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kivo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "kivo developers <kivo@localhost>")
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
80-column screen. It tags, deletes, views and runs files, packs them into ZIP
and ARC archives and lists and extracts ZIP, QWK, REP and ARC archives.")
include(CPack)
