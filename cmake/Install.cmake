# What `cmake --install` puts where, and the packages `cpack` makes of it.
#
# A native (Linux) tree installs the programs, the shipping stub, a desktop
# entry and the documentation:
#   PREFIX/bin/brindle, brindle-cli, brindle-pack
#   PREFIX/share/brindle/stub/brindle.exe     the stub brindle-pack packs with
#   PREFIX/share/applications/brindle.desktop "Install with Brindle" for .exe
#   PREFIX/share/doc/brindle/                 README.md and docs/
# and cpack makes a .tar.gz and a .deb of it.
#
# A Windows tree (the win32 preset) installs the mod authors' download:
# brindle-pack.exe with the stub brindle.exe beside it (where it looks
# first after --stub and BRINDLE_STUB), brindle-cli.exe to look into
# packages, and the manifest guide; cpack makes a .zip of it.

include(GNUInstallDirs)

set(CPACK_PACKAGE_NAME brindle)
set(CPACK_PACKAGE_VENDOR "The Brindle developers")
set(CPACK_PACKAGE_CONTACT "The Brindle developers <brindle@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Self-contained installer for game modifications")
set(CPACK_PACKAGE_DESCRIPTION
  "Brindle installs a game modification packed as one Windows program (an
installer with its payload appended) into a game folder, Wine and Proton
prefixes included, and uninstalls it again. brindle opens a package's
installer window; brindle-cli installs, inspects, plans and verifies
packages without one; brindle-pack builds packages from a folder and a
JSON manifest.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_README "${PROJECT_SOURCE_DIR}/README.md")
set(CPACK_STRIP_FILES ON)

# The packer is built for Windows only in the shipping (win32) tree.
set(brindle_installed_programs brindle brindle-cli)
if(TARGET brindle-pack)
  list(APPEND brindle_installed_programs brindle-pack)
endif()

if(WIN32)
  install(TARGETS ${brindle_installed_programs} RUNTIME DESTINATION .)
  install(FILES "${PROJECT_SOURCE_DIR}/docs/package-manifest.md" DESTINATION .)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(CPACK_SYSTEM_NAME win32)
  else()
    set(CPACK_SYSTEM_NAME win64)
  endif()
  set(CPACK_GENERATOR ZIP)
  # One top folder in the archive, named for the package and its version.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # Cross builds have no host strip for Windows images; the win32 preset
  # links them stripped already.
  set(CPACK_STRIP_FILES OFF)
else()
  install(TARGETS ${brindle_installed_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The stub comes from a 32-bit Windows build tree; an install without it
  # still works, and brindle-pack then says where to get one.
  if(EXISTS "${BRINDLE_STUB}")
    message(STATUS "The install carries the stub ${BRINDLE_STUB}")
  else()
    message(STATUS "No stub at ${BRINDLE_STUB} (build the win32 preset, or set BRINDLE_STUB): "
                   "an install made now carries none")
  endif()
  install(FILES "${BRINDLE_STUB}" DESTINATION ${CMAKE_INSTALL_DATADIR}/brindle/stub RENAME brindle.exe OPTIONAL)
  install(FILES "${PROJECT_SOURCE_DIR}/programs/brindle/brindle.desktop"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/brindle)
  install(DIRECTORY "${PROJECT_SOURCE_DIR}/docs/" DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/brindle/docs)

  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # The libraries the programs link (SQLite, SDL2, libcurl, OpenSSL, and
  # the picture decoders libjpeg-turbo, libpng and giflib) as
  # dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Games in Wine prefixes: their registry is read through `wine reg`.
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "wine")
endif()

include(CPack)
