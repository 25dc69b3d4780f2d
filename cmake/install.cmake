# Install rules of the Linux build, as a desktop program: the clock and the snapshot tool,
# their manual pages, the desktop entry, the AppStream metainfo and the icons of the hicolor
# theme (drawn at build time by tools/icongen). `cmake --install build --strip` strips the
# programs. CPack makes a Debian package of the same files (`cpack --config
# build/CPackConfig.cmake`), depending on the fonts the clock draws with.
include(GNUInstallDirs)
install(TARGETS vitrane2 vitrane2-snapshot RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VITRANE2_ROOT}/docs/vitrane2.1 ${VITRANE2_ROOT}/docs/vitrane2-snapshot.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VITRANE2_ROOT}/res/linux/vitrane2.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VITRANE2_ROOT}/res/linux/org.vitrane2.Vitrane2.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES ${VITRANE2_HICOLOR_DIR}/${size}x${size}/apps/vitrane2.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vitrane2)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop clock that looks translucent")
set(CPACK_PACKAGE_DESCRIPTION "Vitrane2 shows an analog clock, the date and time and the uptime in a \
small window without a caption, drawn over a tinted copy of whatever lies behind it.")
set(CPACK_PACKAGE_CONTACT "Vitrane2 maintainers <vitrane2@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
# The libraries from the programs themselves; the fonts that "Times New Roman" and the
# Japanese menu resolve to by name.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation | fonts-liberation2, fonts-ipafont-gothic")
include(CPack)
