# The proof that a header of the logic library includes no widget header:
# each one is compiled on its own, with Qt Core the only part of Qt on the
# include path. A header that needs QtGui or QtWidgets fails this build.

get_target_property(_kirela_logic_sources kirela_logic SOURCES)
set(_kirela_header_checks)
foreach(_source ${_kirela_logic_sources})
  if(NOT _source MATCHES "\\.h$")
    continue()
  endif()
  file(RELATIVE_PATH _header ${PROJECT_SOURCE_DIR} ${_source})
  string(MAKE_C_IDENTIFIER ${_header} _name)
  set(_check ${PROJECT_BINARY_DIR}/logic-headers/${_name}.cpp)
  file(CONFIGURE OUTPUT ${_check} CONTENT "#include \"${_header}\"\n")
  list(APPEND _kirela_header_checks ${_check})
endforeach()

add_library(kirela_logic_headers OBJECT ${_kirela_header_checks})
target_include_directories(kirela_logic_headers PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(kirela_logic_headers PRIVATE Qt6::Core kirela_settings)
set_target_properties(kirela_logic_headers PROPERTIES
  KIRELA_STRICT_STRINGS ON AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
