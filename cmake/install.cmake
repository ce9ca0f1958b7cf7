# Installed layout: the programs live in lib/velarin, the folder the viewer
# looks in for its plug-in libraries, with links to them in bin; a desktop
# file and an icon make the viewer appear in the desktop's menus. CPack builds
# a Debian package of the same layout (cpack -G DEB in a build folder).
include(GNUInstallDirs)
set(VELARIN_PROGRAM_DIR ${CMAKE_INSTALL_LIBDIR}/velarin)

set(VELARIN_INSTALLED_PROGRAMS velarin-cli)
if(TARGET velarin)
  list(APPEND VELARIN_INSTALLED_PROGRAMS velarin)
endif()
# The plug-in libraries install themselves into the same folder.
install(TARGETS ${VELARIN_INSTALLED_PROGRAMS} RUNTIME DESTINATION ${VELARIN_PROGRAM_DIR})
install(DIRECTORY DESTINATION ${CMAKE_INSTALL_BINDIR})
foreach(program IN LISTS VELARIN_INSTALLED_PROGRAMS)
  install(CODE "
    file(CREATE_LINK ../${VELARIN_PROGRAM_DIR}/${program}
         \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program} SYMBOLIC)")
endforeach()
if(TARGET velarin)
  install(FILES packaging/velarin.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES packaging/velarin.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

set(CPACK_PACKAGE_NAME velarin)
set(CPACK_PACKAGE_VENDOR "Velarin")
set(CPACK_PACKAGE_CONTACT "Velarin developers <velarin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Analyser of H.264/AVC elementary streams")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
