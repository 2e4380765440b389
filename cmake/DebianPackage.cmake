# SPDX-License-Identifier: GPL-3.0-or-later
# `cpack -G DEB` in the build folder makes two packages from what
# `cmake --install` puts in place, one per install component:
#   keswold-cli_<version>_<arch>.deb  component cli: the command, its manual
#                                     page and completions; no Qt, for servers
#   keswold_<version>_<arch>.deb      component window: the window, which
#                                     depends on keswold-cli of the same version
# A build without the window (KESWOLD_BUILD_WINDOW=OFF) makes keswold-cli alone.
# dpkg-shlibdeps works out the libraries each program links; what it cannot
# see (fonts, libraries opened with dlopen) is named in the package's list
# below: add to KESWOLD_CLI_DEPENDS or KESWOLD_WINDOW_DEPENDS, one entry a
# package, and nothing else needs to change.
# libxcrypt, which keswold-cli opens for --hash only.
set(KESWOLD_CLI_DEPENDS libcrypt1)
set(KESWOLD_CLI_RECOMMENDS "libxkbcommon0 (>= 1.0.0)" "libxkbregistry0 (>= 1.0.0)" libcairo2
    libfreetype6 libqrencode4 "libpaper2 | libpaper1" "libssl3t64 | libssl3"
    "libunistring5 | libunistring2")
# The faces --slips draws in.
list(APPEND KESWOLD_CLI_RECOMMENDS fonts-dejavu-core)
# The faces the list, the fields and the rest of the window are drawn in, and
# the command the window's package holds nothing of.
set(KESWOLD_WINDOW_DEPENDS "keswold-cli (= ${PROJECT_VERSION})" fonts-ocr-a fonts-dejavu-core)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(KESWOLD_BUILD_WINDOW)
    list(APPEND CPACK_COMPONENTS_ALL window)
endif()
set(CPACK_PACKAGE_NAME keswold)
set(CPACK_PACKAGE_VENDOR Dunmarrow)
set(CPACK_PACKAGE_CONTACT "Dunmarrow <keswold@dunmarrow.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://dunmarrow.example/keswold/")
# The first line of each description is its package's summary (with no
# CPACK_PACKAGE_DESCRIPTION_SUMMARY, CPack puts none of its own before it).
# Debian shows the description as it is, so its lines are kept short.
string(JOIN "\n" CPACK_DEBIAN_WINDOW_DESCRIPTION
       "makes batches of random passwords in a window"
       "Keswold is a small desktop program that makes batches of random passwords."
       "You choose the kinds of characters (upper-case and lower-case letters,"
       "digits, symbols, the upper half of the 8-bit character set, or every"
       "character), the length and how many. The generator is keyed from the"
       "system's secure random source, or from a number you type to make the same"
       "batch again. Save writes the list to a text file, one password per line.")
string(JOIN "\n" CPACK_DEBIAN_CLI_DESCRIPTION
       "makes batches of random passwords from the command line"
       "keswold-cli makes the batches of random passwords that the Keswold window"
       "makes, for scripts and for provisioning many accounts at once: plain lists,"
       "chpasswd input, CSV, JSON or cloud-init user-data, for a list of user"
       "names, under rules such as minimum counts of each kind of character or the"
       "characters that several keyboard layouts type alike; passphrases; crypt(3)"
       "hashes for the machines beside the passwords for the people, and printable"
       "slips to hand out. It needs no graphical libraries, so it suits servers; a"
       "seed gives, byte for byte, the batch the window saves.")
set(CPACK_DEBIAN_CLI_PACKAGE_NAME keswold-cli)
set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME keswold)
# The programs are stripped as Debian strips its own (see the script), not
# by CPack's plain strip.
set(CPACK_STRIP_FILES OFF)
set(CPACK_KESWOLD_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripPackagedPrograms.cmake
                            ${CMAKE_CURRENT_LIST_DIR}/PackageFolderModes.cmake)
# With SOURCE_DATE_EPOCH set (scripts/package.sh sets it from the last
# commit), CPack dates every member of the package by it and leaves the time
# out of its gzip headers; Debian 12's CMake 3.25 already does both.

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack asks dpkg for the architecture, which is this machine's; a cross
# build for arm64 (cmake/aarch64-linux-gnu.cmake) makes an arm64 package.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
list(JOIN KESWOLD_CLI_DEPENDS ", " CPACK_DEBIAN_CLI_PACKAGE_DEPENDS)
list(JOIN KESWOLD_WINDOW_DEPENDS ", " CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS)
# Up to this version keswold-cli was part of the window's package: upgrading
# one installed package of an older version moves the command over.
set(CPACK_DEBIAN_CLI_PACKAGE_BREAKS "keswold (<< ${PROJECT_VERSION})")
set(CPACK_DEBIAN_CLI_PACKAGE_REPLACES "keswold (<< ${PROJECT_VERSION})")
set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS "qt6-wayland") # native on Wayland, not through XWayland
# What keswold-cli opens by name only for the option that needs it (so
# dpkg-shlibdeps cannot see it), naming the package of any that is missing
# while everything else works: the keyboard libraries for --typeable (the
# functions used came with 1.0), and for --slips cairo, FreeType, libqrencode
# and libpaper (libpaper2 on Debian 13, libpaper1 before it); libcrypto for
# --hash scram-sha-256 (libssl3t64 on Debian 13, libssl3 before it); and
# libunistring for --format ldif's names beyond ASCII (libunistring5 on
# Debian 13, libunistring2 before it).
list(JOIN KESWOLD_CLI_RECOMMENDS ", " CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS)

include(CPack)
