# The program as a desktop application: its install layout, the Debian
# package made by CPack, and Debian's hardening flags for the program's own
# code. Included at the end of the top-level CMakeLists.txt, once every
# target of the program exists.

include(${CMAKE_CURRENT_LIST_DIR}/app-id.cmake)

# Every target defined in this folder is part of the program (the tests and
# benchmarks live in folders of their own).
get_property(_kirela_targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)

# The path from the installed bin folder to the installed recordings, so
# that the program finds them under whatever prefix it is installed.
file(RELATIVE_PATH KIRELA_BIN_TO_RECORDINGS
     "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/kirela/Zasoby/Zasoby_1")
set_property(SOURCE app/default_folder.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             KIRELA_BIN_TO_RECORDINGS="${KIRELA_BIN_TO_RECORDINGS}")
set_property(SOURCE app/main.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             KIRELA_APP_ID="${KIRELA_APP_ID}")

# Debian's hardening flags (stack protector, fortified functions, read-only
# relocations, immediate binding), from dpkg-buildflags when it is there.
# Optimisation and debug flags stay those of the build type; the fortified
# functions need optimisation, so they come only with an optimised build.
option(KIRELA_HARDENING "Build the program with Debian's hardening flags (dpkg-buildflags)" ON)
if(KIRELA_HARDENING AND NOT KIRELA_SANITIZE)
  find_program(KIRELA_DPKG_BUILDFLAGS dpkg-buildflags)
  if(KIRELA_DPKG_BUILDFLAGS)
    foreach(_kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${KIRELA_DPKG_BUILDFLAGS} --get ${_kind}
        OUTPUT_VARIABLE _flags OUTPUT_STRIP_TRAILING_WHITESPACE)
      separate_arguments(_flags UNIX_COMMAND "${_flags}")
      list(FILTER _flags EXCLUDE REGEX "^(-g.*|-O.*|-ffile-prefix-map=.*|-fdebug-prefix-map=.*)$")
      set(_kirela_${_kind} ${_flags})
    endforeach()
    set(_kirela_fortify ${_kirela_CPPFLAGS})
    list(FILTER _kirela_fortify INCLUDE REGEX "^-D_FORTIFY_SOURCE")
    list(FILTER _kirela_CPPFLAGS EXCLUDE REGEX "^-D_FORTIFY_SOURCE")
    foreach(_target ${_kirela_targets})
      get_target_property(_type ${_target} TYPE)
      if(_type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY|SHARED_LIBRARY)$")
        target_compile_options(${_target} PRIVATE ${_kirela_CPPFLAGS} ${_kirela_CXXFLAGS}
          "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${_kirela_fortify}>")
        if(_type STREQUAL "EXECUTABLE" OR _type STREQUAL "SHARED_LIBRARY")
          target_link_options(${_target} PRIVATE ${_kirela_LDFLAGS})
        endif()
      endif()
    endforeach()
  endif()
endif()

