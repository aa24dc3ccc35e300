# Install rules and the packages made from them with CPack: a Debian package
# from a Linux build, a ZIP from a Windows build. The installed files stand on
# their own: the glyphs and the icon are compiled in, nothing is read from the
# source or build tree.
include(GNUInstallDirs)
set(pkg ${CMAKE_SOURCE_DIR}/packaging)

if(WIN32)
  # The ZIP holds one folder: the programs beside their texts.
  install(TARGETS ombrix RUNTIME DESTINATION .)
  set(text_dir ${CMAKE_BINARY_DIR}/packaging)
  set(texts)
  foreach(pair "README.md=README.txt" "README.ja.md=README.ja.txt" "LICENSE=LICENSE.txt"
               "render/glyphs_font_license.txt=LICENSE-font.txt"
               "packaging/windows/runtime_licenses.txt=LICENSE-runtime.txt")
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 from)
    list(GET pair 1 to)
    add_custom_command(OUTPUT ${text_dir}/${to}
                       COMMAND ${CMAKE_COMMAND} -DIN=${CMAKE_SOURCE_DIR}/${from} -DOUT=${text_dir}/${to} -P
                               ${CMAKE_SOURCE_DIR}/cmake/ombrix_windows_text.cmake
                       DEPENDS ${CMAKE_SOURCE_DIR}/${from} ${CMAKE_SOURCE_DIR}/cmake/ombrix_windows_text.cmake
                       VERBATIM)
    list(APPEND texts ${text_dir}/${to})
  endforeach()
  add_custom_target(ombrix_texts ALL DEPENDS ${texts})
  install(FILES ${texts} DESTINATION .)
  install(FILES docs/panel.png DESTINATION docs)  # the READMEs' picture
else()
  install(TARGETS ombrix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(TARGET ombrix-irsim)
    install(TARGETS ombrix-irsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  install(FILES ${pkg}/ombrix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  # The PNGs are the committed output of window/icon/make_icon.py.
  foreach(size 16 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/window/icon/png/ombrix_${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ombrix.png)
  endforeach()
  find_program(OMBRIX_GZIP gzip REQUIRED)
  set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                     COMMAND sh -c "'${OMBRIX_GZIP}' -9n -c '${pkg}/debian/changelog' > '${changelog}'"
                     DEPENDS ${pkg}/debian/changelog VERBATIM)
  add_custom_target(ombrix_changelog ALL DEPENDS ${changelog})
  # Manual pages from the programs' own --help.
  set(summary_ombrix "PC as the wireless keyboard of an FM77AV")
  set(summary_ombrix-irsim "virtual infrared transmitter for trying and testing Ombrix")
  set(pages)
  foreach(program ombrix ombrix-irsim)
    if(TARGET ${program})
      set(page ${CMAKE_BINARY_DIR}/packaging/${program}.1.gz)
      add_custom_command(OUTPUT ${page}
                         COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DNAME=${program}
                                 "-DSUMMARY=${summary_${program}}" -DVERSION=${PROJECT_VERSION}
                                 -DGZIP=${OMBRIX_GZIP} -DOUT=${page} -P ${CMAKE_SOURCE_DIR}/cmake/ombrix_man_page.cmake
                         DEPENDS ${program} ${CMAKE_SOURCE_DIR}/cmake/ombrix_man_page.cmake VERBATIM)
      list(APPEND pages ${page})
    endif()
  endforeach()
  add_custom_target(ombrix_man_pages ALL DEPENDS ${pages})
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # copyright holds every licence, as Debian wants; LICENSE and the font's
  # licence stay beside it for whoever installs with cmake --install.
  install(FILES README.md README.ja.md LICENSE ${pkg}/debian/copyright ${changelog}
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES render/glyphs_font_license.txt DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE-font.txt)
  install(FILES docs/panel.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)  # the READMEs' picture
endif()

set(CPACK_PACKAGE_NAME ombrix)
set(CPACK_PACKAGE_VENDOR "The Ombrix developers")
set(CPACK_PACKAGE_CONTACT "The Ombrix developers <ombrix-devel@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "PC as the wireless keyboard of an FM77AV")
# Lines under 80 characters: the Debian package shows them as they are.
set(CPACK_PACKAGE_DESCRIPTION
    "Ombrix turns what you type and click in its window into FM77AV key presses
and releases, sent as infrared bursts through an infrared transmitter on a
serial port: live typing in three input modes, automatic typing of text files
and the clipboard (BASIC listings), and game aids. ombrix-irsim, a virtual
transmitter on a pseudo-terminal, lets you try it without the device.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ombrix-${PROJECT_VERSION}-windows-x64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # SDL2, libGL, X11 and the C/C++ run-times, with the versions the binaries need.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # SDL opens libGL.so.1 itself at run time, out of dpkg-shlibdeps' sight; a
  # file chooser for AUTO-TYPE is recommended.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "zenity | kdialog | yad")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
include(CPack)
