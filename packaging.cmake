# The Debian package: cpack -G DEB in the build directory makes it from the
# installed layout (resources/install.cmake). Its dependencies on the Qt and
# SQLite libraries are worked out from the program by dpkg-shlibdeps; the
# fonts the printouts are measured for come on top.
set(CPACK_PACKAGE_NAME orvelle-wedding-planner)
set(CPACK_PACKAGE_VENDOR "Orvelle's Wedding Planner")
set(CPACK_PACKAGE_CONTACT "Orvelle's Wedding Planner developers <planner@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Wedding planner: guests, services, budget, checklists, seating")
set(CPACK_PACKAGE_DESCRIPTION
  "A desktop planner for one couple's wedding: the guest list by family with gifts, thank-you notes and RSVPs, the services hired, a budget worksheet, sixteen checklists and the reception seating, with printouts of each.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-client")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
# The package is made from what is built already (cpack runs after the build).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
include(CPack)