# What gets installed.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(KIRELA_DATA_DIR "${CMAKE_INSTALL_FULL_DATADIR}/kirela")
set(_pkg ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(_gen ${CMAKE_CURRENT_BINARY_DIR}/packaging)
string(TIMESTAMP KIRELA_RELEASE_DATE "%Y-%m-%d" UTC)
file(STRINGS ${_pkg}/changelog _kirela_changelog_trailer REGEX "^ -- ")
list(GET _kirela_changelog_trailer 0 _kirela_changelog_trailer)
# The release date of the metainfo is the date of the newest changelog entry.
if(_kirela_changelog_trailer MATCHES ", ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(FIND _months "${CMAKE_MATCH_2}" _month)
  math(EXPR _month "${_month} + 1")
  string(LENGTH "${CMAKE_MATCH_1}" _dl)
  set(_day "${CMAKE_MATCH_1}")
  if(_dl EQUAL 1)
    set(_day "0${_day}")
  endif()
  if(_month LESS 10)
    set(_month "0${_month}")
  endif()
  set(KIRELA_RELEASE_DATE "${CMAKE_MATCH_3}-${_month}-${_day}")
endif()
configure_file(${_pkg}/kirela.desktop.in ${_gen}/${KIRELA_APP_ID}.desktop @ONLY)
configure_file(${_pkg}/kirela.metainfo.xml.in ${_gen}/${KIRELA_APP_ID}.metainfo.xml @ONLY)

# Compressed documents as Debian wants them: gzip -9, no name or time.
find_program(KIRELA_GZIP gzip REQUIRED)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${_pkg}/changelog ${_pkg}/kirela.6 ${_pkg}/kirela.pl.6)
foreach(_pair "changelog;changelog.gz" "kirela.6;man/kirela.6.gz" "kirela.pl.6;man/pl/kirela.6.gz")
  list(GET _pair 0 _from)
  list(GET _pair 1 _to)
  get_filename_component(_dir ${_gen}/${_to} DIRECTORY)
  file(MAKE_DIRECTORY ${_dir})
  # The manual pages take the version from project().
  configure_file(${_pkg}/${_from} ${_gen}/plain/${_from} @ONLY)
  execute_process(COMMAND ${KIRELA_GZIP} -9 -n -c ${_gen}/plain/${_from}
                  OUTPUT_FILE ${_gen}/${_to} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "gzip ${_from} failed")
  endif()
endforeach()

install(TARGETS kirela RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY Zasoby DESTINATION ${CMAKE_INSTALL_DATADIR}/kirela
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${_gen}/${KIRELA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_gen}/${KIRELA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The type of a set's file (*.kirela), which the desktop entry opens.
install(FILES ${_pkg}/kirela-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME ${KIRELA_APP_ID}.xml)
install(FILES ${_pkg}/icons/kirela.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${KIRELA_APP_ID}.svg)
foreach(_size 48 64 128 256)
  install(FILES ${_pkg}/icons/kirela-${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          RENAME ${KIRELA_APP_ID}.png)
endforeach()
install(FILES ${_gen}/man/kirela.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${_gen}/man/pl/kirela.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/pl/man6)
install(FILES ${_pkg}/copyright ${_gen}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: cpack -G DEB in the build folder writes
# kirela_<version>_<architecture>.deb.
set(CPACK_PACKAGE_NAME kirela)
set(CPACK_PACKAGE_VENDOR "Kirela")
set(CPACK_PACKAGE_CONTACT "${KIRELA_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "teaching aid for reading Polish syllables")
set(CPACK_PACKAGE_HOMEPAGE_URL "${KIRELA_WEB_ADDRESS}")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
file(READ ${_pkg}/description _kirela_description)
string(STRIP "${_kirela_description}" _kirela_description)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${_kirela_description}")
# Besides the libraries the binary links: Qt's display plugins, the fonts
# the program shows, Qt's Polish translations, SDL and libsndfile, which
# the program loads only when it first plays a sound, and libarchive, loaded
# when a set file is first written or read (then the binary does not name
# them). The package script drops the SDL, libsndfile or libarchive entry
# when the binary links that library itself, so that it is not named twice.
set(KIRELA_EXTRA_DEPENDS "qt6-qpa-plugins, fonts-liberation2, fonts-dejavu-core, qt6-translations-l10n, libsdl2-2.0-0 (>= 2.0.12), libsndfile1 (>= 1.0.28), libarchive13 (>= 3.4)")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${KIRELA_EXTRA_DEPENDS}")
# The recorder's synthetic voice; without it that one button is disabled.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "espeak-ng")
set(KIRELA_BINARY_FILE "$<TARGET_FILE:kirela>")
configure_file(${_pkg}/cpack-options.cmake.in ${_gen}/cpack-options.cmake.in @ONLY)
file(GENERATE OUTPUT ${_gen}/cpack-options.cmake INPUT ${_gen}/cpack-options.cmake.in)
set(CPACK_PROJECT_CONFIG_FILE ${_gen}/cpack-options.cmake)
include(CPack)
