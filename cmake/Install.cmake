# What `cmake --install` puts where: the two programs side by side (`vornesk`
# starts `vornesk-window` from its own folder), and the files that make the
# program known to the desktop: its entry, icon, AppStream metainfo and the
# MIME type of project files.

include(GNUInstallDirs)

install(TARGETS vornesk vornesk-window RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES data/${VORNESK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(data/${VORNESK_APP_ID}.metainfo.xml.in ${PROJECT_BINARY_DIR}/${VORNESK_APP_ID}.metainfo.xml
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${VORNESK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES data/${VORNESK_APP_ID}.mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${VORNESK_APP_ID}.xml)

set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${VORNESK_ICON_SVG} DESTINATION ${icons}/scalable/apps)
foreach(size IN LISTS VORNESK_ICON_SIZES)
  install(FILES ${VORNESK_ICON_DIR}/${size}.png DESTINATION ${icons}/${size}x${size}/apps
          RENAME ${VORNESK_APP_ID}.png)
endforeach()

install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vornesk)
