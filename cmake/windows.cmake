# The program on Windows: its icon and version on the .exe, and a folder
# that holds everything it runs with (the layout of the installer and of
# the portable zip). Included at the end of the top-level CMakeLists.txt
# in place of desktop.cmake.
#   KIRELA_WINDOWS_SDK  the folder tools/windows/sdk built (Qt, SDL2,
#                       libsndfile, libsamplerate)

set(KIRELA_WINDOWS_SDK "" CACHE PATH "The Windows SDK built by tools/windows/sdk")

include(${CMAKE_CURRENT_LIST_DIR}/app-id.cmake)
set_property(SOURCE app/main.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             KIRELA_APP_ID="${KIRELA_APP_ID}")

set(_win ${CMAKE_CURRENT_SOURCE_DIR}/packaging/windows)
set(_gen ${CMAKE_CURRENT_BINARY_DIR}/packaging)
set(KIRELA_ICON ${_win}/kirela.ico)
configure_file(${_win}/kirela.rc.in ${_gen}/kirela.rc @ONLY)
# A program with windows only: no console window opens beside it.
set_target_properties(kirela PROPERTIES WIN32_EXECUTABLE ON)
target_sources(kirela PRIVATE ${_gen}/kirela.rc)

# The program's folder holds its recordings: the default folder is found
# there when the program starts elsewhere.
set_property(SOURCE app/default_folder.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             KIRELA_BIN_TO_RECORDINGS="Zasoby/Zasoby_1")

# Beside every program the build makes (the program, its tests and their
# helpers): the libraries it loads and Qt's plugins, so that each runs from
# the build folder as it will run installed.
set(_sdk ${KIRELA_WINDOWS_SDK})
# Every library the SDK built (SDL2, libsndfile, libsamplerate, libarchive,
# SQLite), Qt's three and the compiler's run-time libraries.
file(GLOB _sdk_libraries ${_sdk}/bin/*.dll)
set(KIRELA_WINDOWS_LIBRARIES
  ${_sdk}/qt/bin/Qt6Core.dll ${_sdk}/qt/bin/Qt6Gui.dll ${_sdk}/qt/bin/Qt6Widgets.dll
  ${_sdk_libraries}
  ${_sdk}/runtime/libstdc++-6.dll ${_sdk}/runtime/libgcc_s_seh-1.dll
  ${_sdk}/runtime/libwinpthread-1.dll)
set(KIRELA_WINDOWS_PLUGINS
  platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qico.dll)

# The installed folder: everything at its top, as a Windows user expects.
install(TARGETS kirela RUNTIME DESTINATION .)
install(FILES ${KIRELA_WINDOWS_LIBRARIES} ${_win}/qt.conf DESTINATION .)
foreach(_plugin ${KIRELA_WINDOWS_PLUGINS})
  get_filename_component(_dir ${_plugin} DIRECTORY)
  install(FILES ${_sdk}/qt/plugins/${_plugin} DESTINATION plugins/${_dir})
endforeach()
# Qt's own Polish texts (the standard buttons), from Debian's package.
if(EXISTS /usr/share/qt6/translations/qtbase_pl.qm)
  install(FILES /usr/share/qt6/translations/qtbase_pl.qm DESTINATION translations)
endif()
install(DIRECTORY Zasoby DESTINATION .)
install(FILES ${_win}/kirela.ico DESTINATION .)
install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
