# The Debian package of the installed tree: `cpack -G DEB` in a build folder. Its dependencies
# are those of the programs' shared libraries (dpkg-shlibdeps) and what they need at run time
# without linking it: the faces that stand for Arial, Times New Roman and Courier New, the
# windowing plugins of Qt, and the CUPS client of the printing.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tracinor)
set(CPACK_PACKAGE_VENDOR "Tracinor")
set(CPACK_PACKAGE_CONTACT "Tracinor <contact@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "normal values of the electrocardiogram and a dictionary of ECG terms")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A reference for physicians, in French: the normal values of the electrocardiogram for\n"
  "children, men and women (deflections, intervals, hypertrophy indices) and a dictionary of\n"
  "ECG terms. The current table is copied, saved (CSV, Word, HTML, PDF, RTF, text, Excel,\n"
  "XML), printed and explained. tracinor-export saves the same files without the window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.example.org/tracinor")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2, qt6-qpa-plugins, cups-client")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
