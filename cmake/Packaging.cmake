# A Debian package: cmake --build build --target package (or make package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tsccalc)
set(CPACK_PACKAGE_VENDOR "tsccalc developers")
set(CPACK_PACKAGE_CONTACT "tsccalc developers <dev@tsccalc.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "thermally stimulated current of one trap level")
set(CPACK_PACKAGE_DESCRIPTION "tsccalc models the thermally stimulated current (TSC) of a \
sample holding one level of carrier traps while it is heated at a constant rate: a window \
with the parameters, the listing and the chart, the command-line tool tsccurve, and \
tscfit, a window that fits measured curves with peaks, shows the residuals and exports \
the report and the chart.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://tsccalc.invalid/")
# The shared libraries (Qt, Qwt, the fit's solver libraries, the C++ run-time) from
# dpkg-shlibdeps; the fonts and Qt's Japanese texts (the dialogs, the context menus) by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, fonts-ipafont-mincho, qttranslations5-l10n")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
