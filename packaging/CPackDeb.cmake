# The Debian package: the installed layout under /usr, its Depends computed from the
# libraries the game links against (dpkg-shlibdeps). Built by scripts/package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME racing-car-game)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Racing Car Game developers <developers@racing-car-game.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small arcade driving game")
set(CPACK_PACKAGE_DESCRIPTION
    "Steer a car with the arrow keys along a scrolling road while traffic falls towards you. \
Every car that gets past you, and every pile-up between two traffic cars, scores 10 points; \
touch a car and the race is over.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
