# Install rules of the Linux build: the clock, its desktop entry and its icon (the 32 x 32
# image of res/myicon.ico). The clock keeps its settings file beside itself when that folder
# is writable, else in the user's configuration folder.
include(GNUInstallDirs)
install(TARGETS vitrane2 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VITRANE2_ROOT}/res/linux/vitrane2.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VITRANE2_ROOT}/res/linux/vitrane2.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
