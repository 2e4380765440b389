# `cpack -G DEB` in the build folder makes keswold_<version>_<arch>.deb from
# what `cmake --install` puts in place. dpkg-shlibdeps works out the
# libraries; the fonts are named here, since nothing links against them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keswold)
set(CPACK_PACKAGE_VENDOR Dunmarrow)
set(CPACK_PACKAGE_CONTACT "Dunmarrow <keswold@dunmarrow.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makes batches of random passwords")
# Debian shows the description as it is, so its lines are kept short.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
       "Keswold is a small desktop program that makes batches of random passwords."
       "You choose the kinds of characters (upper-case and lower-case letters,"
       "digits, symbols, the upper half of the 8-bit character set, or every"
       "character), the length and how many. The generator is keyed from the"
       "system's secure random source, or from a number you type to make the same"
       "batch again. Save writes the list to a text file, one password per line.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://dunmarrow.example/keswold/")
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
# The faces the list, the fields and the rest of the window are drawn in, and
# libxcrypt for keswold-cli --hash, which opens it only then (dlopen), so
# that dpkg-shlibdeps does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ocr-a, fonts-dejavu-core, libcrypt1")
# qt6-wayland: native on Wayland, not through XWayland. The rest keswold-cli
# opens by name only for the option that needs them (so dpkg-shlibdeps cannot
# see them), and names the package of any that is missing, while everything
# else works: the keyboard libraries for --typeable (the functions used came
# with 1.0), and for --slips cairo, FreeType, libqrencode and libpaper
# (libpaper2 on Debian 13, libpaper1 before it).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-wayland, libxkbcommon0 (>= 1.0.0), libxkbregistry0 (>= 1.0.0), libcairo2, libfreetype6, libqrencode4, libpaper2 | libpaper1")

include(CPack)
