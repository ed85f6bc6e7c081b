# `cmake --install BUILD [--prefix DIR]`: the game as a desktop application. The program finds its
# content from where it is installed (bin/../share/coachline/content), whatever the prefix.
install(TARGETS coachline RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# All of it: a replay names the digest of the whole folder, so one recorded in a build tree plays here.
install(DIRECTORY ${COACHLINE_CONTENT_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/coachline/content)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/${COACHLINE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
configure_file(${CMAKE_CURRENT_LIST_DIR}/${COACHLINE_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/dist/${COACHLINE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/${COACHLINE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
