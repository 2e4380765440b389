# `cpack -G DEB` in the build folder makes keswold_<version>_<arch>.deb from
# what `cmake --install` puts in place. dpkg-shlibdeps works out the
# libraries; the fonts are named here, since nothing links against them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keswold)
set(CPACK_PACKAGE_VENDOR Dunmarrow)
set(CPACK_PACKAGE_CONTACT "Dunmarrow <keswold@dunmarrow.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "makes batches of random passwords")
set(CPACK_PACKAGE_DESCRIPTION
    "Keswold is a small desktop program that makes batches of random passwords \
from a choice of character kinds, keyed from the system's secure random source \
or from a number you type, and saves them to a text file.")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://dunmarrow.example/keswold/")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The faces the list, the fields and the rest of the window are drawn in.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ocr-a, fonts-dejavu-core")

include(CPack)
