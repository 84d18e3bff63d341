# The proof that the logic library needs Qt Core alone, in two parts.
#
# Each header of the logic library is compiled on its own, with Qt Core the
# only part of Qt on the include path: a header that includes <QWidget> or
# <QColor> fails this build. Qt's include path also reaches the other
# modules' folders, so a header that brings in <QtGui/...> or
# <QtWidgets/...>, itself or through another header, is caught by the
# guards those modules define.
#
# And every file of the logic library, header or source, is read for an
# include of a Qt module other than Qt Core by its folder
# (cmake/check-logic-includes.cmake), before the library is built.

get_target_property(_kirela_logic_sources kirela_logic SOURCES)
set(_kirela_header_checks)
set(_kirela_logic_files)
foreach(_source ${_kirela_logic_sources})
  if(NOT _source MATCHES "\\.(h|cpp)$")
    continue()
  endif()
  string(APPEND _kirela_logic_files "${_source}\n")
  if(NOT _source MATCHES "\\.h$")
    continue()
  endif()
  file(RELATIVE_PATH _header ${PROJECT_SOURCE_DIR} ${_source})
  string(MAKE_C_IDENTIFIER ${_header} _name)
  set(_check ${PROJECT_BINARY_DIR}/logic-headers/${_name}.cpp)
  file(CONFIGURE OUTPUT ${_check} CONTENT "#include \"${_header}\"
#if defined(QTGUIGLOBAL_H) || defined(QTWIDGETSGLOBAL_H)
#error \"${_header} brings in a header of QtGui or QtWidgets\"
#endif
")
  list(APPEND _kirela_header_checks ${_check})
endforeach()

add_library(kirela_logic_headers OBJECT ${_kirela_header_checks})
target_include_directories(kirela_logic_headers PRIVATE ${PROJECT_SOURCE_DIR} ${SNDFILE_INCLUDE_DIRS})
target_link_libraries(kirela_logic_headers PRIVATE Qt6::Core kirela_settings)
set_target_properties(kirela_logic_headers PROPERTIES
  KIRELA_STRICT_STRINGS ON AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

set(_kirela_logic_list ${PROJECT_BINARY_DIR}/logic-headers/files.txt)
file(CONFIGURE OUTPUT ${_kirela_logic_list} CONTENT "${_kirela_logic_files}")
set(_kirela_logic_stamp ${PROJECT_BINARY_DIR}/logic-headers/includes.stamp)
add_custom_command(OUTPUT ${_kirela_logic_stamp}
  COMMAND ${CMAKE_COMMAND} -DLIST=${_kirela_logic_list} -DSTAMP=${_kirela_logic_stamp}
          -P ${PROJECT_SOURCE_DIR}/cmake/check-logic-includes.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/check-logic-includes.cmake ${_kirela_logic_list}
          ${_kirela_logic_sources}
  COMMENT "Checking that the logic library includes nothing beyond Qt Core"
  VERBATIM)
add_custom_target(kirela_logic_includes DEPENDS ${_kirela_logic_stamp})
add_dependencies(kirela_logic kirela_logic_includes)
