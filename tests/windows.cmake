# The tests on Windows: each test program finds beside it what it starts
# with, as the installed program does, and ctest runs it through the
# emulator (wine) when cross-built. Included by tests/CMakeLists.txt.

set(_sdk ${KIRELA_WINDOWS_SDK})
set(_bin ${PROJECT_BINARY_DIR})
# The programs of the build are made in two folders: the top (kirela.exe)
# and tests/. Each gets the libraries and a qt.conf pointing at the SDK's
# plugins.
set(_folders ${_bin} ${_bin}/tests)
foreach(_folder ${_folders})
  file(MAKE_DIRECTORY ${_folder})
  foreach(_lib ${KIRELA_WINDOWS_LIBRARIES} ${_sdk}/qt/bin/Qt6Test.dll)
    file(COPY ${_lib} DESTINATION ${_folder})
  endforeach()
  file(MAKE_DIRECTORY ${_folder}/plugins/platforms ${_folder}/plugins/styles)
  foreach(_plugin platforms/qwindows.dll platforms/qoffscreen.dll platforms/qminimal.dll
                  styles/qwindowsvistastyle.dll)
    get_filename_component(_dir ${_plugin} DIRECTORY)
    file(COPY ${_sdk}/qt/plugins/${_plugin} DESTINATION ${_folder}/plugins/${_dir})
  endforeach()
  file(COPY ${PROJECT_SOURCE_DIR}/packaging/windows/qt.conf DESTINATION ${_folder})
  # The offscreen platform the tests run on finds no system fonts: it reads
  # the fonts in lib/fonts beside the program. The faces the program names
  # or falls back to (Liberation, DejaVu) are put there.
  file(GLOB _fonts /usr/share/fonts/truetype/liberation2/*.ttf
                   /usr/share/fonts/truetype/dejavu/DejaVuSans*.ttf
                   /usr/share/fonts/truetype/dejavu/DejaVuSerif*.ttf)
  if(_fonts)
    file(COPY ${_fonts} DESTINATION ${_folder}/lib/fonts)
  endif()
  # Qt's own Polish texts, as the installed program has them.
  if(EXISTS /usr/share/qt6/translations/qtbase_pl.qm)
    file(COPY /usr/share/qt6/translations/qtbase_pl.qm DESTINATION ${_folder}/translations)
  endif()
endforeach()
