# The Debian package, built by CPack (scripts/package): /usr/bin/calbrix
# stripped, the gzipped man page, and in /usr/share/doc/calbrix the
# copyright with the project's license and the font's and the changelog;
# Depends from dpkg-shlibdeps. CPack takes every time in the package from
# SOURCE_DATE_EPOCH when it is set (scripts/package sets it from the last
# commit), so the same commit gives the same bytes.

# The changelog in Debian's form, gzipped as Debian has it for a native
# package (-n: no name or time in the header).
set(package_changelog ${CMAKE_BINARY_DIR}/package/changelog.gz)
add_custom_command(
  OUTPUT ${package_changelog}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/doc/changelog > ${package_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/changelog
  COMMENT "Compressing the changelog")
add_custom_target(calbrix_changelog ALL DEPENDS ${package_changelog})
install(FILES ${package_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The copyright file: ours, then the font's license as Debian's fonts-pc
# states it (the table built into the binary is made from that font).
set(font_copyright /usr/share/doc/fonts-pc/copyright)
set(package_copyright ${CMAKE_BINARY_DIR}/package/copyright)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE mit_text)
string(REGEX REPLACE "^MIT License\n\n" "" mit_text "${mit_text}")
string(REGEX REPLACE "\n$" "" mit_text "${mit_text}")
string(REGEX REPLACE "\n\n" "\n.\n" mit_text "${mit_text}")
string(REGEX REPLACE "\n" "\n " mit_text "${mit_text}")
set(font_license "")
if(EXISTS ${font_copyright})
  file(READ ${font_copyright} font_text)
  string(REGEX MATCH "License: CC-BY-SA-4.0-Int\n[^\n]*(\n [^\n]*)*" font_license "${font_text}")
endif()
if(NOT font_license)
  set(font_license "License: CC-BY-SA-4.0-Int\n See https://creativecommons.org/licenses/by-sa/4.0/legalcode")
endif()
file(WRITE ${package_copyright}
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: calbrix

Files: *
Copyright: 2026 the calbrix authors
License: Expat

Files: usr/bin/calbrix
Copyright: 2026 the calbrix authors
           2015-2016 VileR (the font)
Comment: The glyph table built into calbrix is rasterised from the faces
 Px437 IBM VGA 9x16 and Px437 IBM MDA of The Ultimate Oldschool PC Font Pack
 (https://int10h.org/oldschool-pc-fonts/), as Debian's fonts-pc ships them,
 and is under the font's license; the rest of calbrix is under Expat.
License: Expat and CC-BY-SA-4.0-Int

License: Expat
 ${mit_text}

${font_license}
")
install(FILES ${package_copyright} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME calbrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "calbrix maintainers <maintainers@calbrix.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "programmer's calculator of the PC text screen, in a terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "A programmer's calculator from the days of DOS, on a PC of its own in software:\n\
three 32-bit registers in binary, hexadecimal, signed and unsigned decimal and\n\
octal, driven from the function keys, in any terminal; a headless mode takes\n\
key scripts and writes snapshots as text, JSON, PNG or GIF.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The folders are rwxr-xr-x, as Debian has them, whatever the umask of the
# build: CPack makes them with the umask's bits (077 gives drwx------), so
# they are set once the files are staged, before the packing.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageFolderModes.cmake)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# calbrix opens libpng and giflib itself when it first writes a picture
# (src/picture/on_demand), and libtinfo while it reads the terminal's
# description (src/host/terminal/terminfo.cpp), so dpkg-shlibdeps does not
# see them: the same dependencies as it gives for them when they are linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgif7 (>= 5.1), libpng16-16 (>= 1.6.2-1), libtinfo6 (>= 6)")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
