# cpack -G DEB: a Debian package of what cmake --install lays out, below
# /usr. dpkg-shlibdeps works out the libraries' packages; what the program
# loads without linking is named here: the fonts its Chinese texts are drawn
# in, Qt's Chinese texts and the desktop's opener for the manual.
set(CPACK_PACKAGE_NAME ombrolex)
set(CPACK_PACKAGE_VENDOR nubexora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "storm intensity and design rain-water flow for Chinese cities")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "霁川衡流 (Ombrolex) is a calculator for urban storm-drainage design in China. "
    "It carries the published storm intensity formulas of Chinese cities and "
    "computes the design storm intensity q and the design rain-water flow Q, "
    "with a step-by-step report. ombrolex-calc does the same on the command line.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${OMBROLEX_WEB_ADDRESS}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(OMBROLEX_PACKAGE_MAINTAINER "nubexora <hyetora@nubexora.com>"
    CACHE STRING "Maintainer named in the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OMBROLEX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_GENERATOR DEB)
include(CPack)
