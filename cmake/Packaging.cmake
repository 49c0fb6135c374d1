# The installed program and its Debian package (`cpack -G DEB` in the build folder).
# Layout: everything the host looks for beside its executable sits in lib/quenzo (the data
# server, its schema and hook folders); bin/quenzo links to it, so the host, started through the
# link, still finds them beside its real path. The pages are compiled into the executable.
include(GNUInstallDirs)

file(READ ${PROJECT_SOURCE_DIR}/src/config/app.conf.json qz_package_conf)
string(JSON qz_package_version GET "${qz_package_conf}" version)
string(JSON qz_package_title GET "${qz_package_conf}" productName)

# A private program folder, as Debian keeps one package's programs (/usr/lib/quenzo).
set(qz_program_dir lib/quenzo)
install(TARGETS quenzo RUNTIME DESTINATION ${qz_program_dir})
if(TARGET pocketbase)
  install(TARGETS pocketbase RUNTIME DESTINATION ${qz_program_dir})
endif()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/pb_migrations ${PROJECT_SOURCE_DIR}/pb_hooks
        DESTINATION ${qz_program_dir})
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
file(CREATE_LINK ../${qz_program_dir}/quenzo ${CMAKE_BINARY_DIR}/package/quenzo SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/package/quenzo DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/src/shell/icons/quenzo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/src/shell/icons/32x32.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps RENAME quenzo.png)

set(CPACK_PACKAGE_NAME quenzo)
set(CPACK_PACKAGE_VERSION ${qz_package_version})
set(CPACK_PACKAGE_VENDOR "Dorvask")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${qz_package_title}: restaurant point of sale")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Dorvask")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the programs link (Qt, SQLite, curl...) become the package's dependencies, after
# the fonts the screens and tickets draw with: every script the dictionaries use (Latin and
# Arabic, Chinese) and colour emoji, which product names may hold.
set(QZ_FONT_PACKAGES fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji)
list(JOIN QZ_FONT_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# The package builds and holds the programs, the schema folders and the pages.
find_program(QZ_DPKG_DEB dpkg-deb)
if(QUENZO_BUILD_TESTS AND QZ_DPKG_DEB AND TARGET pocketbase)
  add_test(NAME deb_package
           COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
                   -DWORK=${CMAKE_BINARY_DIR}/package/test -DDPKG_DEB=${QZ_DPKG_DEB}
                   -DMIGRATION_DIR=${PROJECT_SOURCE_DIR}/pb_migrations
                   "-DFONT_PACKAGES=${QZ_FONT_PACKAGES}"
                   -P ${PROJECT_SOURCE_DIR}/cmake/package_test.cmake)
endif()
