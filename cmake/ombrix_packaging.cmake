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
  # The user's guides: the READMEs' user sections as plain text (needs Python).
  find_package(Python3 COMPONENTS Interpreter)
  set(pairs "LICENSE=LICENSE.txt" "render/glyphs_font_license.txt=LICENSE-font.txt"
            "render/wide_glyphs_font_license.txt=LICENSE-font-ja.txt"
            "packaging/windows/runtime_licenses.txt=LICENSE-runtime.txt"
            "packaging/windows/json_license.txt=LICENSE-json.txt")
  if(Python3_Interpreter_FOUND)
    foreach(readme README README.ja)
      add_custom_command(OUTPUT ${text_dir}/${readme}.plain.txt
                         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/readme-text.py
                                 ${CMAKE_SOURCE_DIR}/${readme}.md ${text_dir}/${readme}.plain.txt
                         DEPENDS ${CMAKE_SOURCE_DIR}/${readme}.md ${CMAKE_SOURCE_DIR}/scripts/readme-text.py VERBATIM)
      list(APPEND pairs "${text_dir}/${readme}.plain.txt=${readme}.txt")
    endforeach()
  else()
    message(WARNING "No Python: the ZIP gets no README.txt or README.ja.txt")
  endif()
  foreach(pair ${pairs})
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 from)
    list(GET pair 1 to)
    get_filename_component(from ${from} ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR})
    add_custom_command(OUTPUT ${text_dir}/${to}
                       COMMAND ${CMAKE_COMMAND} -DIN=${from} -DOUT=${text_dir}/${to} -P
                               ${CMAKE_SOURCE_DIR}/cmake/ombrix_windows_text.cmake
                       DEPENDS ${from} ${CMAKE_SOURCE_DIR}/cmake/ombrix_windows_text.cmake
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
  install(FILES ${pkg}/ombrix-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ombrix.xml)
  # The PNGs are the committed output of window/icon/make_icon.py.
  foreach(size 16 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/window/icon/png/ombrix_${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ombrix.png)
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/window/icon/ombrix.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${pkg}/org.example.ombrix.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # Stripped installs (the packages) lose the compilers' .comment notes too.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(program ombrix ombrix-irsim)
        set(exe \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
        if(EXISTS \"\${exe}\")
          execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${exe}\" RESULT_VARIABLE failed)
          if(failed)
            message(FATAL_ERROR \"objcopy failed on \${exe}\")
          endif()
        endif()
      endforeach()
    endif()")
  # Texts compressed as Debian wants them: those above 4 kB, and the changelog
  # whatever its size.
  find_program(OMBRIX_GZIP gzip REQUIRED)
  set(gzipped)
  foreach(pair "packaging/debian/changelog=changelog.Debian.gz" "README.md=README.md.gz" "README.ja.md=README.ja.md.gz")
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 from)
    list(GET pair 1 to)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${to}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                       COMMAND sh -c "'${OMBRIX_GZIP}' -9n -c '${CMAKE_SOURCE_DIR}/${from}' > '${CMAKE_BINARY_DIR}/packaging/${to}'"
                       DEPENDS ${CMAKE_SOURCE_DIR}/${from} VERBATIM)
    list(APPEND gzipped ${CMAKE_BINARY_DIR}/packaging/${to})
  endforeach()
  # Manual pages: one source per program and language, the version filled in.
  set(man_pages ombrix.1 ja/ombrix.1)
  if(TARGET ombrix-irsim)
    list(APPEND man_pages ombrix-irsim.1)
  endif()
  foreach(page ${man_pages})
    set(filled ${CMAKE_BINARY_DIR}/packaging/man/${page})
    configure_file(${pkg}/man/${page} ${filled} @ONLY)
    add_custom_command(OUTPUT ${filled}.gz COMMAND sh -c "'${OMBRIX_GZIP}' -9n -c '${filled}' > '${filled}.gz'"
                       DEPENDS ${filled} VERBATIM)
    list(APPEND gzipped ${filled}.gz)
    get_filename_component(language ${page} DIRECTORY)  # "ja" or none
    if(language)
      install(FILES ${filled}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${language}/man1)
    else()
      install(FILES ${filled}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
  endforeach()
  add_custom_target(ombrix_compressed_texts ALL DEPENDS ${gzipped})
  # copyright holds every licence, as Debian wants (a LICENSE beside it would be
  # the same text twice); the font's licence stays for whoever looks for it.
  install(FILES ${pkg}/debian/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz
                ${CMAKE_BINARY_DIR}/packaging/README.md.gz ${CMAKE_BINARY_DIR}/packaging/README.ja.md.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES render/glyphs_font_license.txt DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME LICENSE-font.txt)
  install(FILES render/wide_glyphs_font_license.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}
          RENAME LICENSE-font-ja.txt)
  install(FILES docs/panel.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)  # the READMEs' picture
endif()

set(CPACK_PACKAGE_NAME ombrix)
set(CPACK_PACKAGE_VENDOR "The Ombrix developers")
# A placeholder address until the project has a real one (docs/DEVELOPING.md: packaging notes).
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
  set(CPACK_DEBIAN_PACKAGE_RELEASE 1)  # the Debian revision: 0.8.0-1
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
